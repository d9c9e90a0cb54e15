#include "data/access/access_file_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "core/engine_state.h"
#include "core/text.h"
#include "data/access/access_catalog.h"
#include "data/provider.h"
#include "support/unique_fd.h"

extern char** environ;

namespace vareru::data::mdb {

namespace {

constexpr const char* kSource = "Vareru Access Provider";
// Reading the definitions of even a large file takes well under a second; these bounds only
// stop a reader that will never finish. The memory bound is on resident memory, which the
// sanitizers' reserved address space does not count against.
constexpr auto kTimeLimit = std::chrono::seconds(30);
constexpr long kMemoryLimitBytes = 512L << 20;
// A sound file makes mdbtools say nothing; one that makes it say this much is looping.
constexpr size_t kDiagnosticsLimit = 64 << 10;
// How much of the library's complaint goes into the message.
constexpr size_t kShownDiagnostics = 200;
// The descriptor the checker answers on.
constexpr int kVerdictFd = 3;

// ---- the verdicts kept per thread ----------------------------------------------------------

struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtime = 0, ctime = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct Verdict {
  FileIdentity id;
  std::optional<std::string> error;  // the message to raise; nothing when the file is sound
};

using Verdicts = std::map<std::string, Verdict>;

Verdicts& verdicts() {
  auto& slot = engine().accessFileVerdicts;
  if (!slot) slot = std::make_shared<Verdicts>();
  return *std::static_pointer_cast<Verdicts>(slot);
}

int64_t nanos(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// ---- finding and running the checker --------------------------------------------------------

std::string checkerPath() {
  if (const char* env = std::getenv("VARERU_ACCESS_CHECKER"); env && *env) return env;
  std::error_code ec;
#ifdef VARERU_ACCESS_CHECKER_BUILT
  if (std::filesystem::is_regular_file(VARERU_ACCESS_CHECKER_BUILT, ec)) return VARERU_ACCESS_CHECKER_BUILT;
#endif
#ifdef VARERU_ACCESS_CHECKER_INSTALLED
  if (std::filesystem::is_regular_file(VARERU_ACCESS_CHECKER_INSTALLED, ec)) return VARERU_ACCESS_CHECKER_INSTALLED;
#endif
  return "";
}

// A pipe whose ends sit above the standard descriptors and the verdict descriptor, so the
// child's dup2 calls cannot overwrite one end with another; both ends close on exec.
bool makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  UniqueFd r(fds[0]), w(fds[1]);
  readEnd = UniqueFd(::fcntl(r.get(), F_DUPFD_CLOEXEC, 10));
  writeEnd = UniqueFd(::fcntl(w.get(), F_DUPFD_CLOEXEC, 10));
  return readEnd.get() >= 0 && writeEnd.get() >= 0;
}

long residentBytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * ::sysconf(_SC_PAGESIZE);
}

struct CheckerRun {
  bool started = false;
  std::string limitHit;   // which bound stopped it, if one did
  int status = 0;         // from waitpid
  std::string verdict;    // what it wrote on its verdict descriptor
  std::string diagnostics;
  size_t diagnosticBytes = 0;
};

CheckerRun runChecker(const std::string& checker, const std::string& path) {
  CheckerRun run;
  UniqueFd diagRead, diagWrite, verdictRead, verdictWrite;
  if (!makePipe(diagRead, diagWrite) || !makePipe(verdictRead, verdictWrite)) return run;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, diagWrite.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, diagWrite.get(), 2);
  posix_spawn_file_actions_adddup2(&actions, verdictWrite.get(), kVerdictFd);
  posix_spawn_file_actions_addclosefrom_np(&actions, kVerdictFd + 1);
  posix_spawnattr_t attrs;
  posix_spawnattr_init(&attrs);
  // Its own process group: Ctrl-C at the terminal is the caller's to handle, not a reason
  // for the checker to die and the file to look damaged. Signals at their defaults.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setpgroup(&attrs, 0);
  posix_spawnattr_setsigmask(&attrs, &none);
  posix_spawnattr_setsigdefault(&attrs, &all);
  posix_spawnattr_setflags(&attrs, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string arg0 = checker, arg1 = path;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, checker.c_str(), &actions, &attrs, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attrs);
  if (rc != 0) return run;
  run.started = true;
  diagWrite.close();
  verdictWrite.close();

  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  bool diagOpen = true, verdictOpen = true, exited = false;
  char buf[8192];
  while (!exited) {
    // A pipe at its end is left out (-1): poll would report it at once, every time.
    pollfd fds[2] = {{diagOpen ? diagRead.get() : -1, POLLIN, 0}, {verdictOpen ? verdictRead.get() : -1, POLLIN, 0}};
    ::poll(fds, 2, diagOpen || verdictOpen ? 20 : 2);
    if (diagOpen && (fds[0].revents & (POLLIN | POLLHUP))) {
      ssize_t n = ::read(diagRead.get(), buf, sizeof buf);
      if (n > 0) {
        run.diagnosticBytes += static_cast<size_t>(n);
        if (run.diagnostics.size() < kShownDiagnostics * 4) run.diagnostics.append(buf, static_cast<size_t>(n));
      } else if (n == 0) {
        diagOpen = false;
      }
    }
    if (verdictOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
      ssize_t n = ::read(verdictRead.get(), buf, sizeof buf);
      if (n > 0 && run.verdict.size() < 4096) run.verdict.append(buf, static_cast<size_t>(n));
      else if (n == 0) verdictOpen = false;
    }
    if (run.limitHit.empty()) {
      if (run.diagnosticBytes > kDiagnosticsLimit) run.limitHit = "the Access reader kept printing warnings";
      else if (residentBytes(pid) > kMemoryLimitBytes) run.limitHit = "reading it took more than 512 MB of memory";
      else if (std::chrono::steady_clock::now() > deadline) run.limitHit = "reading it took more than 30 seconds";
      if (!run.limitHit.empty()) ::kill(pid, SIGKILL);
    }
    pid_t done = ::waitpid(pid, &run.status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) exited = true;
  }
  // What was written before the exit is still in the pipes.
  for (ssize_t n; verdictOpen && (n = ::read(verdictRead.get(), buf, sizeof buf)) > 0;)
    if (run.verdict.size() < 4096) run.verdict.append(buf, static_cast<size_t>(n));
  ::fcntl(diagRead.get(), F_SETFL, O_NONBLOCK);
  for (ssize_t n; diagOpen && (n = ::read(diagRead.get(), buf, sizeof buf)) > 0;) {
    run.diagnosticBytes += static_cast<size_t>(n);
    if (run.diagnostics.size() < kShownDiagnostics * 4) run.diagnostics.append(buf, static_cast<size_t>(n));
  }
  return run;
}

