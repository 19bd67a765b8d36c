// halto - placeholder.
#include "rpl_fclose.h"
