/* halto tests - for LD_PRELOAD under the memcheck preset. valgrind, following into a child,
 * starts it with its path as argv[0]: in the program started as $HALTO_ARGV0_OF, this sets
 * argv[0] back to $HALTO_ARGV0 before main runs. Any other program (valgrind's own launcher,
 * a shell and what it starts) is left alone. */
#include <stdlib.h>
#include <string.h>

__attribute__((constructor)) static void restore_argv0(int argc, char **argv, char **envp) {
  (void)envp;
  const char *path = getenv("HALTO_ARGV0_OF");
  char *name = getenv("HALTO_ARGV0");
  if (path == NULL || name == NULL || argc < 1 || strcmp(argv[0], path) != 0) return;
  argv[0] = name;
}
