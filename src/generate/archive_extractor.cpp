/*
 * Unpacks a zip package in two passes. First, plan opens the archive and checks every entry (name,
 * file type, encryption, and stated size against the entry and byte limits) before anything
 * touches the disk. Then run creates each entry's folders and writes its file. safeEntryPath turns
 * an entry name into a relative path or refuses it. Unpacking holds the open archive and
 * references to the caller's paths and limits for one extract call, and every problem ends in an
 * ArchiveError raised through fail.
 */
#include "generate/archive_extractor.h"

#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "generate/file_copy.h"

namespace vareru {

namespace fs = std::filesystem;

namespace {

// Owners for libzip handles: zip_discard closes the read-only archive without writing anything
// back, and zip_fclose closes one entry's stream.
struct ZipDiscard {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Turns a zip_open error code into its message text; the zip_error_t is released before returning.
std::string libzipMessage(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

// One entry as planned: its index in the archive, the name as stored, the safe relative path,
// whether it is a folder and, for files, the size its header states.
struct Entry {
  zip_uint64_t index = 0;
  std::string name;
  fs::path rel;
  bool folder = false;
  uint64_t size = 0;
};

class Unpacking {
 public:
  Unpacking(const fs::path& archive, const fs::path& destination, const ArchiveLimits& limits)
      : archive_(archive), destination_(destination), limits_(limits) {}

  // The order matters: plan raises on any refused entry before the destination is created, so a
  // refused archive writes nothing. Only after that are folders and files made, entry by entry.
  void run() {
    open();
    std::vector<Entry> entries = plan();
    std::error_code ec;
    fs::create_directories(destination_, ec);
    if (ec) fail("the folder \"" + destination_.string() + "\" cannot be created: " + ec.message());
    for (const Entry& e : entries) {
      // An entry naming no path, such as "./", is skipped.
      if (e.rel.empty()) continue;
      fs::path target = folderFor(e);
      // folderFor also runs for folder entries, since it creates the folder itself; only files go
      // on to write.
      if (e.folder) continue;
      write(e, target);
    }
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw ArchiveError("Cannot unpack \"" + archive_.string() + "\": " + why);
  }
  // Used for refusals found during plan, whose message adds that nothing was unpacked.
  [[noreturn]] void refuse(const Entry& e, const std::string& why) const {
    fail("the entry \"" + e.name + "\" " + why + "; nothing was unpacked.");
  }

  void open() {
    int code = 0;
    // No strict consistency check: archivers that stream (libarchive, `cmake -E tar`, which
    // builds our own packages) write headers that check refuses, yet the archives are sound.
    // What safety needs is checked entry by entry below, and sizes are bounded by the bytes
    // actually read, not by what a header claims.
    zip_.reset(zip_open(archive_.c_str(), ZIP_RDONLY, &code));
    if (!zip_) fail("it is not a readable zip archive (" + libzipMessage(code) + ").");
  }

  // Every entry checked before the first byte is written, so a refused archive leaves the work
  // folder as it was.
  std::vector<Entry> plan() {
    zip_int64_t n = zip_get_num_entries(zip_.get(), 0);
    if (n < 0) fail("it is not a readable zip archive.");
    if (static_cast<uint64_t>(n) > limits_.maxEntries) {
      fail("it holds " + std::to_string(n) + " entries, more than the " + std::to_string(limits_.maxEntries) +
           " a package may have; nothing was unpacked.");
    }
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(n));
    uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(n); ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(zip_.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
        fail("entry " + std::to_string(i + 1) + " is damaged (" + std::string(zip_strerror(zip_.get())) + ").");
      }
      Entry e;
      e.index = i;
      e.name = st.name;
      std::optional<fs::path> rel = safeEntryPath(e.name);
      if (!rel) refuse(e, "would be written outside the folder it is unpacked into");
      e.rel = *rel;
      // A trailing slash or backslash marks a folder; the Unix attributes below may also mark one.
      e.folder = !e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\');

      zip_uint8_t system = 0;
      zip_uint32_t attributes = 0;
      if (zip_file_get_external_attributes(zip_.get(), i, 0, &system, &attributes) == 0 &&
          system == ZIP_OPSYS_UNIX) {
        // For Unix-made entries, the high 16 bits of the external attributes hold the file mode,
        // whose type bits tell links, folders and special files apart. A type of 0 states nothing
        // and is taken as a file.
        mode_t type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
        if (type == S_IFLNK) refuse(e, "is a symbolic link");
        if (type == S_IFDIR) e.folder = true;
        else if (type != 0 && type != S_IFREG) refuse(e, "is not a plain file or folder");
      }
      if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        refuse(e, "is encrypted");
      }
      if (!e.folder) {
        if (!(st.valid & ZIP_STAT_SIZE)) refuse(e, "does not state its size");
        e.size = st.size;
        // Testing the entry's size alone first means a stated size near 2^64 is refused before the
        // addition could wrap; total stays within maxTotalBytes throughout.
        if (e.size > limits_.maxTotalBytes || total + e.size > limits_.maxTotalBytes) {
          fail("it expands to more than the " + std::to_string(limits_.maxTotalBytes) +
               " bytes a package may hold (entry \"" + e.name + "\"); nothing was unpacked.");
        }
        total += e.size;
      }
      entries.push_back(std::move(e));
    }
    return entries;
  }

