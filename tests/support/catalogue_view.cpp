// halto tests - the halto under test reads this build's compiled catalogues.
#include "catalogue_view.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The folder the binary reads its catalogues from, and the one this build compiled them into.
constexpr char binary_folder[] = HALTO_BINARY_LOCALE_DIR;
// Both folder names are string literals fixed at compile time, so the child can use them between
// fork and exec without allocating.
constexpr char built_folder[] = HALTO_BUILT_LOCALE_DIR;
// The overlay's options: the build's catalogues above the folder's own files, both paths as
// they are (build_catalogues_problem refuses those that hold what the option syntax reserves).
constexpr char overlay_options_head[] = "lowerdir=";

// There is no O_CREAT, so a missing file counts as failure. The text goes out in a single write
// because the kernel takes an id map only whole, and a short count is a failure too. Close comes
// first in the return so that the descriptor is released whether or not the write succeeded.
bool write_all(const char *path, const char *text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t length = strlen(text);
  bool written = write(fd, text, length) == static_cast<ssize_t>(length);
  return close(fd) == 0 && written;
}

}  // namespace

const char *enter_catalogue_view() {
  // Both ids are read before unshare: in a new user namespace without a map, getuid and getgid
  // would give the overflow id instead.
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (uid == 0) {
    if (unshare(CLONE_NEWNS) != 0) return "unshare(CLONE_NEWNS) failed";
  } else {
    // Creating a mount namespace needs privilege, which an ordinary user gets by creating a user
    // namespace in the same call.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "unshare(CLONE_NEWUSER) failed";
    char map[64];
    // The fields are the id inside, the id outside and the count: for uid 1000 the line is "0 1000
    // 1", making that user root inside the namespace.
    snprintf(map, sizeof map, "0 %lu 1\n", static_cast<unsigned long>(uid));
    if (!write_all("/proc/self/uid_map", map)) return "the user map cannot be written";
    // This must come before the group map, which the kernel refuses from an unprivileged process
    // until setgroups is denied.
    if (!write_all("/proc/self/setgroups", "deny\n")) return "setgroups cannot be denied";
    snprintf(map, sizeof map, "0 %lu 1\n", static_cast<unsigned long>(gid));
    if (!write_all("/proc/self/gid_map", map)) return "the group map cannot be written";
  }
  // Nothing mounted here reaches the machine's own mounts.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return "the mounts cannot be made private";
  char options[2 * 4096 + sizeof overlay_options_head];
  // In lowerdir the leftmost folder is the top layer, so a catalogue of this build hides one of
  // the same name in binary_folder, whose other files stay visible.
  int length = snprintf(options, sizeof options, "%s%s:%s", overlay_options_head, built_folder,
                        binary_folder);
  if (length < 0 || static_cast<size_t>(length) >= sizeof options) return "paths too long";
  if (mount("overlay", binary_folder, "overlay", MS_RDONLY, options) != 0)
    return "the overlay cannot be mounted";
  return nullptr;
}

const std::string &build_catalogues_problem() {
  // The check runs on the first call only; later calls return the same string.
  static const std::string problem = []() -> std::string {
    if (HALTO_CATALOGUES_IN_PLACE) return "";
    const std::string pair = std::string(built_folder) + binary_folder;
    if (pair.find_first_of(",:\\") != std::string::npos)
      return std::string("the catalogue folders' paths hold ',', ':' or '\\', which an overlay "
                         "cannot take: ") + built_folder + ", " + binary_folder;
    struct stat folder;
    if (stat(binary_folder, &folder) != 0 || !S_ISDIR(folder.st_mode))
      return std::string("halto reads its catalogues from ") + binary_folder +
             ", which is no folder here to lay this build's catalogues over";
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    // The trial runs in a child because unshare and the mount would otherwise change the test
    // process itself.
    pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
      close(fds[0]);
      const char *failed = enter_catalogue_view();
      if (failed != nullptr) {
        char reason[256];
        snprintf(reason, sizeof reason, "%s (%s)", failed, strerror(errno));
        ssize_t ignored = write(fds[1], reason, strlen(reason));
        (void)ignored;
      }
      // _exit leaves alone the exit handlers and unflushed stdio buffers inherited from the
      // parent.
      _exit(0);
    }
    // While the parent held its own write end open, the read loop below would never see the end of
    // the pipe.
    close(fds[1]);
    std::string reason;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
      reason.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status;
    waitpid(child, &status, 0);
    if (reason.empty()) return "";
    return std::string("halto reads its catalogues from ") + binary_folder +
           ", and this build's cannot be laid over them in a mount namespace: " + reason;
  }();
  return problem;
}
