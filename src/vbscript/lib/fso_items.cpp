/*
 * Implements the File, Folder, Files, Folders and Drive objects that scripts receive, over POSIX
 * stat, lstat, statvfs and std::filesystem. File and Folder share FsoEntry, which holds an
 * absolute path_. Its date, size and attribute properties stat the disk on each read, and a
 * vanished entry raises the kind's missingError. Files and Folders hold a name-sorted list of
 * paths taken when the collection was made, and they build File or Folder objects on lookup or
 * enumeration. A Drive is the longest mount point from /proc/self/mounts that holds a path, and
 * its sizes come from statvfs.
 */
#include "vbscript/lib/fso_items.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <fstream>

#include "core/text.h"
#include "vbscript/lib/fso_operations.h"
#include "vbscript/lib/fso_paths.h"
#include "vbscript/lib/text_stream.h"

namespace vareru::vbs {

using fso::fs::path;
namespace fs = std::filesystem;

// Sizes up to INT32_MAX come back as Long and larger ones as Double. For example, 3221225472 bytes
// exceeds 2147483647, so it becomes a Double.
Variant sizeValue(uintmax_t n) {
  if (n <= static_cast<uintmax_t>(INT32_MAX)) return Variant(static_cast<int32_t>(n));
  return Variant(static_cast<double>(n));
}

namespace {

// Paths of a folder's entries of one kind, in name order (letter case ignored, as listings
// of the reference file system come).
std::vector<std::string> listFolder(const std::string& folder, bool folders) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A folder that cannot be opened passes its error to fso::raise, with PathNotFound as the error
  // for scripts.
  if (ec) fso::raise(ec, err::PathNotFound);
  for (const fs::directory_entry& e : it) {
    std::error_code ec2;
    // Entries whose type cannot be read are left out. is_directory and is_regular_file follow
    // symbolic links, so a link counts as its target.
    if (folders ? e.is_directory(ec2) : e.is_regular_file(ec2)) out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    int c = text::icompare(a, b);
    // Paths equal apart from case fall back to byte order so the order is total, which puts
    // "A.txt" before "a.txt".
    return c != 0 ? c < 0 : a < b;
  });
  return out;
}

// Matches the final name of each path, ignoring case, and returns the first match in list order.
// No match raises the given error code.
std::string findIn(const std::vector<std::string>& paths, std::string_view name, int32_t missing) {
  for (const std::string& p : paths)
    if (text::iequals(fso::fileName(p), name)) return p;
  throw AutoError(missing);
}

struct stat statOf(const std::string& p, int32_t missing) {
  struct stat st {};
  // stat follows symbolic links. On failure, errno and the caller's missing error go to
  // fso::raise.
  if (::stat(p.c_str(), &st) != 0) fso::raise(std::error_code(errno, std::generic_category()), missing);
  return st;
}

// Sums regular files through the whole tree and skips symbolic links and unreadable folders. Any
// iteration error ends the walk and returns the total so far, so a missing folder gives 0.
uintmax_t treeSize(const fs::path& folder) {
  uintmax_t total = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_regular_file(ec2) && !it->is_symlink(ec2)) total += it->file_size(ec2);
  }
  return total;
}

}  // namespace

// ---- File and Folder

std::string FsoEntry::Name() const { return fso::fileName(path_); }

void FsoEntry::setName(std::string_view name) {
  // A name holding either separator is refused, which keeps the rename inside the same folder.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) throw AutoError(err::InvalidProcedureCall);
  // This check makes a vanished entry raise its kind's missing error before anything else.
  statOf(path_, missingError());
  path to = path(path_).parent_path() / std::string(name);
  std::error_code ec;
  // symlink_status makes a dangling link count as an existing name.
  if (fs::exists(fs::symlink_status(to, ec))) throw AutoError(err::FileAlreadyExists);
  fs::rename(path_, to, ec);
  if (ec) fso::raise(ec, missingError());
  // path_ follows the new name only after the rename succeeds.
  path_ = to.string();
}

Variant FsoEntry::ParentFolder() const {
  std::string parent = fso::parentFolderName(path_);
  // A path with no parent name gives Nothing.
  if (parent.empty()) return Variant::nothing();
  return Variant(makeRef<FsoFolder>(parent));
}

