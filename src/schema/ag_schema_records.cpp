/*
 * Looks up snapshot records by exact, case-sensitive name, returning the first match or null, in
 * const and mutable pairs.
 */
#include "schema/ag_schema_records.h"

namespace vareru {

const AGSchemaField* AGSchemaTable::field(const std::string& name) const {
  for (const auto& f : TblFields)
    if (f.FldName == name) return &f;
  return nullptr;
}

AGSchemaField* AGSchemaTable::field(const std::string& name) {
  for (auto& f : TblFields)
    if (f.FldName == name) return &f;
  return nullptr;
}

const AGSchemaTable* AGSchemaDB::table(const std::string& name) const {
  for (const auto& t : tables)
    if (t.TblName == name) return &t;
  return nullptr;
}

// The pointer aims into the vector, so adding or removing tables can leave it dangling.
AGSchemaTable* AGSchemaDB::table(const std::string& name) {
  for (auto& t : tables)
    if (t.TblName == name) return &t;
  return nullptr;
}

}  // namespace vareru
