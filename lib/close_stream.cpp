// halto - placeholder.
#include "close_stream.h"
