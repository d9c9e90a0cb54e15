#include "support/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/unique_fd.h"

namespace vareru {

namespace fs = std::filesystem;

namespace {

// Temporary files are named after the file they replace with this mark and six characters
// of mkstemp's choosing, so a stale one is told apart from anything a user keeps beside it.
constexpr std::string_view kTempMark = ".vareru-";
// Linux gives up on a chain of links after 40 steps; so do we.
constexpr int kMaxLinks = 40;

[[noreturn]] void fail(int e, const std::string& what) {
  throw FileWriteError(std::error_code(e, std::generic_category()), what + ": " + std::strerror(e));
}

std::string tempPrefix(const fs::path& resolved) { return "." + resolved.filename().string() + std::string(kTempMark); }

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

mode_t defaultMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

fs::path resolveWriteTarget(const fs::path& target) {
  fs::path p = target;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    if (hops == kMaxLinks) fail(ELOOP, "cannot write " + target.string());
    std::error_code ec;
    fs::path next = fs::read_symlink(p, ec);
    if (ec) fail(ec.value(), "cannot write " + target.string());
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
}

void writeFileAtomically(const fs::path& target, std::string_view data, const AtomicWriteOptions& options) {
  const fs::path file = resolveWriteTarget(target);
  const std::string shown = file == target ? target.string() : target.string() + " (" + file.string() + ")";

  struct stat old {};
  bool exists = false;
  if (::stat(file.c_str(), &old) == 0) {
    exists = true;
    if (!S_ISREG(old.st_mode))
      throw FileWriteError(std::make_error_code(std::errc::invalid_argument),
                           "cannot write " + shown + ": it is not a regular file (a folder, device, pipe or socket)");
  } else if (errno != ENOENT) {
    fail(errno, "cannot write " + shown);
  }

  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmpl = (dir / (tempPrefix(file) + "XXXXXX")).string();
  UniqueFd tmp(::mkostemp(tmpl.data(), O_CLOEXEC));
  if (tmp.get() < 0) fail(errno, "cannot create a temporary file beside " + shown);

  int e = 0;
  auto step = [&e](bool ok) {
    if (!ok && e == 0) e = errno ? errno : EIO;
    return ok;
  };
  const mode_t mode = exists ? old.st_mode & 07777 : options.newFileMode.value_or(defaultMode());
  bool ok = true;
  // The owner first: changing it clears the set-user-ID and set-group-ID bits, which the
  // mode then puts back.
  if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    if (::fchown(tmp.get(), old.st_uid, old.st_gid) != 0) {
      e = errno;
      ::unlink(tmpl.c_str());
      if (e == EPERM)
        fail(e, "cannot write " + shown + ": it belongs to user " + std::to_string(old.st_uid) + ", group " +
                    std::to_string(old.st_gid) + ", and a new file cannot be given that owner");
      fail(e, "cannot write " + shown);
    }
  }
  ok = step(::fchmod(tmp.get(), mode) == 0) && step(writeAll(tmp.get(), data)) &&
       (!options.flush || step(::fsync(tmp.get()) == 0));
  ok = step(tmp.close()) && ok;
  ok = ok && step(::rename(tmpl.c_str(), file.c_str()) == 0);
  if (!ok) {
    ::unlink(tmpl.c_str());
    fail(e, "cannot write " + shown);
  }
  if (!options.flush) return;
  // The rename itself must reach the disk for the new file to survive a crash.
  UniqueFd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.get() >= 0) ::fsync(d.get());
}

void removeStaleTemporaries(const fs::path& resolvedTarget) {
  fs::path dir = resolvedTarget.parent_path();
  if (dir.empty()) dir = ".";
  const std::string prefix = tempPrefix(resolvedTarget);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* ent = ::readdir(d)) {
    std::string_view name = ent->d_name;
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    struct stat st {};
    // Only our own regular files: the folder may be shared, and a link is never followed.
    if (::fstatat(::dirfd(d), ent->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    ::unlinkat(::dirfd(d), ent->d_name, 0);
  }
  ::closedir(d);
}

void flushFileSystem(const fs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() >= 0) ::syncfs(fd.get());
}

}  // namespace vareru
