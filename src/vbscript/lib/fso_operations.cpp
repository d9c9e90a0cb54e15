/*
 * Carries out the copy, move, delete and create operations of the file system object and opens its
 * text files. Each copy, move or delete first expands the source into a sorted list of items (one
 * path, or the wildcard matches of the right kind in its folder). targetOf then decides whether
 * each item goes into a folder under its own name or to the destination itself, and the items are
 * handled one by one. An error stops the loop, so items already handled stay done. Disk errors
 * become the language's errors through raise.
 */
#include "vbscript/lib/fso_operations.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "core/text.h"
#include "vbscript/lib/fso_paths.h"
#include "vbscript/lib/text_stream.h"

namespace vareru::vbs::fso {

namespace {

enum class Kind { File, Folder };

// A missing file raises FileNotFound and a missing folder raises PathNotFound.
int32_t missingError(Kind k) { return k == Kind::File ? err::FileNotFound : err::PathNotFound; }

// Errors are swallowed, so a missing or unreadable path counts as not of the kind and callers
// report it as missing.
bool isKind(const fs::path& p, Kind k) {
  std::error_code ec;
  return k == Kind::File ? fs::is_regular_file(p, ec) : fs::is_directory(p, ec);
}

// The items a source names: the one path, or the matches of a wildcard name in its folder.
std::vector<fs::path> expand(std::string_view source, Kind kind) {
  fs::path p = diskPath(source);
  std::string name = fileName(source);
  std::vector<fs::path> out;
  // Without wildcards the path must exist as the requested kind, so a folder passed to copyFile is
  // reported as a missing file.
  if (!hasWildcards(name)) {
    if (!isKind(p, kind)) throw AutoError(missingError(kind));
    out.push_back(p);
    return out;
  }
  std::string parent = parentFolderName(source);
  // A bare pattern such as "*.txt" has no parent part, so it is matched in the current directory.
  fs::path dir = parent.empty() ? fs::path(".") : diskPath(parent);
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) throw AutoError(err::PathNotFound);
  for (const fs::directory_entry& e : it) {
    std::string entryName = e.path().filename().string();
    // An entry must match the pattern, with case ignored, and also be of the requested kind, so
    // "*" given to copyFile skips subfolders.
    if (wildcardMatch(name, entryName) && isKind(e.path(), kind)) out.push_back(e.path());
  }
  if (out.empty()) throw AutoError(missingError(kind));
  // Sorting fixes the order the items are handled in, which would otherwise follow the directory
  // iterator.
  std::sort(out.begin(), out.end());
  return out;
}

// Where each source item goes: into the destination folder under its own name, or to the
// destination itself.
struct Target {
  bool intoFolder;
  fs::path path;
};

Target targetOf(std::string_view source, std::string_view destination) {
  Target t;
  t.intoFolder = hasWildcards(fileName(source)) || isSeparator(destination.back());
  t.path = diskPath(destination);
  // Only the folder case is checked here; a plain destination is left for the copy or rename to
  // reject.
  if (t.intoFolder && !isKind(t.path, Kind::Folder)) throw AutoError(err::PathNotFound);
  return t;
}

fs::path destinationFor(const Target& t, const fs::path& item) {
  return t.intoFolder ? t.path / item.filename() : t.path;
}

// Read-only means the owner write bit is clear; a path whose status cannot be read is not
// read-only.
bool readOnly(const fs::path& p) {
  std::error_code ec;
  fs::file_status st = fs::status(p, ec);
  return !ec && (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

void copyOneFile(const fs::path& from, const fs::path& to, bool overwrite) {
  std::error_code ec;
  // A file never replaces a folder.
  if (fs::is_directory(to, ec)) throw AutoError(err::PermissionDenied);
  if (fs::exists(to, ec)) {
    if (!overwrite) throw AutoError(err::FileAlreadyExists);
    if (readOnly(to)) throw AutoError(err::PermissionDenied);
  }
  // Copying a file onto itself, even through another name or a link, is refused.
  if (fs::equivalent(from, to, ec)) throw AutoError(err::PermissionDenied);
  // overwrite_existing can be passed unconditionally because the checks above already enforced the
  // caller's overwrite flag.
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) raise(ec, err::PathNotFound);
}

// Merges recursively into a folder that may already exist: existing subfolders are reused, and
// each file or link inside follows the overwrite rule.
void copyTree(const fs::path& from, const fs::path& to, bool overwrite) {
  std::error_code ec;
  if (fs::exists(to, ec) && !fs::is_directory(to, ec)) throw AutoError(err::FileAlreadyExists);
  // An existing directory leaves ec clear here, which lets a copy merge into it.
  fs::create_directory(to, ec);
  if (ec) raise(ec, err::PathNotFound);
  fs::directory_iterator it(from, ec);
  if (ec) raise(ec, err::PathNotFound);
  for (const fs::directory_entry& e : it) {
    fs::path target = to / e.path().filename();
    // Links are copied as links and are not followed, so a link to a folder outside the tree does
    // not pull that folder in.
    if (e.is_symlink(ec)) {
      if (fs::exists(fs::symlink_status(target, ec))) {
        if (!overwrite) throw AutoError(err::FileAlreadyExists);
        fs::remove(target, ec);
      }
      fs::copy_symlink(e.path(), target, ec);
      if (ec) raise(ec, err::PathNotFound);
    } else if (e.is_directory(ec)) {
      copyTree(e.path(), target, overwrite);
    } else {
      copyOneFile(e.path(), target, overwrite);
    }
  }
}

// Whether `inner` is `outer` or lies inside it.
bool within(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  // Paths are resolved as far as they exist, so ".." parts and links compare by real location. The
  // test compares whole path parts, so "/x/ab" is not within "/x/a".
  fs::path a = fs::weakly_canonical(inner, ec), b = fs::weakly_canonical(outer, ec);
  auto [mismatch, _] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return mismatch == b.end();
}

void moveOne(const fs::path& from, const fs::path& to, Kind kind) {
  std::error_code ec;
  // symlink_status also sees a dangling link at the destination, so a move never overwrites
  // anything.
  if (fs::exists(fs::symlink_status(to, ec))) throw AutoError(err::FileAlreadyExists);
  // A folder cannot be moved into itself or into one of its own subfolders.
  if (kind == Kind::Folder && within(to, from)) throw AutoError(err::PermissionDenied);
  fs::rename(from, to, ec);
  // EXDEV means rename cannot cross file systems.
  if (ec.value() == EXDEV) {
    // Another file system: copy, then remove the original.
    if (kind == Kind::File) copyOneFile(from, to, false);
    else copyTree(from, to, false);
    fs::remove_all(from, ec);
  }
  // In the cross-device case ec holds the result of remove_all, because the copy functions throw
  // their own errors.
  if (ec) raise(ec, missingError(kind));
}

}  // namespace

void copyFile(std::string_view source, std::string_view destination, bool overwrite) {
  std::vector<fs::path> items = expand(source, Kind::File);
  // The destination is resolved after expansion, so a missing source is reported before a bad
  // destination.
  Target t = targetOf(source, destination);
  for (const fs::path& item : items) copyOneFile(item, destinationFor(t, item), overwrite);
}

void copyFolder(std::string_view source, std::string_view destination, bool overwrite) {
  std::vector<fs::path> items = expand(source, Kind::Folder);
  Target t = targetOf(source, destination);
  for (const fs::path& item : items) {
    fs::path to = destinationFor(t, item);
    // A folder copied into itself would grow for ever.
    if (within(to, item)) throw AutoError(err::PermissionDenied);
    copyTree(item, to, overwrite);
  }
}

void moveFile(std::string_view source, std::string_view destination) {
  std::vector<fs::path> items = expand(source, Kind::File);
  Target t = targetOf(source, destination);
  for (const fs::path& item : items) moveOne(item, destinationFor(t, item), Kind::File);
}

void moveFolder(std::string_view source, std::string_view destination) {
  std::vector<fs::path> items = expand(source, Kind::Folder);
  Target t = targetOf(source, destination);
  for (const fs::path& item : items) moveOne(item, destinationFor(t, item), Kind::Folder);
}

void deleteFile(std::string_view spec, bool force) {
  std::vector<fs::path> items = expand(spec, Kind::File);
  // Every item is checked before any is removed, so one read-only match stops the call with
  // nothing deleted.
  for (const fs::path& item : items)
    if (!force && readOnly(item)) throw AutoError(err::PermissionDenied);
  for (const fs::path& item : items) {
    std::error_code ec;
    fs::remove(item, ec);
    if (ec) raise(ec, err::FileNotFound);
  }
}

void deleteFolder(std::string_view spec, bool force) {
  std::vector<fs::path> items = expand(spec, Kind::Folder);
  // Only each matched folder's own write bit is checked, not its contents.
  for (const fs::path& item : items)
    if (!force && readOnly(item)) throw AutoError(err::PermissionDenied);
  for (const fs::path& item : items) {
    std::error_code ec;
    fs::remove_all(item, ec);
    if (ec) raise(ec, err::PathNotFound);
  }
}

void createFolder(std::string_view path) {
  fs::path p = diskPath(path);
  std::error_code ec;
  // An existing file at the path also raises FileAlreadyExists; a missing parent reaches raise as
  // ENOENT and gives PathNotFound.
  if (fs::exists(p, ec)) throw AutoError(err::FileAlreadyExists);
  fs::create_directory(p, ec);
  if (ec) raise(ec, err::PathNotFound);
}

namespace {

constexpr int32_t kForReading = 1, kForWriting = 2, kForAppending = 8;
constexpr int32_t kTristateTrue = -1, kTristateFalse = 0, kTristateUseDefault = -2;

// The parent is checked first so a missing folder gives PathNotFound rather than whatever errno
// fopen leaves; a folder at the path itself gives PermissionDenied.
std::FILE* openForWriting(const fs::path& p, const char* mode) {
  std::error_code ec;
  fs::path parent = p.parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) throw AutoError(err::PathNotFound);
  if (fs::is_directory(p, ec)) throw AutoError(err::PermissionDenied);
  std::FILE* f = std::fopen(p.c_str(), mode);
  if (!f) raise(std::error_code(errno, std::generic_category()), err::PathNotFound);
  return f;
}

// The first bytes of a file, to tell its encoding.
std::string head(const fs::path& p, size_t n) {
  std::ifstream in(p, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  // For a file shorter than n, gcount trims the buffer to the bytes actually read.
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

bool startsUtf16(const std::string& h) { return h.rfind("\xFF\xFE", 0) == 0 || h.rfind("\xFE\xFF", 0) == 0; }

Ref<TextStream> openForReading(const fs::path& p, int32_t format) {
  std::string h = head(p, 3);
  // UTF-16 text, whether forced or detected by its byte order mark, is read whole, passed through
  // decodeFileText and served from memory.
  if (format == kTristateTrue || startsUtf16(h)) {
    std::ifstream in(p, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return makeRef<TextStream>(std::make_unique<std::istringstream>(decodeFileText(std::move(bytes), true)));
  }
  auto in = std::make_unique<std::ifstream>(p, std::ios::binary);
  if (!*in) raise(std::error_code(errno, std::generic_category()), err::FileNotFound);
  // A UTF-8 byte order mark is skipped so it does not show up in the text read.
  if (h.rfind("\xEF\xBB\xBF", 0) == 0) in->seekg(3);
  return makeRef<TextStream>(std::move(in));
}

}  // namespace

Ref<TextStream> openTextFile(std::string_view path, int32_t mode, bool create, int32_t format) {
  if (mode != kForReading && mode != kForWriting && mode != kForAppending) throw AutoError(err::InvalidProcedureCall);
  if (format != kTristateFalse && format != kTristateTrue && format != kTristateUseDefault)
    throw AutoError(err::InvalidProcedureCall);
  fs::path p = diskPath(path);
  std::error_code ec;
  bool exists = fs::exists(p, ec);
  if (!exists && !create) throw AutoError(err::FileNotFound);
  if (exists && fs::is_directory(p, ec)) throw AutoError(err::PermissionDenied);
  if (mode == kForReading) {
    // With create set, reading a missing file first makes it as an empty file.
    if (!exists) std::fclose(openForWriting(p, "wb"));
    return openForReading(p, format);
  }
  bool unicode = format == kTristateTrue;
  // empty decides whether a byte order mark is written; a file that already has content keeps its
  // own.
  bool empty = !exists || fs::file_size(p, ec) == 0;
  // Appending with TristateUseDefault to a non-empty file keeps that file's encoding: UTF-16 when
  // it starts with a UTF-16 mark, otherwise UTF-8.
  if (mode == kForAppending && !unicode && format == kTristateUseDefault && !empty) unicode = startsUtf16(head(p, 2));
  std::FILE* f = openForWriting(p, mode == kForWriting ? "wb" : "ab");
  // A mark is written only at the start of a truncated or empty file, never in the middle of
  // appended text.
  bool mark = unicode && (mode == kForWriting || empty);
  return makeRef<TextStream>(f, unicode ? TextStream::Encoding::Utf16 : TextStream::Encoding::Utf8, mark);
}

Ref<TextStream> createTextFile(std::string_view path, bool overwrite, bool unicode) {
  fs::path p = diskPath(path);
  std::error_code ec;
  if (fs::exists(p, ec)) {
    // A folder or read-only target raises PermissionDenied even when overwrite is false, because
    // this check comes before the FileAlreadyExists check.
    if (fs::is_directory(p, ec) || readOnly(p)) throw AutoError(err::PermissionDenied);
    if (!overwrite) throw AutoError(err::FileAlreadyExists);
  }
  std::FILE* f = openForWriting(p, "wb");
  // The mark flag equals unicode because the file is always truncated here.
  return makeRef<TextStream>(f, unicode ? TextStream::Encoding::Utf16 : TextStream::Encoding::Utf8, unicode);
}

}  // namespace vareru::vbs::fso
