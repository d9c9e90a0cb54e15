/*
 * Binds the script FileSystemObject's members to their names and forwards most calls to the fso
 * path and disk helpers. The path-name methods only transform strings. The existence checks query
 * std::filesystem with an error_code, so failures read as false. The Get methods check existence
 * first, raising FileNotFound, PathNotFound or DeviceUnavailable, and then wrap an absolute path
 * in a File, Folder or Drive object. Creation, copy, move and delete calls are passed straight to
 * fso.
 */
#include "vbscript/lib/file_system_object.h"

#include <random>

#include "vbscript/lib/fso_items.h"
#include "vbscript/lib/fso_operations.h"
#include "vbscript/lib/fso_paths.h"
#include "vbscript/lib/text_stream.h"

namespace vareru::vbs {

namespace fs = std::filesystem;

const MemberTable& FileSystemObject::members() {
  // The Variant lists supply trailing optional arguments. CreateTextFile defaults to overwrite
  // true and unicode false, OpenTextFile to mode 1, create false and format 0, the Copy methods to
  // overwrite true, and the Delete methods to force false.
  static const MemberTable t("FileSystemObject", {
      method("BuildPath", &FileSystemObject::BuildPath),
      method("GetAbsolutePathName", &FileSystemObject::GetAbsolutePathName),
      method("GetBaseName", &FileSystemObject::GetBaseName),
      method("GetExtensionName", &FileSystemObject::GetExtensionName),
      method("GetFileName", &FileSystemObject::GetFileName),
      method("GetParentFolderName", &FileSystemObject::GetParentFolderName),
      method("GetDriveName", &FileSystemObject::GetDriveName),
      method("GetTempName", &FileSystemObject::GetTempName),
      method("FileExists", &FileSystemObject::FileExists),
      method("FolderExists", &FileSystemObject::FolderExists),
      method("DriveExists", &FileSystemObject::DriveExists),
      method("GetFile", &FileSystemObject::GetFile),
      method("GetFolder", &FileSystemObject::GetFolder),
      method("GetDrive", &FileSystemObject::GetDrive),
      method("GetSpecialFolder", &FileSystemObject::GetSpecialFolder),
      method("GetFileVersion", &FileSystemObject::GetFileVersion),
      method("CreateFolder", &FileSystemObject::CreateFolder),
      method("CreateTextFile", &FileSystemObject::CreateTextFile, {Variant(true), Variant(false)}),
      method("OpenTextFile", &FileSystemObject::OpenTextFile,
             {Variant(int32_t{1}), Variant(false), Variant(int32_t{0})}),
      method("CopyFile", &FileSystemObject::CopyFile, {Variant(true)}),
      method("CopyFolder", &FileSystemObject::CopyFolder, {Variant(true)}),
      method("MoveFile", &FileSystemObject::MoveFile),
      method("MoveFolder", &FileSystemObject::MoveFolder),
      method("DeleteFile", &FileSystemObject::DeleteFile, {Variant(false)}),
      method("DeleteFolder", &FileSystemObject::DeleteFolder, {Variant(false)}),
  });
  return t;
}

std::string FileSystemObject::BuildPath(std::string_view path, std::string_view name) const {
  return fso::buildPath(path, name);
}

std::string FileSystemObject::GetAbsolutePathName(std::string_view path) const {
  // An empty path means the current folder.
  return fso::absolute(path.empty() ? "." : path);
}

std::string FileSystemObject::GetBaseName(std::string_view path) const { return fso::baseName(path); }
std::string FileSystemObject::GetExtensionName(std::string_view path) const { return fso::extensionName(path); }
std::string FileSystemObject::GetFileName(std::string_view path) const { return fso::fileName(path); }
std::string FileSystemObject::GetParentFolderName(std::string_view path) const {
  return fso::parentFolderName(path);
}

// Drive letters exist only in paths written for Windows ("C:\..."); a path of this system has
// none.
std::string FileSystemObject::GetDriveName(std::string_view path) const {
  // Only a letter followed by a colon counts, so "C:\x" gives "C:", while "/home" and "1:" give
  // empty text.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return std::string(path.substr(0, 2));
  return std::string();
}

std::string FileSystemObject::GetTempName() const {
  static const char kChars[] = "0123456789ABCDEF";
  std::random_device rd;
  std::string name = "rad";
  // Each of the five hex digits comes from one std::random_device draw, giving 16^5 = 1048576
  // possible names. The disk is not consulted.
  for (int i = 0; i < 5; ++i) name.push_back(kChars[rd() % 16]);
  return name + ".tmp";
}

bool FileSystemObject::FileExists(std::string_view path) const {
  // An empty path is false without touching the disk.
  if (path.empty()) return false;
  std::error_code ec;
  // The error_code overload turns lookup or permission failures into false instead of throwing. A
  // folder is not a file.
  return fs::is_regular_file(fso::diskPath(path), ec);
}

bool FileSystemObject::FolderExists(std::string_view path) const {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_directory(fso::diskPath(path), ec);
}

// Any existing folder counts as a drive, since paths here carry no drive letter.
bool FileSystemObject::DriveExists(std::string_view path) const { return FolderExists(path); }

Ref<FsoFile> FileSystemObject::GetFile(std::string_view path) const {
  // A missing file raises FileNotFound before any object is made, and the object keeps the
  // absolute path.
  if (!FileExists(path)) throw AutoError(err::FileNotFound);
  return makeRef<FsoFile>(fso::absolute(path));
}

Ref<FsoFolder> FileSystemObject::GetFolder(std::string_view path) const {
  // A missing folder raises PathNotFound, and the folder object keeps the absolute path.
  if (!FolderExists(path)) throw AutoError(err::PathNotFound);
  return makeRef<FsoFolder>(fso::absolute(path));
}

Ref<FsoDrive> FileSystemObject::GetDrive(std::string_view path) const {
  // A missing path raises DeviceUnavailable. Otherwise the drive is the mount that holds the path,
  // found by driveOf.
  if (!FolderExists(path)) throw AutoError(err::DeviceUnavailable);
  return driveOf(std::string(path));
}

Ref<FsoFolder> FileSystemObject::GetSpecialFolder(int32_t which) const {
  switch (which) {
    // 0 maps to "/", 1 to "/usr/bin", and 2 to the system temp folder, with "/tmp" when that
    // lookup fails. Any other value raises InvalidProcedureCall.
    case 0: return makeRef<FsoFolder>("/");
    case 1: return makeRef<FsoFolder>("/usr/bin");
    case 2: {
      std::error_code ec;
      fs::path tmp = fs::temp_directory_path(ec);
      return makeRef<FsoFolder>(ec ? std::string("/tmp") : fso::absolute(tmp.string()));
    }
    default: throw AutoError(err::InvalidProcedureCall);
  }
}

// Files here carry no version resource.
std::string FileSystemObject::GetFileVersion(std::string_view path) const {
  // A missing file still raises FileNotFound, and an existing one gives empty text.
  if (!FileExists(path)) throw AutoError(err::FileNotFound);
  return std::string();
}

Ref<FsoFolder> FileSystemObject::CreateFolder(std::string_view path) {
  // The folder is created first, and the returned object holds its absolute path.
  fso::createFolder(path);
  return makeRef<FsoFolder>(fso::absolute(path));
}

Ref<TextStream> FileSystemObject::CreateTextFile(std::string_view path, bool overwrite, bool unicode) {
  // overwrite arrives as true and unicode as false when the script omits them.
  return fso::createTextFile(path, overwrite, unicode);
}

Ref<TextStream> FileSystemObject::OpenTextFile(std::string_view path, int32_t mode, bool create, int32_t format) {
  // A script that gives only the path gets mode 1, create false and format 0 from the member
  // table.
  return fso::openTextFile(path, mode, create, format);
}

void FileSystemObject::CopyFile(std::string_view s, std::string_view d, bool overwrite) {
  fso::copyFile(s, d, overwrite);
}
void FileSystemObject::CopyFolder(std::string_view s, std::string_view d, bool overwrite) {
  fso::copyFolder(s, d, overwrite);
}
void FileSystemObject::MoveFile(std::string_view s, std::string_view d) { fso::moveFile(s, d); }
void FileSystemObject::MoveFolder(std::string_view s, std::string_view d) { fso::moveFolder(s, d); }
void FileSystemObject::DeleteFile(std::string_view spec, bool force) { fso::deleteFile(spec, force); }
void FileSystemObject::DeleteFolder(std::string_view spec, bool force) { fso::deleteFolder(spec, force); }

}  // namespace vareru::vbs
