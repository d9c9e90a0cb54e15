/*
 * Maps a product name to a DBMS kind by exact or case-insensitive substring tests, and turns a
 * quoting style plus that name into the characters put around identifiers. quoteCharsFor checks
 * the named styles first; only for other style text does it fall back to the product's kind, then
 * to the short list of double-quote products. quoteName then doubles each closing quote found
 * inside the name, and quoteIdentifier chains the two with an empty style, so it always takes the
 * automatic path.
 */
#include "data/dbms_kind.h"

#include "core/text.h"

namespace vareru::data {

namespace {

// Both sides are lower-cased before the search, so an empty needle always matches.
bool containsNoCase(std::string_view hay, std::string_view needle) {
  return text::lower(hay).find(text::lower(needle)) != std::string::npos;
}

// Products whose SQL takes the standard double-quoted identifier. Others of kind Other stay
// bare: quoting for a product we know nothing about could break names that work unquoted.
bool acceptsDoubleQuotedNames(std::string_view dbmsName) {
  return containsNoCase(dbmsName, "PostgreSQL") || containsNoCase(dbmsName, "SQLite");
}

}  // namespace

DBMSKind GetDBMSKind(std::string_view name) {
  // The tests run top to bottom and the first match wins, so a name containing both "MySQL" and
  // "ORA" is MySql.
  if (name == "MS Jet" || name == "ACCESS") return DBMSKind::Access;
  if (containsNoCase(name, "Microsoft") && containsNoCase(name, "SQL")) return DBMSKind::SqlServer;
  if (containsNoCase(name, "MySQL") || containsNoCase(name, "MariaDB")) return DBMSKind::MySql;
  if (containsNoCase(name, "ORA")) return DBMSKind::Oracle;
  return DBMSKind::Other;
}

QuoteChars quoteCharsFor(std::string_view style, std::string_view dbmsName) {
  if (style == "Square Bracket") return {"[", "]"};
  if (style == "Double Quote") return {"\"", "\""};
  if (style == "Single Quote") return {"'", "'"};
  if (style == "Backquote") return {"`", "`"};
  if (style == "None") return {};
  switch (GetDBMSKind(dbmsName)) {
    case DBMSKind::Access:
    case DBMSKind::SqlServer: return {"[", "]"};
    case DBMSKind::MySql: return {"`", "`"};
    case DBMSKind::Oracle: return {};
    case DBMSKind::Other: break;
  }
  if (acceptsDoubleQuotedNames(dbmsName)) return {"\"", "\""};
  return {};
}

std::string quoteName(std::string_view name, const QuoteChars& q) {
  std::string out = q.start;
  out.reserve(q.start.size() + name.size() + q.end.size() + 2);
  if (q.end.empty()) {
    out += name;
  } else {
    // The name is scanned by position so that a closing quote of several characters is matched
    // whole; with brackets, a]b becomes [a]]b].
    for (size_t i = 0; i < name.size();) {
      if (name.compare(i, q.end.size(), q.end) == 0) {
        out += q.end;
        out += q.end;
        i += q.end.size();
      } else {
        out += name[i++];
      }
    }
  }
  out += q.end;
  return out;
}

std::string quoteIdentifier(std::string_view dbmsName, std::string_view name) {
  return quoteName(name, quoteCharsFor("", dbmsName));
}

}  // namespace vareru::data
