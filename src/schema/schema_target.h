#pragma once
// What the schema readers read, and where they put it. The readers (ado_schema_reader,
// dao_schema_reader) walk a database the same way whatever they fill; a SchemaTarget receives
// the results: the project model (LoadDB, LoadTable) or a detached snapshot (DIZSchema, for
// the check and the synchronisation). The facts of one table are gathered first and then
// handed over whole, so each target applies them in its own order of settings.
#include <optional>
#include <string>
#include <vector>

#include "core/auto_object.h"

namespace vareru {

// One column of a table or view.
struct ColumnFacts {
  std::string name;
  int32_t type = 0;        // the ADO type number (ADO reader) or the DAO type number (DAO reader)
  int32_t size = 0;        // the defined size
  int32_t attributes = 0;  // ADO field attribute bits
  bool autoIncrement = false;
  // Read from a DAO field only; the ADO reader leaves these as they are.
  Variant defaultValue;
  bool zeroLength = true;
  bool required = false;
  std::string caption;
};

// One table or view, as far as it could be read.
struct TableFacts {
  enum class Reader { Ado, Dao };
  Reader reader = Reader::Ado;
  std::string name;
  std::string type;          // "TABLE" or "VIEW"
  bool listedOnly = false;   // dynamic loading: listed, nothing else read
  bool columnsRead = false;  // the columns could be read (a failed SELECT leaves none)
  std::vector<ColumnFacts> columns;  // in the order the source gives them, repeats included
  // The primary key to store (TblKey, already sorted) and the columns it marks; nothing when
  // the key was not read.
  std::optional<std::string> key;
  std::vector<std::string> keyColumns;
  std::vector<std::string> requiredColumns;  // not nullable, by the catalog
  std::vector<std::string> uniqueColumns;    // alone in a unique index
};

// The view key rule's outcome for a saved Access query.
struct ViewKey {
  bool updatable = false;
  std::optional<std::string> key;  // sorted; nothing when the view has none
  bool fromJoin = false;           // the key was found through a join (TblView)
};

class SchemaTarget {
 public:
  virtual ~SchemaTarget() = default;

  // Database settings of a full load, in the order the reader writes them.
  virtual void setDatabaseSetting(const char* name, const Variant& value) = 0;
  virtual std::string databaseSetting(const char* name) const = 0;

  // A full load lists a table or view it found; false when it could not be added (a table of
  // that name is listed already).
  virtual bool listTable(const std::string& name, const std::string& type) = 0;
  // Whether a table of exactly that name is there to receive its facts.
  virtual bool hasTable(const std::string& name) const = 0;
  // Whether a table's columns are read now: dynamic loading lists tables only in a full load.
  virtual bool readsColumns(bool fullLoad) const = 0;
  // The facts of one table (of a name hasTable accepted).
  virtual void applyTable(const TableFacts& facts) = 0;

  // Access views: the saved query's SQL, from which the target works out the view's key
  // (findViewKey) against its own tables.
  virtual void applyViewSql(const std::string& name, const std::string& sql) = 0;
};

}  // namespace vareru
