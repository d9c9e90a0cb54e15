#pragma once
// The database product behind a connection, as far as SQL text depends on it: the DBMS kind
// derived from the product's name ("DBMS Name" of the connection, DBDBMSName of a database),
// and how table, schema and field names are quoted in SQL sent to it. The model's database
// context, the schema readers, `inspect` and the SQL parsers all take these rules from here, so
// a name is quoted the same way wherever it is written.
#include <cstdint>
#include <string>
#include <string_view>

namespace vareru::data {

// The DBMS kinds; the numbers are what scripts and the SQL column-source parser are handed.
enum class DBMSKind : int16_t {
  Access = 1,     // "MS Jet" or "ACCESS", exactly
  SqlServer = 2,  // contains "Microsoft" and "SQL"
  MySql = 3,      // contains "MySQL", or "MariaDB" (its fork, same dialect)
  Oracle = 4,     // contains "ORA"
  Other = 5,      // anything else, the empty name included
};

DBMSKind GetDBMSKind(std::string_view dbmsName);

// The characters put before and after a name in SQL text.
struct QuoteChars {
  std::string start, end;
};

// The quote characters of a quoting style: "Square Bracket", "Double Quote", "Single Quote",
// "Backquote", "None", and any other text meaning automatic. Automatic quoting follows the
// product: brackets for Access and SQL Server, backquotes for MySQL and MariaDB, the standard
// double quote for the products known to accept it (PostgreSQL, SQLite), and bare names for a
// product nothing is known about (Oracle included: a quoted name there stops matching the
// upper-case name an unquoted one folds to).
QuoteChars quoteCharsFor(std::string_view quoteStyle, std::string_view dbmsName);

// `name` between the quote characters. A closing quote character inside the name is doubled,
// the escape every one of these dialects reads, so a name holding a quote cannot end the quoted
// name early and become SQL text. With no quote characters the name is returned as it is.
std::string quoteName(std::string_view name, const QuoteChars& quotes);

// A name quoted the automatic way for a product (the schema readers' default).
std::string quoteIdentifier(std::string_view dbmsName, std::string_view name);

}  // namespace vareru::data
