#pragma once
// The DAO schema reader: the tables (table definitions) and views (saved select queries) of an
// Access file, with their fields (DAO types stored as ADO type numbers), primary keys, unique
// indexes, defaults, captions and, for views, the SQL text and the key the view can use.
#include <cstdint>
#include <string>

namespace vareru {

class SchemaTarget;

struct DaoSource {
  std::string path;     // the path as the generated pages will reach the file
  std::string phyPath;  // the file itself
  bool useServerMapPath = false;
  std::string uid, pwd;
  std::string tableName;  // empty: a full load; else the one table or view to read
};

// Reads into `target`; returns 0 on success (also when `phyPath` is empty, which reads
// nothing) and 1 when an error was reported in ProjErr.
int16_t readDaoSchema(SchemaTarget& target, const DaoSource& source);

// ADO attribute bits of a DAO field: 16 fixed length, 4 updatable (not auto-increment),
// 32 accepts null (not required).
int32_t GetAttributesDAO(int32_t daoAttributes, bool required);

}  // namespace vareru
