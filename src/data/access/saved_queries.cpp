/*
 * Rebuilds the SQL text of saved queries from the rows of the MSysQueries table. readSavedQueries
 * reads six columns of that table, groups the rows by ObjectId and pairs each group with a catalog
 * object of type 5, then hands the group to rebuildQuerySql. rebuildQuerySql makes two passes over
 * the rows: the first takes the query type, parameters, flags and remote database, and the second
 * sorts columns and criteria into clause lists, which depends on the type. fromClause folds the
 * table and join rows into the FROM list. Clauses are separated by CRLF and the text ends with
 * ';'.
 */
#include "data/access/saved_queries.h"

#include <algorithm>
#include <map>

#include "core/variant_convert.h"
#include "data/provider.h"

namespace vareru::data {

namespace {

// The Attribute column of a row; it decides which clause the row feeds.
enum Attribute { kType = 1, kParameter = 2, kFlags = 3, kRemoteDb = 4, kTable = 5, kColumn = 6, kJoin = 7,
                 kWhere = 8, kGroupBy = 9, kHaving = 10, kOrderBy = 11 };
// Bits OR'd together in the Flag of the kFlags row and tested with '&'.
enum Flag { kSelectStar = 1, kDistinct = 2, kOwnerAccess = 4, kDistinctRow = 8, kTop = 16, kPercent = 32 };

// A name as Access writes it: bare when it is a plain identifier, else in brackets.
std::string quoteName(const std::string& n) {
  // An empty name or one starting with a digit is never plain. "Orders" stays bare, while "Order
  // Details" and "9a" come back as "[Order Details]" and "[9a]".
  bool plain = !n.empty() && !std::isdigit(static_cast<unsigned char>(n[0]));
  for (unsigned char c : n)
    if (!(std::isalnum(c) || c == '_')) plain = false;
  return plain ? n : "[" + n + "]";
}

// Maps the Flag of a kParameter row to its type word in the PARAMETERS clause; 13, 14, 0 and any
// other unlisted code give "Value".
std::string parameterType(int daoType) {
  switch (daoType) {
    case 1: return "Bit";
    case 2: return "Byte";
    case 3: return "Short";
    case 4: return "Long";
    case 5: return "Currency";
    case 6: return "IEEESingle";
    case 7: return "IEEEDouble";
    case 8: return "DateTime";
    case 9: return "Binary";
    case 10: return "Text ( 255 )";
    case 11: return "LongBinary";
    case 12: return "Memo";
    case 15: return "Guid";
    default: return "Value";
  }
}

// The separator goes before an item only once out is non-empty, so {"a","b"} with ", " gives "a,
// b".
std::string joinList(const std::vector<std::string>& items, const char* sep) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : sep) + i;
  return out;
}

// The FROM clause: tables, then joins folded into them in order.
std::string fromClause(const std::vector<QueryRow>& rows) {
  // One FROM entry. names holds every table name or alias it covers, so a later join can still
  // find a table after it has been merged; joined marks a join result, which wrap() brackets when
  // it is nested.
  struct Item {
    std::string sql;
    std::vector<std::string> names;
    bool joined = false;
  };
  std::vector<Item> items;
  for (const auto& r : rows) {
    if (r.attribute != kTable) continue;
    Item i;
    // A table row with an Expression is a subquery and is bracketed; otherwise Name1 is the table
    // and Name2 its alias.
    if (!r.expression.empty()) {
      i.sql = "(" + r.expression + ")";
    } else {
      i.sql = quoteName(r.name1);
    }
    if (!r.name2.empty()) i.sql += " AS " + quoteName(r.name2);
    // Joins name their sides by alias when there is one, so the alias is the lookup key.
    i.names.push_back(r.name2.empty() ? r.name1 : r.name2);
    items.push_back(std::move(i));
  }
  // Index of the first item covering name, compared without case; -1 when none does.
  auto find = [&](const std::string& name) -> int {
    for (size_t k = 0; k < items.size(); ++k)
      for (const auto& n : items[k].names)
        if (text::iequals(n, name)) return static_cast<int>(k);
    return -1;
  };
  for (const auto& r : rows) {
    if (r.attribute != kJoin) continue;
    int li = find(r.name1), ri = find(r.name2);
    // A join naming a side that no item covers is dropped.
    if (li < 0 || ri < 0) continue;
    // Flag 2 gives LEFT, 3 gives RIGHT, and any other value gives INNER.
    const char* type = r.flag == 2 ? "LEFT" : r.flag == 3 ? "RIGHT" : "INNER";
    // Both sides already sit in one merged item, so the condition is added to that item's ON text:
    // "ON c1" becomes "ON c1 AND c2".
    if (li == ri) {
      items[static_cast<size_t>(li)].sql += " AND " + r.expression;
      continue;
    }
    // A side that is already a join is bracketed, giving "(A INNER JOIN B ON x) LEFT JOIN C ON y".
    auto wrap = [](const Item& i) { return i.joined ? "(" + i.sql + ")" : i.sql; };
    Item merged;
    merged.sql = wrap(items[static_cast<size_t>(li)]) + " " + type + " JOIN " + wrap(items[static_cast<size_t>(ri)]) +
                 " ON " + r.expression;
    merged.joined = true;
    merged.names = items[static_cast<size_t>(li)].names;
    for (const auto& n : items[static_cast<size_t>(ri)].names) merged.names.push_back(n);
    // The merge takes the lower slot and erases the higher, so erasing never shifts keep. With A,
    // B, C at 0, 1, 2, joining A to C puts "A INNER JOIN C ON ..." in slot 0 and leaves B at 1.
    size_t keep = static_cast<size_t>(std::min(li, ri)), drop = static_cast<size_t>(std::max(li, ri));
    items[keep] = std::move(merged);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  std::vector<std::string> parts;
  for (auto& i : items) parts.push_back(std::move(i.sql));
  return joinList(parts, ", ");
}

}  // namespace

