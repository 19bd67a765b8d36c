// halto tests - the static binary alone in an empty root, as in a container image built from
// nothing: no loader, no C library, no locale or catalogue files but those put beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalogue_text.h"
#include "expected_texts.h"
#include "subprocess.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string name = "/halto";  // the name it is started under in the root

// `program` with `args`, started with `root` as its root directory: by chroot as root, and
// otherwise as the root of a user namespace of its own.
process_result run_with_root(const std::string &root, const std::string &program,
                             const std::vector<std::string> &args, process_options options = {}) {
  std::vector<std::string> argv;
  if (geteuid() != 0) argv = {"/usr/bin/unshare", "--map-root-user"};
  argv.insert(argv.end(), {"/usr/sbin/chroot", root, program});
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv[0], argv, options);
}

// Empty when this machine lets the tests change a child's root directory the way run_with_root
// does; otherwise what it said. A chroot, or a machine that refuses user namespaces, refuses
// it to a user who is not root. Found out once, with the machine's own root and a program of
// its own, so that nothing of halto's decides it.
const std::string &change_of_root_problem() {
  static const std::string problem = []() -> std::string {
    process_result tried = run_with_root("/", "/bin/true", {});
    if (tried.exited && tried.status == 0) return "";
    std::string said = tried.err.substr(0, tried.err.find('\n'));
    return std::string("no child can be given a root directory of its own here (") +
           (geteuid() == 0 ? "chroot" : "unshare --map-root-user, then chroot") +
           (said.empty() ? " failed" : ": " + said) + ")";
  }();
  return problem;
}

class EmptyRoot : public TempFolderTest {
 protected:
  EmptyRoot() : TempFolderTest("halto-root") {}
  void SetUp() override {
    if (!change_of_root_problem().empty()) GTEST_SKIP() << change_of_root_problem();
    TempFolderTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    fs::copy_file(HALTO_BINARY, folder_ + "/halto");
  }

  // /halto with `args`, run with the empty root as its root directory.
  process_result run_in_root(const std::vector<std::string> &args, process_options options = {}) {
    return run_with_root(folder_, "/halto", args, std::move(options));
  }

  // Nothing but what the test put there.
  std::vector<std::string> folder_entries() {
    std::vector<std::string> entries;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(folder_))
      if (!e.is_directory()) entries.push_back(e.path().string().substr(folder_.size()));
    return entries;
  }

};

TEST_F(EmptyRoot, TheBinaryIsAllThereIs) {
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"/halto"});

  process_result waited = run_in_root({"0.2", "0.05s"});
  EXPECT_EQ(waited.status, 0) << waited.err;
  EXPECT_EQ(waited.err, "");
  EXPECT_GE(waited.seconds, 0.25);

  process_result help = run_in_root({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, help_text(name, true));

  process_result version = run_in_root({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, version_banner());

  // musl starts in C.UTF-8 with no locale variable, and needs no file for it.
  process_result invalid = run_in_root({"5x"});
  EXPECT_EQ(invalid.status, 1);
  EXPECT_EQ(invalid.err, invalid_interval(quoted_without_locale("5x"), name));
  process_result in_c = run_in_root({"5x"}, {.env = {"LC_ALL=C"}});
  EXPECT_EQ(in_c.err, invalid_interval("'5x'", name));

  // The output descriptor is set up outside the root: no /dev is needed.
  process_result lost = run_in_root({"--help"}, {.stdout_mode = stream_mode::dev_full});
  EXPECT_EQ(lost.status, 1);
  EXPECT_EQ(lost.err, name + ": write error: No space left on device\n");

  // A German locale with no catalogue: English words, the locale's UTF-8 marks.
  process_result german = run_in_root({"5x"}, {.env = {"LANG=de_DE.UTF-8"}});
  EXPECT_EQ(german.err, invalid_interval("\u20185x\u2019", name));
}

TEST_F(EmptyRoot, CataloguesBesideTheBinary) {
  const std::string catalogue = "/de/LC_MESSAGES/toolrack.mo";
  const std::string inside = folder_ + HALTO_LOCALE_DIR + catalogue;
  fs::create_directories(fs::path(inside).parent_path());
  fs::copy_file(HALTO_LOCALE_DIR + catalogue, inside);

  // The German texts written here are those of a catalogue that translates them; one that
  // leaves a changed text in English is named by the catalogues_translated test.
  process_result german = run_in_root({"5x"}, {.env = {"LANG=de_DE.UTF-8"}});
  EXPECT_EQ(german.status, 1);
  const std::vector<std::string> diagnostic_texts = {
      "invalid time interval %s", "Try '%s --help' for more information.\n", "`", "'"};
  if (untranslated_texts("de", diagnostic_texts).empty()) {
    EXPECT_EQ(german.err,
              name + ": ungültiges Zeitintervall „5x“\nWeitere Informationen mit „" + name +
                  " --help“.\n");
  }
  process_result help = run_in_root({"--help"}, {.env = {"LANG=de_DE.UTF-8"}});
  EXPECT_EQ(help.status, 0);
  if (untranslated_texts("de", template_texts()).empty()) {
    EXPECT_EQ(help.out.substr(0, help.out.find('\n')), "Aufruf: " + name + " ZAHL[SUFFIX]...");
  }
  process_result lost = run_in_root({"--help"}, {.env = {"LANG=de_DE.UTF-8"},
                                                 .stdout_mode = stream_mode::dev_full});
  EXPECT_EQ(lost.status, 1);
  if (untranslated_texts("de", {"write error"}).empty()) {
    EXPECT_EQ(lost.err.rfind(name + ": Schreibfehler: ", 0), 0u) << lost.err;
  }
}

}  // namespace
