/*
 * Lookup helpers for ADO type codes: a readable name for each code, the ADO code that matches a
 * DAO field type, whether a type is fixed-width and its byte size, and whether it is a long type.
 * Each function maps one code independently; none keeps state.
 */
#include "data/data_types.h"

#include <array>
#include <string>
#include <utility>

namespace vareru::data {

std::string_view adoTypeName(int32_t type) {
  // A linear search over 33 pairs; any code not listed gives "adUnknown".
  static constexpr std::array<std::pair<int32_t, std::string_view>, 33> kNames{{
      {0, "adEmpty"}, {2, "adSmallInt"}, {3, "adInteger"}, {4, "adSingle"}, {5, "adDouble"},
      {6, "adCurrency"}, {7, "adDate"}, {8, "adBSTR"}, {10, "adError"}, {11, "adBoolean"},
      {12, "adVariant"}, {14, "adDecimal"}, {16, "adTinyInt"}, {17, "adUnsignedTinyInt"},
      {18, "adUnsignedSmallInt"}, {19, "adUnsignedInt"}, {20, "adBigInt"},
      {21, "adUnsignedBigInt"}, {72, "adGUID"}, {128, "adBinary"}, {129, "adChar"},
      {130, "adWChar"}, {131, "adNumeric"}, {133, "adDBDate"}, {134, "adDBTime"},
      {135, "adDBTimeStamp"}, {139, "adVarNumeric"}, {200, "adVarChar"},
      {201, "adLongVarChar"}, {202, "adVarWChar"}, {203, "adLongVarWChar"},
      {204, "adVarBinary"}, {205, "adLongVarBinary"},
  }};
  for (const auto& [n, name] : kNames)
    if (n == type) return name;
  return "adUnknown";
}

// Several DAO types share an ADO code: Decimal and Numeric give Numeric, and Date, Time and
// TimeStamp give DBTimeStamp. An unlisted DAO type gives -1.
int32_t adoTypeFromDao(int32_t daoType) {
  switch (daoType) {
    case dao::Boolean: return ado::Boolean;
    case dao::Byte: return ado::UnsignedTinyInt;
    case dao::Integer: return ado::SmallInt;
    case dao::Long: return ado::Integer;
    case dao::Currency: return ado::Currency;
    case dao::Single: return ado::Single;
    case dao::Double: return ado::Double;
    case dao::Date: return ado::DBTimeStamp;
    case dao::Binary: return ado::Binary;
    case dao::Text: return ado::VarWChar;
    case dao::LongBinary: return ado::LongVarBinary;
    case dao::Memo: return ado::LongVarWChar;
    case dao::GUID: return ado::GUID;
    case dao::BigInt: return ado::BigInt;
    case dao::VarBinary: return ado::VarBinary;
    case dao::Char: return ado::Char;
    case dao::Numeric: return ado::Numeric;
    case dao::Decimal: return ado::Numeric;
    case dao::Float: return ado::Double;
    case dao::Time: return ado::DBTimeStamp;
    case dao::TimeStamp: return ado::DBTimeStamp;
    default: return -1;
  }
}

bool adoTypeIsFixed(int32_t type) {
  switch (type) {
    case ado::SmallInt: case ado::Integer: case ado::Single: case ado::Double:
    case ado::Currency: case ado::Date: case ado::Boolean: case ado::Decimal:
    case ado::TinyInt: case ado::UnsignedTinyInt: case ado::UnsignedSmallInt:
    case ado::UnsignedInt: case ado::BigInt: case ado::UnsignedBigInt: case ado::GUID:
    // Binary, Char and WChar count as fixed here, though adoFixedSize returns 0 for them.
    case ado::Binary: case ado::Char: case ado::WChar: case ado::Numeric: case ado::DBDate:
    case ado::DBTime: case ado::DBTimeStamp:
      return true;
    default:
      return false;
  }
}

// Byte width of a fixed type: for example Boolean is 2, GUID and Decimal are 16, and Numeric is
// 19. Variable-length and unlisted types give 0.
int32_t adoFixedSize(int32_t type) {
  switch (type) {
    case ado::UnsignedTinyInt: case ado::TinyInt: return 1;
    case ado::SmallInt: case ado::UnsignedSmallInt: case ado::Boolean: return 2;
    case ado::Integer: case ado::UnsignedInt: case ado::Single: return 4;
    case ado::BigInt: case ado::UnsignedBigInt: case ado::Double: case ado::Currency: case ado::Date:
    case ado::DBTimeStamp: case ado::DBDate: case ado::DBTime: return 8;
    case ado::GUID: case ado::Decimal: return 16;
    case ado::Numeric: return 19;
    default: return 0;
  }
}

bool adoTypeIsLong(int32_t type) {
  // Only these three codes count as long.
  return type == ado::LongVarChar || type == ado::LongVarWChar || type == ado::LongVarBinary;
}

}  // namespace vareru::data
