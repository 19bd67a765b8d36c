// halto - the standard --help and --version options.
#ifndef HALTO_LONG_OPTIONS_H
#define HALTO_LONG_OPTIONS_H

/// Acts only when the sole argument is --help (calls `usage_func(0)`, which must not return)
/// or --version (prints the version banner with the author names that follow, ended by a
/// null pointer, and exits 0); an unambiguous prefix of either counts. Otherwise returns with
/// opterr as it was and optind 0, so the caller's own getopt scan starts afresh.
void parse_long_options(int argc, char **argv, const char *command_name, const char *package,
                        const char *version, void (*usage_func)(int), ...);

#endif  // HALTO_LONG_OPTIONS_H
