#pragma once
// The schema readers writing into the project model: LoadADODB and LoadDAODB of a database,
// the table readers (Load_ADO, LoadTbl_DAO, LoadView_DAO) and the field readers (LoadFld_ADO,
// LoadFld_DAO), which give each new table and field its generation defaults.
#include <cstdint>

#include "schema/ado_schema_reader.h"
#include "schema/dao_schema_reader.h"

namespace vareru {

class DIZDatabase;
class DIZField;
struct ColumnFacts;

int16_t LoadADODB(DIZDatabase& db, const AdoSource& source);
int16_t LoadDAODB(DIZDatabase& db, const DaoSource& source);

// One field from its column: schema facts, then the field defaults.
void LoadFld_ADO(DIZField& field, const ColumnFacts& column);
void LoadFld_DAO(DIZField& field, const ColumnFacts& column);

// The text a table keeps in TblError when its source repeats a column name.
std::string duplicateColumnMessage(const std::string& column);

}  // namespace vareru