// type falls back to Select when there is no kType row, and a later kType row overrides an earlier
// one. Parameters are appended to the caller's vector, and the kFlags row's Name1 carries the TOP
// count.
std::string rebuildQuerySql(const std::vector<QueryRow>& rows, int& type, std::vector<SavedQuery::Parameter>& params) {
  type = SavedQuery::Select;
  int flags = 0;
  std::string top, remote;
  std::vector<std::string> columns, where, groupBy, having, orderBy;
  std::string transformValue, pivot;
  for (const auto& r : rows) {
    switch (r.attribute) {
      case kType: type = r.flag; break;
      case kParameter: params.push_back({r.name1, r.flag}); break;
      case kFlags:
        flags = r.flag;
        top = r.name1;
        break;
      case kRemoteDb: remote = r.name1; break;
      default: break;
    }
  }
  // The second pass needs the final type. For a crosstab, a Column row with Flag 0 becomes the
  // TRANSFORM value and one with Flag 1 the PIVOT expression, and a GroupBy row with Flag 1 is
  // left out.
  const bool crosstab = type == SavedQuery::Crosstab;
  for (const auto& r : rows) {
    std::string alias = r.name1.empty() ? "" : " AS " + quoteName(r.name1);
    switch (r.attribute) {
      case kColumn:
        if (crosstab && r.flag == 0) transformValue = r.expression + alias;
        else if (crosstab && r.flag == 1) pivot = r.expression;
        else columns.push_back(r.expression + alias);
        break;
      case kWhere: where.push_back(r.expression); break;
      case kGroupBy:
        if (!(crosstab && r.flag == 1)) groupBy.push_back(r.expression);
        break;
      case kHaving: having.push_back(r.expression); break;
      // A Name1 of "D" in any case makes the order descending.
      case kOrderBy: orderBy.push_back(r.expression + (text::iequals(r.name1, "D") ? " DESC" : "")); break;
      default: break;
    }
  }
  const char* nl = "\r\n";
  std::string sql;
  if (!params.empty()) {
    std::vector<std::string> decl;
    // Names are always bracketed: {"Start", 8} gives "[Start] DateTime".
    for (const auto& p : params) decl.push_back("[" + p.name + "] " + parameterType(p.daoType));
    sql += "PARAMETERS " + joinList(decl, ", ") + ";" + nl;
  }
  // In a union, each table row with an Expression is one SELECT. Trailing CR, LF, spaces and ';'
  // are stripped so that no ';' is left between the parts. kDistinct chooses UNION over UNION ALL.
  if (type == SavedQuery::Union) {
    std::vector<std::string> parts;
    for (const auto& r : rows)
      if (r.attribute == kTable && !r.expression.empty()) {
        std::string part = r.expression;
        while (!part.empty() && (part.back() == '\n' || part.back() == '\r' || part.back() == ' ' || part.back() == ';'))
          part.pop_back();
        parts.push_back(part);
      }
    sql += joinList(parts, (flags & kDistinct) ? "\r\nUNION " : "\r\nUNION ALL ");
  } else {
    if (crosstab) sql += "TRANSFORM " + transformValue + nl;
    sql += "SELECT ";
    if (flags & kDistinct) sql += "DISTINCT ";
    if (flags & kDistinctRow) sql += "DISTINCTROW ";
    // TOP needs both the bit and a count: kTop|kPercent with "10" gives "SELECT TOP 10 PERCENT ".
    if ((flags & kTop) && !top.empty()) sql += "TOP " + top + ((flags & kPercent) ? " PERCENT " : " ");
    // "*" goes ahead of any listed columns.
    if (flags & kSelectStar) columns.insert(columns.begin(), "*");
    sql += joinList(columns, ", ");
    std::string from = fromClause(rows);
    if (!from.empty()) sql += nl + std::string("FROM ") + from;
    if (!remote.empty()) sql += " IN '" + remote + "'";
    if (!where.empty()) sql += nl + std::string("WHERE ") + joinList(where, " AND ");
    if (!groupBy.empty()) sql += nl + std::string("GROUP BY ") + joinList(groupBy, ", ");
    if (!having.empty()) sql += nl + std::string("HAVING ") + joinList(having, " AND ");
  }
  // ORDER BY and PIVOT follow both branches; WITH OWNERACCESS OPTION is written only for Select.
  if (!orderBy.empty()) sql += nl + std::string("ORDER BY ") + joinList(orderBy, ", ");
  if (crosstab && !pivot.empty()) sql += nl + std::string("PIVOT ") + pivot;
  if (type == SavedQuery::Select && (flags & kOwnerAccess)) sql += nl + std::string("WITH OWNERACCESS OPTION");
  sql += ";";
  return sql;
}

