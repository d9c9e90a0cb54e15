#pragma once
// Writing a file completely or not at all: the text goes to a temporary file in the same
// folder, is flushed to the disk and then renamed over the target, so a crash or a full disk
// never leaves a half-written file where the user's previous one was. Every file that holds
// user data (the project file, the registry store, generated pages, the cache) is written here.
//
// A rename replaces a name, not a file, so the target is looked at first:
// - a symbolic link is followed to the file it names (through any chain of links), and that
//   file is replaced: the link stays a link and its target gets the new text;
// - the replacement gets the old file's permission bits, owner and group; when the owner or
//   group cannot be given to a new file (only root may give a file away), the write is
//   refused and the old file stays as it was;
// - a target that exists but is not a regular file (a folder, a FIFO, a device such as
//   /dev/null, a socket) is refused: renaming over it would replace the node itself.
// A file with further hard links cannot keep them: the name written gets the new file, the
// other names keep the old content.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace vareru {

// Why a file could not be written: the message names the file and the reason; code() is the
// system's error number behind it (or invalid_argument for a target that is no regular file).
class FileWriteError : public std::runtime_error {
 public:
  FileWriteError(std::error_code code, const std::string& message) : std::runtime_error(message), code_(code) {}
  std::error_code code() const noexcept { return code_; }

 private:
  std::error_code code_;
};

struct AtomicWriteOptions {
  // Permission bits of a file that does not exist yet; nothing gives 0666 less the umask.
  std::optional<mode_t> newFileMode;
  // False leaves the file and its folder unflushed: the write is still all or nothing for every
  // reader and through a crash of the process, but a power failure may lose it. A caller that
  // writes thousands of files (a generation run) flushes once at its end (flushFileSystem)
  // instead of waiting for the disk after each one.
  bool flush = true;
};

// Raises FileWriteError when the file cannot be written; the previous file, if any, is left
// as it was and no temporary file remains.
void writeFileAtomically(const std::filesystem::path& target, std::string_view data,
                         const AtomicWriteOptions& options = {});

// The file a write to `target` replaces: symbolic links followed to the end of their chain
// (a dangling link gives the path it points to). Raises FileWriteError for a loop of links.
std::filesystem::path resolveWriteTarget(const std::filesystem::path& target);

// Removes the temporary files a write to `resolvedTarget` left behind when its process was
// killed before the rename. Only a caller that holds a lock every writer of the file takes
// may call it: without one, another process's write in progress would lose its file.
void removeStaleTemporaries(const std::filesystem::path& resolvedTarget);

// Flushes everything written to the file system that holds `path` to the disk. Errors are
// ignored: the files are written, only their durability is in question.
void flushFileSystem(const std::filesystem::path& path);

}  // namespace vareru
