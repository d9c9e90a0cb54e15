#pragma once
// ArchiveExtractor: unpacks a template or extension package (a zip archive) into its work
// folder. A package comes from outside and may be hostile, so every entry is checked before
// anything is written: a name that is absolute, carries a drive letter or climbs out with ".."
// is refused, so is a symbolic link or any other special file, an encrypted entry, and an
// archive whose entries or expanded size pass the limits (a zip bomb is refused, not unpacked
// until the disk is full). Each file is written to a temporary file and renamed into place, so
// an interrupted extraction leaves every file either old or new, never half.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace vareru {

// Why an archive was refused or could not be unpacked; the text names the archive and, when
// one is to blame, the entry.
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ArchiveLimits {
  uint64_t maxEntries = 20000;
  uint64_t maxTotalBytes = uint64_t{512} << 20;  // the sum of the expanded entries
};

class ArchiveExtractor {
 public:
  ArchiveExtractor() = default;
  explicit ArchiveExtractor(ArchiveLimits limits) : limits_(limits) {}

  // Unpacks every entry of `archive` under `destination` (created when missing), keeping the
  // entries' relative folders and replacing files of the same name. Raises ArchiveError when
  // the archive cannot be read or is refused; a refused archive writes nothing.
  void extract(const std::filesystem::path& archive, const std::filesystem::path& destination) const;

  const ArchiveLimits& limits() const { return limits_; }

 private:
  ArchiveLimits limits_;
};

// The relative path an entry name stands for, with "\" read as a separator like "/": nothing
// when the name is unsafe (absolute, a drive letter, a ".." part), an empty path when it names
// no file or folder (".", "./").
std::optional<std::filesystem::path> safeEntryPath(std::string_view name);

}  // namespace vareru
