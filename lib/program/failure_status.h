// halto - the exit status of failures that end the process from inside a library module.
#ifndef HALTO_FAILURE_STATUS_H
#define HALTO_FAILURE_STATUS_H

/// Status used by xalloc_die and by the exit-time output check; 1 unless a program changes it.
extern int failure_status;

#endif  // HALTO_FAILURE_STATUS_H
