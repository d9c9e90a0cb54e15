#pragma once
// DIZSchema: a snapshot of a database's schema, read the way LoadDB reads it but into plain
// records (AGSchemaDB, AGSchemaTable, AGSchemaField) instead of the project model. The check
// and the synchronisation compare a project with a fresh snapshot; scripts may create one to
// look at a database without attaching it.
#include <string>
#include <unordered_map>

#include "core/member_table.h"
#include "model/project_operations.h"
#include "schema/ag_schema_records.h"

namespace vareru {

// One table record as scripts see it: its settings and Fld(i), a field record.
class SchemaTableRecord : public AutoClass<SchemaTableRecord> {
 public:
  static const MemberTable& members();
  explicit SchemaTableRecord(AGSchemaTable t) : t_(std::move(t)) {}
  const AGSchemaTable& record() const { return t_; }

 private:
  AGSchemaTable t_;
};

class SchemaFieldRecord : public AutoClass<SchemaFieldRecord> {
 public:
  static const MemberTable& members();
  explicit SchemaFieldRecord(AGSchemaField f) : f_(std::move(f)) {}
  const AGSchemaField& record() const { return f_; }

 private:
  AGSchemaField f_;
};

class DIZSchema : public AutoClass<DIZSchema> {
 public:
  static const MemberTable& members();

  int16_t tblcnt() const { return db_.DBTblCnt(); }
  // A copy of table record i (from 1); a position out of range raises Subscript out of range.
  Ref<SchemaTableRecord> Tbl(int16_t i) const;

  // Reads a database into the snapshot; the outcome is ProjErr (empty on success). A snapshot
  // is read once: a second call gives "database already loaded!".
  void LoadDB(const DatabaseSource& source);
  void LoadDBArgs(const Variant& sDBName, const Variant& sDBType, const Variant& sPath, const Variant& sPhyPath,
                  const Variant& bDBUseServerMapPath, const Variant& sUID, const Variant& sPwd,
                  const Variant& sConnStr, const Variant& sSchema);
  // Reads one custom view (its SQL) into table record 1: 0 on success, 1 when not read, 3 when
  // the connection failed; the reason is in ProjErr.
  int16_t LoadADOCustomView(const std::string& connStr, const std::string& tableName, const std::string& sql);

  // C++ side.
  const AGSchemaDB& database() const { return db_; }
  AGSchemaDB& database() { return db_; }
  bool loaded() const { return loaded_; }
  const AGSchemaTable& table(int16_t i) const;
  // The first table record of exactly that name, or null; in constant time.
  const AGSchemaTable* findTable(const std::string& name) const;
  AGSchemaTable* findTable(const std::string& name);
  // Appends a table record (numbered in reading order) and indexes its name.
  AGSchemaTable& addTable(const std::string& name, const std::string& type);

 private:
  AGSchemaDB db_;
  bool loaded_ = false;
  std::unordered_map<std::string, size_t> byName_;  // the first record of each name
};

}  // namespace vareru
