#pragma once
// An Access database file opened read-only through libmdb (mdbtools). Everything libmdb
// hands out is copied into plain structures here, so no libmdb object outlives the call that
// produced it and a damaged file fails with an error rather than leaving half-read state.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/auto_object.h"
#include "core/text.h"

namespace vareru::data::mdb {

// Column types as the file stores them (libmdb's MDB_* numbers, which are DAO's for the
// common types).
enum ColumnType : int {
  kBool = 1, kByte = 2, kInt = 3, kLong = 4, kMoney = 5, kFloat = 6, kDouble = 7, kDateTime = 8,
  kBinary = 9, kText = 10, kOle = 11, kMemo = 12, kRepId = 15, kNumeric = 16, kComplex = 18,
};

using PropertyMap = std::map<std::string, std::string, text::ILess>;

struct Column {
  std::string name;
  int type = kText;
  int size = 0;  // bytes as stored (texts: bytes, two per character from Jet 4 on)
  int length = 0;  // characters for texts, else the same as size
  int precision = 0, scale = 0;
  bool fixed = false;
  bool autoNumber = false;  // counter (long) or generated GUID
  PropertyMap properties;   // Caption, DefaultValue, Required, AllowZeroLength, Description, ...
};

struct Index {
  std::string name;
  bool primary = false;
  bool unique = false;
  bool required = false;
  bool ignoreNulls = false;
  std::vector<std::string> columns;
  std::vector<bool> descending;  // per column
};

struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<Index> indexes;
  PropertyMap properties;
};

// An entry of the system catalog (MSysObjects).
struct Object {
  int32_t id = 0;
  std::string name;
  int type = 0;        // 1 table, 5 query, 6 linked table, 4 linked ODBC table, ...
  int32_t flags = 0;   // 0x80000000 / 0x2 system, 0x8 hidden
};

class File {
 public:
  // Opens a file; raises ProviderError (with libmdb's complaint folded into the text) when the
  // file is missing, unreadable, damaged or not an Access database. The file is checked in a
  // process of its own first (access_file_check.h).
  static std::shared_ptr<File> open(const std::string& path);
  // The same without the check: only for the checker itself, which is that other process.
  static std::shared_ptr<File> openUnchecked(const std::string& path);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const std::string& path() const { return path_; }
  // 0 Jet 3 (Access 97), 1 Jet 4 (2000-2003), 2 and up ACE (2007 and later).
  int jetVersion() const;
  // "3.0", "4.0", "12.0", ...
  std::string versionText() const;
  // The version of mdbtools doing the reading.
  static std::string libraryVersion();

  const std::vector<Object>& objects() const { return objects_; }
  const Object* object(const std::string& name) const;
  // The definition of a table (read once, then kept).
  const Table& table(const std::string& name);
  // Every row of a table, values typed by column (Null for empty). With `only`, just those
  // columns are read; the others stay Null (the catalog tables hold large binary columns
  // that nothing here needs).
  std::vector<std::vector<Variant>> rows(const std::string& name, const std::vector<std::string>* only = nullptr);

 private:
  File() = default;
  struct Handle;
  std::unique_ptr<Handle> handle_;
  std::string path_;
  std::vector<Object> objects_;
  std::map<std::string, Table> tables_;
};

}  // namespace vareru::data::mdb