  // Creates the folders down to the entry (or the entry's own folder) and returns its path.
  // A symbolic link on the way could lead the write anywhere, so it stops the extraction.
  fs::path folderFor(const Entry& e) const {
    fs::path cur = destination_;
    // For a file only its parent folders are created; a folder entry creates its own path too.
    fs::path folders = e.folder ? e.rel : e.rel.parent_path();
    for (const fs::path& part : folders) {
      cur /= part;
      std::error_code ec;
      // symlink_status does not follow links, so a link already present at any level is seen as a
      // link and refused.
      fs::file_status s = fs::symlink_status(cur, ec);
      if (fs::is_symlink(s)) fail("\"" + cur.string() + "\" is a symbolic link; the package is not unpacked through it.");
      if (!fs::exists(s)) {
        fs::create_directory(cur, ec);
        if (ec) fail("the folder \"" + cur.string() + "\" cannot be created: " + ec.message());
      } else if (!fs::is_directory(s)) {
        fail("a file stands where the folder \"" + cur.string() + "\" of entry \"" + e.name + "\" belongs.");
      }
    }
    return destination_ / e.rel;
  }

  void write(const Entry& e, const fs::path& target) const {
    std::unique_ptr<zip_file_t, ZipFileClose> f(zip_fopen_index(zip_.get(), e.index, 0));
    if (!f) fail("the entry \"" + e.name + "\" cannot be read (" + std::string(zip_strerror(zip_.get())) + ").");
    std::string data;
    // The buffer is sized by the header's stated size, which plan has already bounded by
    // maxTotalBytes.
    data.resize(static_cast<size_t>(e.size));
    uint64_t got = 0;
    // One byte more than the header promises tells a header that lies about the size.
    char probe = 0;
    for (;;) {
      // Once got reaches the stated size, one more byte is asked for into probe. A read of 0 ends
      // the loop, and any byte means the entry holds more than stated. Example: a header stating
      // 10 bytes over 12 real ones fills data with 10, then fails on the probe.
      bool tail = got == e.size;
      void* buf = tail ? static_cast<void*>(&probe) : static_cast<void*>(data.data() + got);
      zip_uint64_t want = tail ? 1 : e.size - got;
      zip_int64_t r = zip_fread(f.get(), buf, want);
      if (r < 0) fail("the entry \"" + e.name + "\" is damaged (" + std::string(zip_file_strerror(f.get())) + ").");
      if (r == 0) break;
      if (tail) fail("the entry \"" + e.name + "\" expands past the size its header states.");
      got += static_cast<uint64_t>(r);
    }
    // The loop also ends when the stream runs out early, which this catches.
    if (got != e.size) fail("the entry \"" + e.name + "\" is shorter than its header states.");
    std::error_code ec;
    // A folder already at the target path would not be replaced by a file, so it is refused.
    if (fs::is_directory(fs::symlink_status(target, ec))) {
      fail("a folder stands where the file of entry \"" + e.name + "\" belongs.");
    }
    try {
      // A failure here or above comes after earlier entries are already written; only plan's
      // refusals leave the folder as it was.
      writeFileAtomically(target, data, kRunOutput);
    } catch (const std::exception& ex) {
      fail(std::string(ex.what()) + ".");
    }
  }

  // References to the caller's arguments; Unpacking lives only as a temporary inside extract, so
  // they stay valid for its whole life.
  const fs::path& archive_;
  const fs::path& destination_;
  const ArchiveLimits& limits_;
  std::unique_ptr<zip_t, ZipDiscard> zip_;
};

}  // namespace

std::optional<fs::path> safeEntryPath(std::string_view name) {
  // An empty name is not unsafe: it gives an empty path, which run skips.
  if (name.empty()) return fs::path();
  if (name.front() == '/' || name.front() == '\\') return std::nullopt;
  // A letter followed by a colon, as in "C:x", is a drive path on Windows and is refused even
  // without a separator.
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    return std::nullopt;
  }
  fs::path rel;
  size_t start = 0;
  // The <= lets the last part, which ends at the text's end, be read; start then passes the size.
  // Example: "a//./b/" yields parts "a", "", ".", "b", "" and the path "a/b".
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    // Any ".." part is refused, even one that would stay inside, such as "a/../b".
    if (part == "..") return std::nullopt;
    if (part.find('\0') != std::string_view::npos) return std::nullopt;
    if (!part.empty() && part != ".") rel /= std::string(part);
    start = end + 1;
  }
  return rel;
}

void ArchiveExtractor::extract(const fs::path& archive, const fs::path& destination) const {
  // Each call builds a fresh Unpacking, so the extractor keeps no state beyond its limits.
  Unpacking(archive, destination, limits_).run();
}

}  // namespace vareru
