// halto - the exit status of failures that end the process from inside a library module.
#include "failure_status.h"

int failure_status = 1;