// An empty result comes from a file without MSysQueries, a table lacking any of the six columns,
// or a ProviderError while reading.
std::vector<SavedQuery> readSavedQueries(mdb::File& file) {
  std::vector<SavedQuery> out;
  if (!file.object("MSysQueries")) return out;
  std::vector<std::vector<Variant>> rows;
  int cId = -1, cAttr = -1, cName1 = -1, cName2 = -1, cExpr = -1, cFlag = -1;
  try {
    const mdb::Table& def = file.table("MSysQueries");
    for (size_t i = 0; i < def.columns.size(); ++i) {
      const std::string& n = def.columns[i].name;
      int idx = static_cast<int>(i);
      if (n == "ObjectId") cId = idx;
      else if (n == "Attribute") cAttr = idx;
      else if (n == "Name1") cName1 = idx;
      else if (n == "Name2") cName2 = idx;
      else if (n == "Expression") cExpr = idx;
      else if (n == "Flag") cFlag = idx;
    }
    if (cId < 0 || cAttr < 0 || cName1 < 0 || cName2 < 0 || cExpr < 0 || cFlag < 0) return out;
    static const std::vector<std::string> kColumns{"ObjectId", "Attribute", "Name1", "Name2", "Expression", "Flag"};
    rows = file.rows("MSysQueries", &kColumns);
  } catch (const ProviderError&) {
    return out;
  }
  // Non-string values read as "". Null, Empty or unconvertible numbers read as 0.
  auto text = [](const Variant& v) { return v.isString() ? v.stringValue() : std::string(); };
  auto number = [](const Variant& v) -> int {
    if (v.isNull() || v.isEmpty()) return 0;
    try {
      return toLong(v);
    } catch (const AutoError&) {
      return 0;
    }
  };
  std::map<int32_t, std::vector<QueryRow>> byId;
  for (auto& r : rows) {
    QueryRow q;
    q.attribute = number(r[static_cast<size_t>(cAttr)]);
    q.name1 = text(r[static_cast<size_t>(cName1)]);
    q.name2 = text(r[static_cast<size_t>(cName2)]);
    q.expression = text(r[static_cast<size_t>(cExpr)]);
    // hasFlag tells a Null Flag apart from a stored 0, which number() cannot.
    q.hasFlag = !r[static_cast<size_t>(cFlag)].isNull();
    q.flag = number(r[static_cast<size_t>(cFlag)]);
    // Rows keep their table order within each group, and fromClause applies joins in that order.
    byId[number(r[static_cast<size_t>(cId)])].push_back(std::move(q));
  }
  // Walking the catalog keeps catalog order; an object is listed only when its type is 5 and it
  // has at least one row.
  for (const auto& o : file.objects()) {
    if (o.type != 5) continue;
    auto it = byId.find(o.id);
    if (it == byId.end()) continue;
    SavedQuery q;
    q.name = o.name;
    q.id = o.id;
    // Hidden needs both bit 0x8 and a name starting with "~".
    q.hidden = (o.flags & 0x8) != 0 && o.name.starts_with("~");
    q.sql = rebuildQuerySql(it->second, q.type, q.parameters);
    out.push_back(std::move(q));
  }
  return out;
}

}  // namespace vareru::data