// The first line the library printed, trimmed, as part of a message.
std::string firstComplaint(const std::string& diagnostics) {
  size_t start = diagnostics.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  size_t end = diagnostics.find_first_of("\r\n", start);
  std::string line = diagnostics.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (line.size() > kShownDiagnostics) line = line.substr(0, kShownDiagnostics) + "...";
  return text::toValidUtf8(line);
}

// The message to raise for a file, or nothing when it may be read here.
std::optional<std::string> verdictOf(const std::string& checker, const std::string& path, const struct stat& st) {
  auto say = [&](const std::string& why) {
    return "The file '" + path + "' is damaged and cannot be read as an Access database (" + why + ").";
  };
  // Pages are 2 KB (Jet 3) or 4 KB (Jet 4 and later); a file that is not made of whole pages
  // was cut short, and mdbtools would read past its end and make up what it finds there.
  if (st.st_size >= 4096 && st.st_size % 2048 != 0) return say("it ends in the middle of a page: it was cut short");

  CheckerRun run = runChecker(checker, path);
  if (!run.started) return std::nullopt;  // no checker to be had: read it here
  if (!run.limitHit.empty()) {
    std::string complaint = firstComplaint(run.diagnostics);
    return say(run.limitHit + (complaint.empty() ? "" : ": " + complaint));
  }
  if (WIFSIGNALED(run.status))
    return say("the Access reader crashed on it" + (run.diagnostics.empty() ? "" : ": " + firstComplaint(run.diagnostics)));
  std::string v = run.verdict;
  while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
  // The open's own refusal (not an Access file at all, ...) says more than what the library
  // printed on the way.
  if (v.starts_with("error ")) return text::toValidUtf8(v.substr(6));
  if (run.diagnosticBytes > 0) return say("the Access reader reports: " + firstComplaint(run.diagnostics));
  if (v == "ok") return std::nullopt;
  return say("the check of the file did not finish");
}

}  // namespace

void checkFileBeforeReading(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;  // the open says what is wrong
  const std::string checker = checkerPath();
  if (checker.empty()) return;
  FileIdentity id{st.st_dev, st.st_ino, st.st_size, nanos(st.st_mtim), nanos(st.st_ctim)};
  Verdicts& known = verdicts();
  auto it = known.find(path);
  if (it == known.end() || !(it->second.id == id)) {
    known[path] = Verdict{id, verdictOf(checker, path, st)};
    it = known.find(path);
  }
  if (it->second.error) throw ProviderError(hr::Fail, *it->second.error, kSource);
}

}  // namespace vareru::data::mdb

namespace vareru::data {

void mdb::readAsAConnectionWould(const std::string& path) {
  auto catalog = AccessCatalog::fromFile(File::openUnchecked(path));
  for (const auto& t : catalog->tableObjects()) {
    try {
      catalog->table(t.name);
    } catch (const ProviderError&) {
      // One unreadable table leaves the others readable, here as in a connection.
    }
  }
  for (const auto& q : catalog->queries())
    if (q.isView()) catalog->queryColumns(q.name);
}

int mdb::accessCheckerMain(int argc, char** argv) {
  // The checker lives only as long as the process that asked for it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A backstop for a caller that cannot watch the clock: CPU time past this ends the process.
  rlimit cpu{120, 120};
  ::setrlimit(RLIMIT_CPU, &cpu);
  std::string answer;
  if (argc != 2) {
    answer = "error usage: vareru-access-check FILE";
  } else {
    try {
      readAsAConnectionWould(argv[1]);
      answer = "ok";
    } catch (const std::exception& e) {
      answer = std::string("error ") + e.what();
    }
  }
  answer += '\n';
  std::fflush(stdout);
  std::fflush(stderr);
  if (::write(kVerdictFd, answer.data(), answer.size()) < 0) {
    // The asker went away; nothing is left to tell.
  }
  // Without running destructors or leak checks: the answer is given, and the library's
  // state after a damaged file is not worth tidying.
  ::_exit(0);
}

}  // namespace vareru::data
