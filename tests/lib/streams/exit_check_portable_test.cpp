// halto tests - the contracts of the exit-time check's modules (close_stream, rpl_fclose,
// rpl_fflush, rpl_fseeko) and of the error reporter, through the public stream functions only,
// so that the same cases run with every C library the product is built with.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wchar.h>

#include "close_stream.h"
#include "error_reporter.h"
#include "plain_check.h"
#include "rpl_fclose.h"
#include "rpl_fflush.h"
#include "rpl_fseeko.h"
#include "stream_fields.h"

namespace {

char folder[] = "/tmp/halto-portable-XXXXXX";
char path[sizeof folder + 16];

bool descriptor_is_open(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

void write_file(const char *content) {
  FILE *f = fopen(path, "w");
  PLAIN_CHECK(f != nullptr);
  if (f == nullptr) return;
  fputs(content, f);
  PLAIN_CHECK_EQ(fclose(f), 0);
}

// The file's bytes as they are on disk now, read past any stream that has it open.
bool file_holds(const char *expected) {
  char content[256];
  int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  ssize_t n = read(fd, content, sizeof content);
  close(fd);
  return n >= 0 && static_cast<size_t>(n) == strlen(expected) &&
         memcmp(content, expected, static_cast<size_t>(n)) == 0;
}

// A reading stream on a pipe that holds `content` and whose writer is gone.
FILE *pipe_reader(const char *content) {
  int ends[2];
  if (pipe(ends) != 0) return nullptr;
  ssize_t written = write(ends[1], content, strlen(content));
  close(ends[1]);
  if (written != static_cast<ssize_t>(strlen(content))) {
    close(ends[0]);
    return nullptr;
  }
  return fdopen(ends[0], "r");
}

void read_to_end(FILE *f) {
  while (getc(f) != EOF) {
  }
}

// Puts standard input on the file at `path`, at its start, and returns what
// restore_standard_input needs to put back the standard input the program had (-1: none).
int standard_input_on_file() {
  const int saved = dup(STDIN_FILENO);  // -1: standard input is closed
  const int file = open(path, O_RDONLY);
  PLAIN_CHECK(file >= 0);
  if (file > STDIN_FILENO) {  // 0: it took the place of the closed standard input
    PLAIN_CHECK_EQ(dup2(file, STDIN_FILENO), STDIN_FILENO);
    close(file);
  }
  return saved;
}

void restore_standard_input(int saved) {
  if (saved >= 0) {
    dup2(saved, STDIN_FILENO);
    close(saved);
  } else {
    close(STDIN_FILENO);
  }
}

void fclose_writes_pending_output() {
  FILE *f = fopen(path, "w");
  PLAIN_CHECK(f != nullptr);
  if (f == nullptr) return;
  int fd = fileno(f);
  fputs("pending bytes", f);
  PLAIN_CHECK_EQ(rpl_fclose(f), 0);
  PLAIN_CHECK(!descriptor_is_open(fd));
  PLAIN_CHECK(file_holds("pending bytes"));
}

// The failed flush discards the buffer, so fclose itself then succeeds: only the kept errno
// tells that the output was lost.
void fclose_reports_failed_flush() {
  FILE *f = fopen("/dev/full", "w");
  PLAIN_CHECK(f != nullptr);
  if (f == nullptr) return;
  int fd = fileno(f);
  fputs("lost", f);
  errno = 0;
  PLAIN_CHECK_EQ(rpl_fclose(f), EOF);
  PLAIN_CHECK_EQ(errno, ENOSPC);
  PLAIN_CHECK(!descriptor_is_open(fd));
}

// Whether the rest of what the descriptor `fd` reads, from where it stands, is `expected`.
bool reads_on(int fd, const char *expected) {
  char content[256];
  ssize_t n = read(fd, content, sizeof content);
  return n >= 0 && static_cast<size_t>(n) == strlen(expected) &&
         memcmp(content, expected, static_cast<size_t>(n)) == 0;
}

// Reads `bytes_read` bytes of `f`, pushes `pushed_back` back unless it is EOF, and closes `f`
// with rpl_fclose: true when that succeeded and took the stream's descriptor with it.
bool read_then_close(FILE *f, int bytes_read, int pushed_back) {
  int fd = fileno(f);
  for (int i = 0; i < bytes_read; ++i) getc(f);
  if (pushed_back != EOF) ungetc(pushed_back, f);
  return rpl_fclose(f) == 0 && !descriptor_is_open(fd);
}

// The descriptor's position, seen through a duplicate that shares it, must be where the reader
// stands, not where the read buffer ended: what the next reader of it gets is the rest of the
// file. Standard input too, as in `{ prog; cat; } < file`, closed in a child of its own. The
// program's standard input stands on a file of its own meanwhile: the close must leave every
// other descriptor where it was.
void fclose_gives_back_unread_input() {
  struct read_case {
    const char *name;
    int bytes_read;
    int pushed_back;  // EOF: nothing pushed back
    off_t position;
  };
  const read_case cases[] = {
      {"nothing read", 0, EOF, 0},
      {"one byte read", 1, EOF, 1},
      {"two bytes read", 2, EOF, 2},
      {"the byte read pushed back", 2, 'e', 1},
      {"another byte pushed back", 2, 'Q', 1},
  };
  const char content[] = "hello world";
  write_file(content);
  const int saved_stdin = standard_input_on_file();
  const bool placements[] = {false, true};  // on another descriptor, on standard input
  for (const read_case &c : cases) {
    for (bool on_standard_input : placements) {
      char detail[96];
      snprintf(detail, sizeof detail, "%s, %s", c.name,
               on_standard_input ? "standard input in a child" : "another descriptor");
      plain_current_detail = detail;
      int fd = open(path, O_RDONLY);
      PLAIN_CHECK(fd > STDIN_FILENO);
      if (fd <= STDIN_FILENO) break;
      int shared = dup(fd);
      if (!on_standard_input) {
        FILE *f = fdopen(fd, "r");
        PLAIN_CHECK(f != nullptr);
        if (f == nullptr) break;
        PLAIN_CHECK(read_then_close(f, c.bytes_read, c.pushed_back));
      } else {
        pid_t pid = fork();
        if (pid == 0) {
          dup2(fd, STDIN_FILENO);
          close(fd);
          close(shared);
          _exit(read_then_close(stdin, c.bytes_read, c.pushed_back) ? 0 : 1);
        }
        close(fd);
        int status = 0;
        PLAIN_CHECK(pid > 0 && waitpid(pid, &status, 0) == pid);
        PLAIN_CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      }
      PLAIN_CHECK_EQ(lseek(shared, 0, SEEK_CUR), c.position);
      PLAIN_CHECK(reads_on(shared, content + c.position));
      PLAIN_CHECK_EQ(lseek(STDIN_FILENO, 0, SEEK_CUR), 0);
      close(shared);
    }
  }
  restore_standard_input(saved_stdin);
}

void fclose_of_reading_pipe() {
  const bool push_backs[] = {false, true};
  for (bool push_back : push_backs) {
    plain_current_detail = push_back ? "with pushed-back input" : "with unread input";
    FILE *f = pipe_reader("abc");
    PLAIN_CHECK(f != nullptr);
    if (f == nullptr) return;
    int fd = fileno(f);
    PLAIN_CHECK_EQ(getc(f), 'a');
    if (push_back) ungetc('X', f);
    PLAIN_CHECK_EQ(rpl_fclose(f), 0);
    PLAIN_CHECK(!descriptor_is_open(fd));
  }
}

void fclose_of_streams_without_descriptor() {
  char *memory = nullptr;
  size_t size = 0;
  FILE *grown = open_memstream(&memory, &size);
  PLAIN_CHECK(grown != nullptr);
  if (grown == nullptr) return;
  fputs("in memory", grown);
  PLAIN_CHECK_EQ(rpl_fclose(grown), 0);
  PLAIN_CHECK(size == 9 && memcmp(memory, "in memory", 9) == 0);
  free(memory);

  char fixed[] = "abc";
  FILE *reader = fmemopen(fixed, 3, "r");
  PLAIN_CHECK(reader != nullptr);
  if (reader == nullptr) return;
  PLAIN_CHECK_EQ(getc(reader), 'a');
  ungetc('Z', reader);
  PLAIN_CHECK_EQ(rpl_fclose(reader), 0);
}

// An update stream that was last read from is a reading stream too, whether it reads into the
// C library's buffer or into one of its own.
void fflush_drops_pushed_back_input() {
  struct flush_case {
    const char *name;
    const char *mode;
    bool own_buffer;  // given with setvbuf
  };
  const flush_case cases[] = {
      {"reading", "r", false},
      {"update", "r+", false},
      {"reading, own buffer", "r", true},
      {"update, own buffer", "r+", true},
  };
  write_file("abc");
  for (const flush_case &c : cases) {
    plain_current_detail = c.name;
    char buffer[64];
    FILE *f = fopen(path, c.mode);
    PLAIN_CHECK(f != nullptr);
    if (f == nullptr) return;
    if (c.own_buffer) PLAIN_CHECK_EQ(setvbuf(f, buffer, _IOFBF, sizeof buffer), 0);
    PLAIN_CHECK_EQ(getc(f), 'a');
    ungetc('X', f);
    PLAIN_CHECK(stream_reading(f));
    PLAIN_CHECK(stream_in_backup(f));
    PLAIN_CHECK_EQ(rpl_fflush(f), 0);
    PLAIN_CHECK(!stream_in_backup(f));
    // The pushed-back byte stood in for "a", so reading resumes there.
    PLAIN_CHECK_EQ(getc(f), 'a');
    PLAIN_CHECK_EQ(getc(f), 'b');
    fclose(f);
  }
  PLAIN_CHECK(file_holds("abc"));
}

void fflush_of_null_flushes_every_output_stream() {
  FILE *f = fopen(path, "w");
  PLAIN_CHECK(f != nullptr);
  if (f == nullptr) return;
  fputs("pending", f);
  PLAIN_CHECK(file_holds(""));
  PLAIN_CHECK_EQ(rpl_fflush(nullptr), 0);
  PLAIN_CHECK(file_holds("pending"));
  fclose(f);
}

void fseeko_after_end_of_file_seeks_descriptor() {
  struct seek_case {
    const char *name;
    off_t offset;
    int whence;
    off_t position;
    int next;
  };
  const seek_case cases[] = {
      {"from the start", 1, SEEK_SET, 1, 'e'},
      {"from the end", -2, SEEK_END, 3, 'l'},
      {"from the current position", -1, SEEK_CUR, 4, 'o'},
  };
  write_file("hello");
  for (const seek_case &c : cases) {
    plain_current_detail = c.name;
    FILE *f = fopen(path, "r");
    PLAIN_CHECK(f != nullptr);
    if (f == nullptr) return;
    read_to_end(f);
    PLAIN_CHECK(feof(f));
    PLAIN_CHECK_EQ(rpl_fseeko(f, c.offset, c.whence), 0);
    PLAIN_CHECK(!feof(f));
    PLAIN_CHECK_EQ(ftello(f), c.position);
    PLAIN_CHECK_EQ(lseek(fileno(f), 0, SEEK_CUR), c.position);
    PLAIN_CHECK_EQ(getc(f), c.next);
    fclose(f);
  }
}

// The direct seek clears end of file only: an earlier read error stays on record.
void fseeko_keeps_the_error_indicator() {
  FILE *f = fopen(folder, "r");  // reading a folder fails with EISDIR
  PLAIN_CHECK(f != nullptr);
  if (f == nullptr) return;
  PLAIN_CHECK_EQ(getc(f), EOF);
  PLAIN_CHECK(ferror(f));
  PLAIN_CHECK_EQ(rpl_fseeko(f, 0, SEEK_SET), 0);
  PLAIN_CHECK(ferror(f));
  PLAIN_CHECK(!feof(f));
  fclose(f);
}

void fseeko_on_pipe_leaves_stream_untouched() {
  FILE *f = pipe_reader("ab");
  PLAIN_CHECK(f != nullptr);
  if (f == nullptr) return;
  read_to_end(f);
  PLAIN_CHECK(feof(f));
  errno = 0;
  PLAIN_CHECK_EQ(rpl_fseeko(f, 0, SEEK_SET), -1);
  PLAIN_CHECK_EQ(errno, ESPIPE);
  PLAIN_CHECK(feof(f));
  PLAIN_CHECK(!ferror(f));
  fclose(f);
}

// A stream in memory has no descriptor, and a seek of it must not move any descriptor: none
// of the process's own, standard input (on a file here) included. Either it succeeds as
// fseeko does, and reading goes on at the new place, or it fails and leaves the stream as it was.
void fseeko_of_stream_without_descriptor() {
  struct memory_case {
    const char *name;
    int bytes_read;  // -1: to the end
    int next_if_untouched;
  };
  const memory_case cases[] = {
      {"nothing read", 0, 'a'},
      {"one byte read", 1, 'b'},
      {"read to the end", -1, EOF},
  };
  write_file("hello world");
  const int saved_stdin = standard_input_on_file();
  for (const memory_case &c : cases) {
    plain_current_detail = c.name;
    char fixed[] = "abcdef";
    FILE *f = fmemopen(fixed, 6, "r");
    PLAIN_CHECK(f != nullptr);
    if (f == nullptr) break;
    errno = 0;
    PLAIN_CHECK_EQ(stream_fileno(f), -1);
    PLAIN_CHECK_EQ(errno, EBADF);
    if (c.bytes_read < 0) {
      read_to_end(f);
    } else {
      for (int i = 0; i < c.bytes_read; ++i) getc(f);
    }
    errno = 0;
    int result = rpl_fseeko(f, 3, SEEK_SET);
    int error_number = errno;
    PLAIN_CHECK_EQ(lseek(STDIN_FILENO, 0, SEEK_CUR), 0);
    if (result == 0) {
      PLAIN_CHECK_EQ(getc(f), 'd');
    } else {
      PLAIN_CHECK_EQ(result, -1);
      PLAIN_CHECK(error_number != 0);
      PLAIN_CHECK_EQ(getc(f), c.next_if_untouched);
    }
    fclose(f);
  }
  restore_standard_input(saved_stdin);
}

// Buffered input, pushed-back input and pending output all live in the stream, not in the
// descriptor: a seek must account for them.
void fseeko_with_buffered_data() {
  struct buffered_case {
    const char *name;
    void (*prepare)(FILE *);
    off_t offset;
    int whence;
    int next;
    const char *content;  // of the file once closed
  };
  const buffered_case cases[] = {
      {"unread input in the buffer", [](FILE *f) { getc(f); }, 4, SEEK_SET, 'o', "hello"},
      {"pushed-back input",
       [](FILE *f) {
         read_to_end(f);
         ungetc('Z', f);
       },
       0, SEEK_CUR, 'o', "hello"},
      {"pushed-back input read again",
       [](FILE *f) {
         getc(f);
         ungetc('Z', f);
         getc(f);
       },
       0, SEEK_SET, 'h', "hello"},
      {"pending output", [](FILE *f) { fputs("HE", f); }, 1, SEEK_SET, 'E', "HEllo"},
  };
  for (const buffered_case &c : cases) {
    plain_current_detail = c.name;
    write_file("hello");
    FILE *f = fopen(path, "r+");
    PLAIN_CHECK(f != nullptr);
    if (f == nullptr) return;
    c.prepare(f);
    PLAIN_CHECK_EQ(rpl_fseeko(f, c.offset, c.whence), 0);
    PLAIN_CHECK_EQ(getc(f), c.next);
    fclose(f);
    PLAIN_CHECK(file_holds(c.content));
  }
}

// A stream whose writes and close fail with chosen errno values, for the failures that no real
// descriptor produces on demand (a close that fails with EIO).
struct failing_sink {
  int write_errno;  // 0: writes succeed
  int close_errno;  // 0: the close succeeds
};
failing_sink sink;

ssize_t sink_write(void *cookie, const char *, size_t size) {
  failing_sink *s = static_cast<failing_sink *>(cookie);
  if (s->write_errno != 0) {
    errno = s->write_errno;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

int sink_close(void *cookie) {
  failing_sink *s = static_cast<failing_sink *>(cookie);
  if (s->close_errno == 0) return 0;
  errno = s->close_errno;
  return -1;
}

FILE *open_sink(int write_errno, int close_errno) {
  sink = {write_errno, close_errno};
  cookie_io_functions_t functions = {nullptr, sink_write, nullptr, sink_close};
  return fopencookie(&sink, "w", functions);
}

FILE *with_data(FILE *f) {
  if (f != nullptr) fputs("data", f);
  return f;
}

// A C library may hold wide output in a buffer of its own, apart from the bytes: output
// pending there is pending output too.
FILE *with_wide_data(FILE *f) {
  if (f != nullptr) {
    fwide(f, 1);
    fputws(L"hello", f);
  }
  return f;
}

FILE *flushed(FILE *f) {
  if (f != nullptr) fflush(f);
  return f;
}

FILE *descriptor_closed(FILE *f) {
  if (f != nullptr) close(fileno(f));
  return f;
}

void close_stream_decides() {
  struct close_case {
    const char *name;
    FILE *(*open_stream)();
    int result;
    int error_number;  // errno after a failure
  };
  const close_case cases[] = {
      {"written to /dev/null", [] { return with_data(fopen("/dev/null", "w")); }, 0, 0},
      {"pending output on a full device", [] { return with_data(fopen("/dev/full", "w")); },
       EOF, ENOSPC},
      {"earlier failed write, close succeeds",
       [] { return flushed(with_data(fopen("/dev/full", "w"))); }, EOF, 0},
      {"descriptor gone, nothing written",
       [] { return descriptor_closed(fopen("/dev/null", "w")); }, 0, 0},
      {"descriptor gone, output pending",
       [] { return with_data(descriptor_closed(fopen("/dev/null", "w"))); }, EOF, EBADF},
      {"descriptor gone, wide output pending",
       [] { return with_wide_data(descriptor_closed(fopen("/dev/null", "w"))); }, EOF, EBADF},
      {"close fails with EIO, nothing written", [] { return open_sink(0, EIO); }, EOF, EIO},
      {"close fails with EBADF, nothing written", [] { return open_sink(0, EBADF); }, 0, 0},
      {"close fails with EBADF after output was written",
       [] { return with_data(open_sink(0, EBADF)); }, EOF, EBADF},
      {"earlier failed write, close fails with EIO",
       [] { return flushed(with_data(open_sink(ENOSPC, EIO))); }, EOF, EIO},
  };
  for (const close_case &c : cases) {
    plain_current_detail = c.name;
    FILE *f = c.open_stream();
    PLAIN_CHECK(f != nullptr);
    if (f == nullptr) return;
    errno = 12345;
    int result = close_stream(f);
    int error_number = errno;
    PLAIN_CHECK_EQ(result, c.result);
    if (result != 0) PLAIN_CHECK_EQ(error_number, c.error_number);
  }
}

void close_stream_closes_descriptor_when_output_is_lost() {
  FILE *f = fopen("/dev/full", "w");
  PLAIN_CHECK(f != nullptr);
  if (f == nullptr) return;
  int fd = fileno(f);
  fputs("data", f);
  PLAIN_CHECK_EQ(close_stream(f), EOF);
  PLAIN_CHECK(!descriptor_is_open(fd));
}

// Runs `report` in a child whose standard output and error both go to the file at `path`, in
// that order of opening, and returns the child's exit status (-1 when it did not exit). The
// file is held above the standard descriptors while they are made over: where this program
// started with one of them closed, open gives that number, and its close would undo the
// redirection.
int in_child(void (*report)()) {
  pid_t pid = fork();
  if (pid == 0) {
    const int opened = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    const int fd = fcntl(opened, F_DUPFD, STDERR_FILENO + 1);
    if (fd < 0) _exit(125);
    close(opened);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
    report();
    _exit(0);
  }
  int status;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The reporter flushes standard output before it writes, names the program, adds the system's
// text for a nonzero error number, ends the line, and exits only for a nonzero status.
void error_reporter_contract() {
  program_invocation_name = const_cast<char *>("prog");
  PLAIN_CHECK_EQ(in_child([] {
                   fputs("out ", stdout);
                   error(0, ENOSPC, "%s %d", "six", 6);
                   fputs("after\n", stdout);
                   fflush(stdout);
                 }),
                 0);
  PLAIN_CHECK(file_holds("out prog: six 6: No space left on device\nafter\n"));
  PLAIN_CHECK_EQ(in_child([] {
                   error(3, 0, "%s", "gone");
                   fputs("never", stdout);
                 }),
                 3);
  PLAIN_CHECK(file_holds("prog: gone\n"));
}

const plain_case cases[] = {
    {"rpl_fclose writes pending output", fclose_writes_pending_output},
    {"rpl_fclose reports a failed flush", fclose_reports_failed_flush},
    {"rpl_fclose gives back unread input of a file", fclose_gives_back_unread_input},
    {"rpl_fclose of a reading pipe", fclose_of_reading_pipe},
    {"rpl_fclose of streams without a descriptor", fclose_of_streams_without_descriptor},
    {"rpl_fflush drops pushed-back input", fflush_drops_pushed_back_input},
    {"rpl_fflush of null flushes every output stream", fflush_of_null_flushes_every_output_stream},
    {"rpl_fseeko after end of file seeks the descriptor", fseeko_after_end_of_file_seeks_descriptor},
    {"rpl_fseeko keeps the error indicator", fseeko_keeps_the_error_indicator},
    {"rpl_fseeko on a pipe leaves the stream untouched", fseeko_on_pipe_leaves_stream_untouched},
    {"rpl_fseeko of a stream without a descriptor", fseeko_of_stream_without_descriptor},
    {"rpl_fseeko with buffered data", fseeko_with_buffered_data},
    {"close_stream decides from error, pending output and close", close_stream_decides},
    {"close_stream closes the descriptor when output is lost",
     close_stream_closes_descriptor_when_output_is_lost},
    {"the error reporter", error_reporter_contract},
};

}  // namespace

int main() {
  if (mkdtemp(folder) == nullptr) {
    perror("mkdtemp");
    return 1;
  }
  snprintf(path, sizeof path, "%s/file", folder);
  int status = plain_run_cases(cases, sizeof cases / sizeof cases[0]);
  unlink(path);
  rmdir(folder);
  return status;
}
