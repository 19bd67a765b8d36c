// halto tests - fresh folders for the files a test makes.
#include "temp_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <system_error>

namespace {

// The shared copies of this test program, by the path they copy; their folders are removed
// when the program ends (not by a child forked from it, which may end through exit too).
struct shared_copies {
  pid_t owner = getpid();
  std::map<std::string, std::string> made;
  ~shared_copies() {
    if (getpid() != owner) return;
    std::error_code ignored;
    for (const auto &[path, copy] : made)
      std::filesystem::remove_all(std::filesystem::path(copy).parent_path(), ignored);
  }
};

shared_copies &copies() {
  static shared_copies instance;
  return instance;
}

// Everyone may read `path` and what it holds, and enter its folders; what its owner may run,
// everyone may run.
bool open_to_all(const std::filesystem::path &path) {
  namespace fs = std::filesystem;
  std::error_code error;
  auto open_one = [&](const fs::path &p) {
    fs::perms mode = fs::status(p, error).permissions();
    fs::perms added = fs::perms::group_read | fs::perms::others_read;
    if (fs::is_directory(p, error) || (mode & fs::perms::owner_exec) != fs::perms::none)
      added |= fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(p, added, fs::perm_options::add, error);
    return !error;
  };
  if (!open_one(path)) return false;
  if (fs::is_directory(path, error))
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(path, error))
      if (!open_one(entry.path())) return false;
  return !error;
}

}  // namespace

std::string make_temp_folder(const std::string &name) {
  std::string pattern = "/tmp/" + name + "-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

scoped_temp_folder::~scoped_temp_folder() {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string shared_copy(const std::string &path) {
  auto found = copies().made.find(path);
  if (found != copies().made.end()) return found->second;
  const std::string folder = make_temp_folder("halto-shared");
  if (folder.empty()) return "";
  const std::string copy = folder + "/" + std::filesystem::path(path).filename().string();
  std::error_code error;
  std::filesystem::copy(path, copy, std::filesystem::copy_options::recursive, error);
  if (error || !open_to_all(folder)) {
    std::filesystem::remove_all(folder, error);
    return "";
  }
  copies().made.emplace(path, copy);
  return copy;
}