Variant FsoEntry::DateCreated() const {
  // On POSIX, st_ctime is the time of the last status change, and that is what DateCreated
  // reports.
  return Variant(Date{fso::localSerial(statOf(path_, missingError()).st_ctime)});
}

Variant FsoEntry::DateLastModified() const {
  return Variant(Date{fso::localSerial(statOf(path_, missingError()).st_mtime)});
}

Variant FsoEntry::DateLastAccessed() const {
  return Variant(Date{fso::localSerial(statOf(path_, missingError()).st_atime)});
}

// The result is built from the owner write bit (ReadOnly), a leading dot (Hidden), directory or
// not (Directory, else Archive), and lstat for links (Alias). A read-only dotfile gives ReadOnly |
// Hidden | Archive.
int32_t FsoEntry::Attributes() const {
  struct stat st = statOf(path_, missingError());
  int32_t a = 0;
  if (!(st.st_mode & S_IWUSR)) a |= attr::ReadOnly;
  if (Name().rfind('.', 0) == 0) a |= attr::Hidden;
  if (S_ISDIR(st.st_mode)) a |= attr::Directory;
  else a |= attr::Archive;
  struct stat lst {};
  if (::lstat(path_.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) a |= attr::Alias;
  return a;
}

// Only the read-only bit can be changed here; the others follow from the file itself.
void FsoEntry::setAttributes(int32_t attributes) {
  statOf(path_, missingError());
  std::error_code ec;
  // ReadOnly set removes owner_write, and ReadOnly clear adds it back. Other bits of the argument
  // have no effect.
  fs::permissions(path_, fs::perms::owner_write,
                  (attributes & attr::ReadOnly) ? fs::perm_options::remove : fs::perm_options::add, ec);
  if (ec) fso::raise(ec, missingError());
}

Ref<FsoDrive> FsoEntry::Drive() const { return driveOf(path_); }

// Keeps path_ in step after a move. A destination ending in a separator is a folder to move into,
// so moving "/a/b.txt" to "/tmp/" yields "/tmp/b.txt".
void FsoEntry::followMove(std::string_view destination) {
  path to = fso::diskPath(destination);
  if (fso::isSeparator(destination.back())) to /= fso::fileName(path_);
  path_ = fso::absolute(to.string());
}

namespace {

// Members that File and Folder share.
const MemberTable& entryMembers() {
  // Built once and shared by the File and Folder tables, which add their own members after these.
  static const MemberTable t("Entry", {
      prop("Path", &FsoEntry::Path).asDefault(),
      prop("Name", &FsoEntry::Name, &FsoEntry::setName),
      prop("ShortName", &FsoEntry::ShortName),
      prop("ShortPath", &FsoEntry::ShortPath),
      prop("ParentFolder", &FsoEntry::ParentFolder),
      prop("DateCreated", &FsoEntry::DateCreated),
      prop("DateLastModified", &FsoEntry::DateLastModified),
      prop("DateLastAccessed", &FsoEntry::DateLastAccessed),
      prop("Attributes", &FsoEntry::Attributes, &FsoEntry::setAttributes),
      prop("Drive", &FsoEntry::Drive),
  });
  return t;
}

}  // namespace

const MemberTable& FsoFile::members() {
  static const MemberTable t("File", entryMembers(), {
      prop("Size", &FsoFile::Size),
      prop("Type", &FsoFile::Type),
      method("Copy", &FsoFile::Copy, {Variant(true)}),
      method("Move", &FsoFile::Move),
      method("Delete", &FsoFile::Delete, {Variant(false)}),
      method("OpenAsTextStream", &FsoFile::OpenAsTextStream, {Variant(int32_t{1}), Variant(int32_t{0})}),
  });
  return t;
}

// This is the error each FsoEntry method raises when a file is gone.
int32_t FsoFile::missingError() const { return err::FileNotFound; }

// stat follows links, so a link reports its target's size.
Variant FsoFile::Size() const { return sizeValue(static_cast<uintmax_t>(statOf(path_, err::FileNotFound).st_size)); }

// The kind of file, named after its extension as a desktop would show it.
std::string FsoFile::Type() const {
  std::string ext = fso::extensionName(path_);
  // "txt" gives "TXT File", and no extension gives "File".
  if (ext.empty()) return "File";
  return text::upper(ext) + " File";
}

void FsoFile::Copy(std::string_view destination, bool overwrite) { fso::copyFile(path_, destination, overwrite); }

void FsoFile::Move(std::string_view destination) {
  fso::moveFile(path_, destination);
  // path_ is updated only after moveFile returns.
  followMove(destination);
}

void FsoFile::Delete(bool force) { fso::deleteFile(path_, force); }

Ref<TextStream> FsoFile::OpenAsTextStream(int32_t mode, int32_t format) {
  // A missing file raises FileNotFound first, and create is always passed as false.
  statOf(path_, err::FileNotFound);
  return fso::openTextFile(path_, mode, false, format);
}

const MemberTable& FsoFolder::members() {
  static const MemberTable t("Folder", entryMembers(), {
      prop("Size", &FsoFolder::Size),
      prop("Type", &FsoFolder::Type),
      prop("IsRootFolder", &FsoFolder::IsRootFolder),
      prop("Files", &FsoFolder::Files),
      prop("SubFolders", &FsoFolder::SubFolders),
      method("Copy", &FsoFolder::Copy, {Variant(true)}),
      method("Move", &FsoFolder::Move),
      method("Delete", &FsoFolder::Delete, {Variant(false)}),
      method("CreateTextFile", &FsoFolder::CreateTextFile, {Variant(true), Variant(false)}),
  });
  return t;
}

int32_t FsoFolder::missingError() const { return err::PathNotFound; }

Variant FsoFolder::Size() const {
  // The existence check comes first because treeSize swallows errors and would give 0 for a
  // missing folder.
  statOf(path_, err::PathNotFound);
  return sizeValue(treeSize(path_));
}

// Each read lists the folder anew, and the collection keeps the paths as they were at that moment.
Variant FsoFolder::Files() const { return Variant(makeRef<FsoFiles>(listFolder(path_, false))); }

Variant FsoFolder::SubFolders() const { return Variant(makeRef<FsoFolders>(path_, listFolder(path_, true))); }

void FsoFolder::Copy(std::string_view destination, bool overwrite) { fso::copyFolder(path_, destination, overwrite); }

void FsoFolder::Move(std::string_view destination) {
  fso::moveFolder(path_, destination);
  followMove(destination);
}

void FsoFolder::Delete(bool force) { fso::deleteFolder(path_, force); }

Ref<TextStream> FsoFolder::CreateTextFile(std::string_view name, bool overwrite, bool unicode) {
  // The name is joined to this folder's path.
  return fso::createTextFile(fso::buildPath(path_, name), overwrite, unicode);
}

// ---- Files and Folders

const MemberTable& FsoFiles::members() {
  static const MemberTable t("Files", {
      prop("Item", &FsoFiles::Item).asDefault(),
      prop("Count", &FsoFiles::Count),
  });
  return t;
}

Ref<FsoFile> FsoFiles::Item(std::string_view name) const {
  return makeRef<FsoFile>(findIn(paths_, name, err::FileNotFound));
}

Ref<AutoEnumerator> FsoFiles::newEnum() {
  std::vector<Variant> items;
  // One File object is made per listed path when enumeration starts.
  for (const std::string& p : paths_) items.emplace_back(makeRef<FsoFile>(p));
  return makeRef<ListEnumerator>(std::move(items));
}

const MemberTable& FsoFolders::members() {
  static const MemberTable t("Folders", {
      prop("Item", &FsoFolders::Item).asDefault(),
      prop("Count", &FsoFolders::Count),
      method("Add", &FsoFolders::Add),
  });
  return t;
}

Ref<FsoFolder> FsoFolders::Item(std::string_view name) const {
  return makeRef<FsoFolder>(findIn(paths_, name, err::PathNotFound));
}

Ref<FsoFolder> FsoFolders::Add(std::string_view name) {
  std::string p = fso::buildPath(parent_, name);
  fso::createFolder(p);
  std::string full = fso::absolute(p);
  // The new folder is appended, so Count and enumeration include it at the end rather than in name
  // order.
  paths_.push_back(full);
  return makeRef<FsoFolder>(full);
}

Ref<AutoEnumerator> FsoFolders::newEnum() {
  std::vector<Variant> items;
  for (const std::string& p : paths_) items.emplace_back(makeRef<FsoFolder>(p));
  return makeRef<ListEnumerator>(std::move(items));
}

// ---- Drive

const MemberTable& FsoDrive::members() {
  static const MemberTable t("Drive", {
      prop("Path", &FsoDrive::Path).asDefault(),
      prop("DriveLetter", &FsoDrive::DriveLetter),
      prop("DriveType", &FsoDrive::DriveType),
      prop("IsReady", &FsoDrive::IsReady),
      prop("AvailableSpace", &FsoDrive::AvailableSpace),
      prop("FreeSpace", &FsoDrive::FreeSpace),
      prop("TotalSize", &FsoDrive::TotalSize),
      prop("FileSystem", &FsoDrive::FileSystem),
      prop("VolumeName", &FsoDrive::VolumeName),
      prop("SerialNumber", &FsoDrive::SerialNumber),
      prop("ShareName", &FsoDrive::ShareName),
      prop("RootFolder", &FsoDrive::RootFolder),
  });
  return t;
}

namespace {

struct statvfs volumeOf(const std::string& root) {
  struct statvfs v {};
  // Used by the size properties, which raise DiskNotReady when statvfs fails.
  if (::statvfs(root.c_str(), &v) != 0) throw AutoError(err::DiskNotReady);
  return v;
}

// Mounted file systems, from the kernel's table: mount point and type.
std::vector<std::pair<std::string, std::string>> mounts() {
  std::vector<std::pair<std::string, std::string>> out;
  std::ifstream in("/proc/self/mounts");
  std::string device, point, type, rest;
  while (in >> device >> point >> type && std::getline(in, rest)) out.emplace_back(point, type);
  return out;
}

}  // namespace

bool FsoDrive::IsReady() const {
  struct statvfs v {};
  // Ready means statvfs succeeds, so this never raises.
  return ::statvfs(root_.c_str(), &v) == 0;
}

Variant FsoDrive::AvailableSpace() const {
  struct statvfs v = volumeOf(root_);
  // Counts the blocks free to unprivileged users times the fragment size. FreeSpace uses f_bfree,
  // which also includes reserved blocks.
  return Variant(static_cast<double>(v.f_bavail) * static_cast<double>(v.f_frsize));
}

Variant FsoDrive::FreeSpace() const {
  struct statvfs v = volumeOf(root_);
  return Variant(static_cast<double>(v.f_bfree) * static_cast<double>(v.f_frsize));
}

Variant FsoDrive::TotalSize() const {
  struct statvfs v = volumeOf(root_);
  return Variant(static_cast<double>(v.f_blocks) * static_cast<double>(v.f_frsize));
}

std::string FsoDrive::FileSystem() const {
  // The type is upper-cased, so "ext4" becomes "EXT4". A root that is not a listed mount point
  // gives empty text.
  for (const auto& [point, type] : mounts())
    if (point == root_) return text::upper(type);
  return std::string();
}

// The conversion keeps the low 32 bits of f_fsid.
int32_t FsoDrive::SerialNumber() const { return static_cast<int32_t>(volumeOf(root_).f_fsid); }

Ref<FsoFolder> FsoDrive::RootFolder() const { return makeRef<FsoFolder>(root_); }

Ref<FsoDrive> driveOf(const std::string& p) {
  // The longest mount point that holds the path.
  std::string full = fso::absolute(p);
  std::string best = "/";
  for (const auto& [point, type] : mounts()) {
    // Matching on point + "/" stops "/home" from claiming "/homework", and "/" holds every path.
    // For "/home/x/f" with mounts "/" and "/home", best is "/home".
    bool holds = point == "/" || full == point || full.rfind(point + "/", 0) == 0;
    if (holds && point.size() > best.size()) best = point;
  }
  return makeRef<FsoDrive>(best);
}

}  // namespace vareru::vbs
