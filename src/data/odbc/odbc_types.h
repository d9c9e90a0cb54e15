#pragma once
// The standard correspondence between ODBC SQL types and ADO types, as an ODBC data source
// reached through ADO shows its columns.
#include <cstdint>

namespace vareru::data {

// The ADO type of an ODBC SQL type (SQL_INTEGER → adInteger, SQL_WVARCHAR → adVarWChar,
// SQL_TYPE_TIMESTAMP → adDBTimeStamp, ...); `isUnsigned` picks the unsigned integer types.
int32_t adoTypeFromOdbc(int sqlType, bool isUnsigned);

}  // namespace vareru::data
