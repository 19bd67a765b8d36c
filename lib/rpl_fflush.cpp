// halto - placeholder.
#include "rpl_fflush.h"
