/*
 * Maps an ODBC SQL type code to the ADO type number reported for a column, using one stateless
 * switch.
 */
#include "data/odbc/odbc_types.h"

#include <sql.h>
#include <sqlext.h>

#include "data/data_types.h"

namespace vareru::data {

int32_t adoTypeFromOdbc(int sqlType, bool isUnsigned) {
  switch (sqlType) {
    case SQL_CHAR: return ado::Char;
    case SQL_VARCHAR: return ado::VarChar;
    case SQL_LONGVARCHAR: return ado::LongVarChar;
    case SQL_WCHAR: return ado::WChar;
    case SQL_WVARCHAR: return ado::VarWChar;
    case SQL_WLONGVARCHAR: return ado::LongVarWChar;
    // DECIMAL and NUMERIC both become the single ADO numeric type, whatever their precision and
    // scale.
    case SQL_DECIMAL: case SQL_NUMERIC: return ado::Numeric;
    // The flag matters only for the four integer widths, where it picks the unsigned counterpart:
    // SQL_SMALLINT with isUnsigned true gives ado::UnsignedSmallInt.
    case SQL_SMALLINT: return isUnsigned ? ado::UnsignedSmallInt : ado::SmallInt;
    case SQL_INTEGER: return isUnsigned ? ado::UnsignedInt : ado::Integer;
    case SQL_REAL: return ado::Single;
    case SQL_FLOAT: case SQL_DOUBLE: return ado::Double;
    case SQL_BIT: return ado::Boolean;
    case SQL_TINYINT: return isUnsigned ? ado::UnsignedTinyInt : ado::TinyInt;
    case SQL_BIGINT: return isUnsigned ? ado::UnsignedBigInt : ado::BigInt;
    case SQL_BINARY: return ado::Binary;
    case SQL_VARBINARY: return ado::VarBinary;
    case SQL_LONGVARBINARY: return ado::LongVarBinary;
    // The ODBC 3 date and time codes and the older ODBC 2 codes map to the same ADO types.
    case SQL_TYPE_DATE: case SQL_DATE: return ado::DBDate;
    case SQL_TYPE_TIME: case SQL_TIME: return ado::DBTime;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return ado::DBTimeStamp;
    case SQL_GUID: return ado::GUID;
    default:
      // Intervals and driver-specific types are read as text.
      return ado::VarWChar;
  }
}

}  // namespace vareru::data
