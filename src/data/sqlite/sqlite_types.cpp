/*
 * Maps a column's declared SQLite type text to an ADO type with size, precision and scale. The
 * text is trimmed and upper-cased, and its base name (the part before any parenthesis) is matched
 * against fixed lists of known names. Only when no list matches does it fall back to substring
 * tests in SQLite's affinity order, ending in Numeric(18,0).
 */
#include "data/sqlite/sqlite_types.h"

#include <cstdlib>
#include <string>

#include "core/text.h"
#include "data/data_types.h"

namespace vareru::data {

namespace {

// The numbers in "(a, b)" after the type name; 0 when absent.
void readArguments(std::string_view s, int32_t& a, int32_t& b) {
  // Both numbers start at 0, so a missing or unreadable argument leaves 0. A value that is 0,
  // negative or too large for int32_t also reads as 0.
  a = b = 0;
  size_t open = s.find('(');
  if (open == std::string_view::npos) return;
  std::string args(s.substr(open + 1));
  char* end = nullptr;
  long x = std::strtol(args.c_str(), &end, 10);
  // No digits after the parenthesis, as in "VARCHAR(MAX)", leaves both at 0.
  if (end == args.c_str()) return;
  a = x > 0 && x < 0x7fffffff ? static_cast<int32_t>(x) : 0;
  while (*end == ' ') ++end;
  // Spaces before the comma are skipped above, and strtol skips those after it, so "(10 , 2)"
  // reads like "(10,2)".
  if (*end == ',') {
    long y = std::strtol(end + 1, nullptr, 10);
    b = y > 0 && y < 0x7fffffff ? static_cast<int32_t>(y) : 0;
  }
}

}  // namespace

DeclaredType sqliteDeclaredType(std::string_view declared) {
  std::string t = text::upper(text::trimSpaces(declared));
  // Without a parenthesis, find returns npos and substr takes the whole text. Trailing spaces are
  // then dropped, so "VARCHAR (20)" matches "VARCHAR".
  std::string base = t.substr(0, t.find('('));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  int32_t a = 0, b = 0;
  readArguments(t, a, b);
  auto is = [&](std::initializer_list<std::string_view> names) {
    for (auto n : names)
      if (base == n) return true;
    return false;
  };
  // An empty or blank declaration has no affinity to read and becomes variable text of no stated
  // length.
  if (t.empty()) return {ado::VarWChar, 0, 0, 0};
  if (is({"INTEGER", "INT", "MEDIUMINT", "INT4", "INTEGER UNSIGNED"})) return {ado::Integer, 0, 10, 0};
  if (is({"BIGINT", "INT8", "UNSIGNED BIG INT"})) return {ado::BigInt, 0, 19, 0};
  if (is({"SMALLINT", "INT2"})) return {ado::SmallInt, 0, 5, 0};
  if (is({"TINYINT"})) return {ado::UnsignedTinyInt, 0, 3, 0};
  if (is({"BOOLEAN", "BOOL", "BIT", "YESNO", "LOGICAL"})) return {ado::Boolean, 0, 0, 0};
  if (is({"VARCHAR", "NVARCHAR", "VARYING CHARACTER", "NATIONAL VARYING CHARACTER", "CHARACTER VARYING",
          "VARCHAR2", "NVARCHAR2", "STRING"}))
    return {ado::VarWChar, a, 0, 0};
  if (is({"TEXT", "NTEXT"})) return {ado::VarWChar, a, 0, 0};
  // A stated length picks WChar; "CHAR" with no length becomes VarWChar of size 0.
  if (is({"CHAR", "NCHAR", "CHARACTER", "NATIVE CHARACTER"})) return {a ? ado::WChar : ado::VarWChar, a, 0, 0};
  if (is({"CLOB", "MEMO", "LONGTEXT", "MEDIUMTEXT", "LONGVARCHAR"})) return {ado::LongVarWChar, 0, 0, 0};
  if (is({"REAL", "DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT8"})) return {ado::Double, 0, 15, 0};
  if (is({"FLOAT4", "SINGLE"})) return {ado::Single, 0, 7, 0};
  // Precision defaults to 18 when none is given; "DECIMAL(10,2)" gives Numeric with precision 10
  // and scale 2.
  if (is({"NUMERIC", "DECIMAL", "NUMBER"})) return {ado::Numeric, 0, a ? a : 18, b};
  if (is({"MONEY", "CURRENCY", "SMALLMONEY"})) return {ado::Currency, 0, 19, 4};
  if (is({"DATETIME", "TIMESTAMP", "DATETIME2", "SMALLDATETIME"})) return {ado::DBTimeStamp, 0, 0, 0};
  if (is({"DATE"})) return {ado::DBDate, 0, 0, 0};
  if (is({"TIME"})) return {ado::DBTime, 0, 0, 0};
  if (is({"BLOB", "BINARY", "VARBINARY", "IMAGE", "LONGBLOB", "BYTEA"})) return {ado::LongVarBinary, 0, 0, 0};
  if (is({"GUID", "UUID", "UNIQUEIDENTIFIER"})) return {ado::GUID, 0, 0, 0};
  // SQLite's own affinity rules, in its order.
  if (t.find("INT") != std::string::npos) return {ado::Integer, 0, 10, 0};
  if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos ||
      t.find("TEXT") != std::string::npos)
    return {ado::VarWChar, a, 0, 0};
  if (t.find("BLOB") != std::string::npos) return {ado::LongVarBinary, 0, 0, 0};
  if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos ||
      t.find("DOUB") != std::string::npos)
    return {ado::Double, 0, 15, 0};
  // Text that matches no rule, such as "DECIMALS", lands here.
  return {ado::Numeric, 0, 18, 0};
}

}  // namespace vareru::data
