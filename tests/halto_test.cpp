// halto tests - the command in a real process: arguments, status, output.
#include <gtest/gtest.h>

#include "subprocess.h"

namespace {

process_result run_halto(const std::vector<std::string> &args, const process_options &options = {}) {
  std::vector<std::string> argv = {"halto"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(HALTO_BINARY, argv, options);
}

TEST(Command, MissingOperand) {
  process_result r = run_halto({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "halto: missing operand\nTry 'halto --help' for more information.\n");
}

}  // namespace
