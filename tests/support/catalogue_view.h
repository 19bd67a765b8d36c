// halto tests - the halto under test reads this build's compiled catalogues.
#ifndef HALTO_TESTS_CATALOGUE_VIEW_H
#define HALTO_TESTS_CATALOGUE_VIEW_H

#include <string>

// A halto built for an installed prefix looks for its catalogues there, not in the build tree.
// A child started with process_options::build_catalogues then runs in a mount namespace of its
// own (a user namespace too, where the tests do not run as root), in which an overlay lays the
// build's catalogues over that folder: the child sees them where it looks, beside whatever else
// the folder holds (the C library's own messages), and nothing changes outside it.

/// Empty when such a child reads this build's catalogues: the binary looks for them where they
/// are, or the overlay can be made. Otherwise the reason it cannot; the child then runs as it
/// is. Found out once, in a child of its own.
const std::string &build_catalogues_problem();

/// In a child between fork and exec: enters the namespace and lays the overlay. Null when
/// done, or what failed; it writes nothing and allocates nothing.
const char *enter_catalogue_view();

#endif  // HALTO_TESTS_CATALOGUE_VIEW_H
