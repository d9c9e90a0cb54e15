#pragma once
// Scripting.FileSystemObject: files, folders, drives and text files for scripts, over the
// disk of this machine. Paths take "\" and "/" alike; paths it returns are absolute and use
// "/".
#include "core/member_table.h"

namespace vareru::vbs {

class FsoDrive;
class FsoFile;
class FsoFolder;
class TextStream;

class FileSystemObject : public AutoClass<FileSystemObject> {
 public:
  static const MemberTable& members();

  // Names of paths; none of these touches the disk.
  std::string BuildPath(std::string_view path, std::string_view name) const;
  std::string GetAbsolutePathName(std::string_view path) const;
  std::string GetBaseName(std::string_view path) const;
  std::string GetExtensionName(std::string_view path) const;
  std::string GetFileName(std::string_view path) const;
  std::string GetParentFolderName(std::string_view path) const;
  std::string GetDriveName(std::string_view path) const;
  // A name for a temporary file, "radXXXXX.tmp".
  std::string GetTempName() const;

  bool FileExists(std::string_view path) const;
  bool FolderExists(std::string_view path) const;
  bool DriveExists(std::string_view path) const;
  Ref<FsoFile> GetFile(std::string_view path) const;
  Ref<FsoFolder> GetFolder(std::string_view path) const;
  Ref<FsoDrive> GetDrive(std::string_view path) const;
  // 0 WindowsFolder, 1 SystemFolder, 2 TemporaryFolder, mapped onto this system's folders.
  Ref<FsoFolder> GetSpecialFolder(int32_t which) const;
  std::string GetFileVersion(std::string_view path) const;

  Ref<FsoFolder> CreateFolder(std::string_view path);
  Ref<TextStream> CreateTextFile(std::string_view path, bool overwrite, bool unicode);
  Ref<TextStream> OpenTextFile(std::string_view path, int32_t mode, bool create, int32_t format);
  void CopyFile(std::string_view source, std::string_view destination, bool overwrite);
  void CopyFolder(std::string_view source, std::string_view destination, bool overwrite);
  void MoveFile(std::string_view source, std::string_view destination);
  void MoveFolder(std::string_view source, std::string_view destination);
  void DeleteFile(std::string_view spec, bool force);
  void DeleteFolder(std::string_view spec, bool force);
};

}  // namespace vareru::vbs
