// halto - placeholder.
#include "rpl_fseeko.h"
