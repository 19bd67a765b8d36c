// halto tests - the main of every GoogleTest program: GoogleTest's own, once the standard
// descriptors that the caller left closed are open on /dev/null. Left closed, the first pipe
// or file the program opens (a death test's pipe, a child's output) would take descriptor 0, 1
// or 2 and be read or written as standard input, output or error.
#include <fcntl.h>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
  // open gives the lowest free descriptor: each closed one in turn, the ones below it open.
  for (int descriptor = 0; descriptor <= 2; ++descriptor)
    if (fcntl(descriptor, F_GETFD) == -1 && open("/dev/null", O_RDWR) == -1) break;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
