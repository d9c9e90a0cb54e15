#pragma once
// How a column's declared SQLite type reads as an ADO type. SQLite keeps any value in any
// column; the declared type is what the schema's author meant, so it decides.
#include <cstdint>
#include <string_view>

namespace vareru::data {

struct DeclaredType {
  int32_t adoType;
  int32_t size;       // characters for texts with a length, 0 otherwise
  int32_t precision;  // NUMERIC(p,s)
  int32_t scale;
};

// INTEGER/INT → adInteger, BIGINT → adBigInt, SMALLINT → adSmallInt, TINYINT → adUnsignedTinyInt,
// BOOLEAN/BIT → adBoolean, VARCHAR(n)/NVARCHAR(n)/TEXT → adVarWChar, CHAR(n)/NCHAR(n) → adWChar,
// CLOB → adLongVarWChar, REAL/DOUBLE/FLOAT → adDouble, NUMERIC/DECIMAL(p,s) → adNumeric,
// MONEY → adCurrency, DATETIME/TIMESTAMP → adDBTimeStamp, DATE → adDBDate, TIME → adDBTime,
// BLOB → adLongVarBinary, GUID/UUID → adGUID; anything else by SQLite's affinity rules.
DeclaredType sqliteDeclaredType(std::string_view declared);

}  // namespace vareru::data
