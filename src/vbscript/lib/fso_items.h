#pragma once
// The objects the file system object hands out: File, Folder, Files, Folders and Drive. Each
// names a path and reads the disk when asked, so a property always tells the present state.
#include <string>
#include <vector>

#include "core/member_table.h"

namespace vareru::vbs {

class FsoFolder;
class FsoDrive;
class TextStream;

// Attribute bits of files and folders.
namespace attr {
constexpr int32_t ReadOnly = 1;
constexpr int32_t Hidden = 2;
constexpr int32_t Directory = 16;
constexpr int32_t Archive = 32;
constexpr int32_t Alias = 1024;
}  // namespace attr

// What File and Folder share: the path, its names, dates and attributes, and the
// operations on either.
class FsoEntry {
 public:
  explicit FsoEntry(std::string path) : path_(std::move(path)) {}
  virtual ~FsoEntry() = default;

  const std::string& Path() const { return path_; }
  std::string Name() const;
  void setName(std::string_view name);
  std::string ShortName() const { return Name(); }
  const std::string& ShortPath() const { return path_; }
  Variant ParentFolder() const;
  Variant DateCreated() const;
  Variant DateLastModified() const;
  Variant DateLastAccessed() const;
  int32_t Attributes() const;
  void setAttributes(int32_t attributes);
  Ref<FsoDrive> Drive() const;

 protected:
  // The error for this kind of entry when it is missing: 53 for files, 76 for folders.
  virtual int32_t missingError() const = 0;
  // Takes the path the entry has after moving it to `destination`.
  void followMove(std::string_view destination);
  std::string path_;
};

class FsoFile : public AutoClass<FsoFile>, public FsoEntry {
 public:
  static const MemberTable& members();
  explicit FsoFile(std::string path) : FsoEntry(std::move(path)) {}

  Variant Size() const;
  std::string Type() const;
  void Copy(std::string_view destination, bool overwrite);
  void Move(std::string_view destination);
  void Delete(bool force);
  Ref<TextStream> OpenAsTextStream(int32_t mode, int32_t format);

 protected:
  int32_t missingError() const override;
};

class FsoFolder : public AutoClass<FsoFolder>, public FsoEntry {
 public:
  static const MemberTable& members();
  explicit FsoFolder(std::string path) : FsoEntry(std::move(path)) {}

  Variant Size() const;
  std::string Type() const { return "File folder"; }
  bool IsRootFolder() const { return path_ == "/"; }
  Variant Files() const;
  Variant SubFolders() const;
  void Copy(std::string_view destination, bool overwrite);
  void Move(std::string_view destination);
  void Delete(bool force);
  Ref<TextStream> CreateTextFile(std::string_view name, bool overwrite, bool unicode);

 protected:
  int32_t missingError() const override;
};

// Files or SubFolders of a folder, as they were when the collection was made, in name order.
class FsoFiles : public AutoClass<FsoFiles> {
 public:
  static const MemberTable& members();
  explicit FsoFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  int32_t Count() const { return static_cast<int32_t>(paths_.size()); }
  Ref<FsoFile> Item(std::string_view name) const;
  Ref<AutoEnumerator> newEnum() override;

 private:
  std::vector<std::string> paths_;
};

class FsoFolders : public AutoClass<FsoFolders> {
 public:
  static const MemberTable& members();
  FsoFolders(std::string parent, std::vector<std::string> paths) : parent_(std::move(parent)), paths_(std::move(paths)) {}
  int32_t Count() const { return static_cast<int32_t>(paths_.size()); }
  Ref<FsoFolder> Item(std::string_view name) const;
  Ref<FsoFolder> Add(std::string_view name);
  Ref<AutoEnumerator> newEnum() override;

 private:
  std::string parent_;
  std::vector<std::string> paths_;
};

// The file system a path lies on. There are no drive letters here: the drive of a path is the
// mounted file system holding it, named by its mount point.
class FsoDrive : public AutoClass<FsoDrive> {
 public:
  static const MemberTable& members();
  explicit FsoDrive(std::string mountPoint) : root_(std::move(mountPoint)) {}
  const std::string& Path() const { return root_; }
  std::string DriveLetter() const { return std::string(); }
  int32_t DriveType() const { return 2; }  // fixed
  bool IsReady() const;
  Variant AvailableSpace() const;
  Variant FreeSpace() const;
  Variant TotalSize() const;
  std::string FileSystem() const;
  std::string VolumeName() const { return std::string(); }
  int32_t SerialNumber() const;
  std::string ShareName() const { return std::string(); }
  Ref<FsoFolder> RootFolder() const;

 private:
  std::string root_;
};

// The drive holding a path.
Ref<FsoDrive> driveOf(const std::string& path);

// A size or count as the file system object returns it: a Long when it fits, else a Double.
Variant sizeValue(uintmax_t n);

}  // namespace vareru::vbs
