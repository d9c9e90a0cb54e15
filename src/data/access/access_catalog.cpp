/*
 * Builds the catalog of an Access file and works out the columns a SELECT returns. fromFile
 * gathers everything once: the objects of type 1 as tables, the saved queries, and the
 * relationships read from MSysRelationships. statementColumns resolves each FROM source to a
 * table's column definitions, a subquery, or a saved query that is parsed again and followed
 * recursively. It then matches each select item against those sources, or types the item from its
 * operators and functions. A depth argument stops a chain of queries after kMaxQueryDepth levels
 * with no columns, and a table or query SQL that fails to read leaves its source without columns
 * instead of raising.
 */
#include "data/access/access_catalog.h"

#include <algorithm>
#include <functional>
#include <map>

#include "core/text.h"
#include "data/provider.h"
#include "data/sql/sql_lexer.h"
#include "data/sql/sql_syntax.h"

namespace vareru::data {

namespace {

// Queries built on queries are followed this deep; a query that reads itself stops here.
constexpr int kMaxQueryDepth = 16;

// The length equals the size, and only text, memo, OLE and binary columns are marked
// variable-length.
mdb::Column makeColumn(std::string name, int type, int size = 0) {
  mdb::Column c;
  c.name = std::move(name);
  c.type = type;
  c.size = size;
  c.length = size;
  c.fixed = type != mdb::kText && type != mdb::kMemo && type != mdb::kOle && type != mdb::kBinary;
  return c;
}

// Byte widths given to expression columns: text gets 255, and any type not listed, numeric and
// memo among them, gets 0.
int sizeOf(int type) {
  switch (type) {
    case mdb::kBool: return 1;
    case mdb::kByte: return 1;
    case mdb::kInt: return 2;
    case mdb::kLong: case mdb::kFloat: return 4;
    case mdb::kMoney: case mdb::kDouble: case mdb::kDateTime: return 8;
    case mdb::kRepId: return 16;
    case mdb::kText: return 255;
    default: return 0;
  }
}

// Booleans count as numeric here, so True + 1 falls through to Long in typeOf.
bool numeric(int t) {
  return t == mdb::kByte || t == mdb::kInt || t == mdb::kLong || t == mdb::kMoney || t == mdb::kFloat ||
         t == mdb::kDouble || t == mdb::kNumeric || t == mdb::kBool;
}

// The relationships of MSysRelationships, one row per column pair (icolumn orders them);
// none when the table is missing or cannot be read.
std::vector<AccessRelationship> readRelationships(mdb::File& file) {
  std::vector<AccessRelationship> out;
  // A file without the table has no relationships, and nothing is raised.
  if (!file.object("MSysRelationships")) return out;
  static const std::vector<std::string> kColumns{"szRelationship", "grbit",    "icolumn",           "szObject",
                                                 "szColumn",       "szReferencedObject", "szReferencedColumn"};
  std::vector<std::vector<Variant>> rows;
  // at[k] holds the position of kColumns[k] in the table definition and stays -1 until that column
  // is found; rows are indexed by these positions.
  std::vector<int> at(kColumns.size(), -1);
  try {
    const mdb::Table& def = file.table("MSysRelationships");
    for (size_t i = 0; i < def.columns.size(); ++i)
      for (size_t k = 0; k < kColumns.size(); ++k)
        if (def.columns[i].name == kColumns[k]) at[k] = static_cast<int>(i);
    // If any of the seven columns is absent, the result is no relationships at all.
    if (std::find(at.begin(), at.end(), -1) != at.end()) return out;
    rows = file.rows("MSysRelationships", &kColumns);
  } catch (const ProviderError&) {
    return out;
  }
  auto value = [&](const std::vector<Variant>& row, size_t k) -> const Variant& { return row[static_cast<size_t>(at[k])]; };
  auto textOf = [](const Variant& v) { return v.isString() ? v.stringValue() : std::string(); };
  // Types other than the three integer ones, Null included, read as 0.
  auto numberOf = [](const Variant& v) -> int32_t {
    if (v.type() == VT::Long) return v.longValue();
    if (v.type() == VT::Integer) return v.intValue();
    if (v.type() == VT::Byte) return v.byteValue();
    return 0;
  };
  std::map<std::string, std::map<int32_t, std::pair<std::string, std::string>>> pairs;
  for (const auto& row : rows) {
    std::string name = textOf(value(row, 0));
    // Rows with the same name make up one relationship: the first row sets its flags and tables,
    // and later rows only add column pairs.
    auto it = std::find_if(out.begin(), out.end(), [&](const AccessRelationship& r) { return r.name == name; });
    if (it == out.end()) {
      AccessRelationship r;
      r.name = name;
      int32_t grbit = numberOf(value(row, 1));
      // Integrity is enforced unless bit 0x2 is set; each cascade flag is on when its bit is set.
      r.enforced = (grbit & 0x2) == 0;
      r.cascadeUpdates = (grbit & 0x100) != 0;
      r.cascadeDeletes = (grbit & 0x1000) != 0;
      r.table = textOf(value(row, 3));
      r.referencedTable = textOf(value(row, 5));
      out.push_back(std::move(r));
    }
    // Pairs are keyed by icolumn, so the map sorts them, and a repeated icolumn keeps the last
    // row's pair. Example: rows (icolumn 1, B, Y) then (0, A, X) give columns [A, B] and
    // referencedColumns [X, Y].
    pairs[name][numberOf(value(row, 2))] = {textOf(value(row, 4)), textOf(value(row, 6))};
  }
  for (auto& r : out)
    for (const auto& [position, pair] : pairs[r.name]) {
      r.columns.push_back(pair.first);
      r.referencedColumns.push_back(pair.second);
    }
  return out;
}

}  // namespace

std::shared_ptr<AccessCatalog> AccessCatalog::open(const std::string& path) { return fromFile(mdb::File::open(path)); }

std::shared_ptr<AccessCatalog> AccessCatalog::fromFile(std::shared_ptr<mdb::File> file) {
  auto c = std::make_shared<AccessCatalog>();
  c->file_ = std::move(file);
  for (const auto& o : c->file_->objects())
    if (o.type == 1) c->tables_.push_back(o);
  c->queries_ = readSavedQueries(*c->file_);
  c->relationships_ = readRelationships(*c->file_);
  return c;
}

const SavedQuery* AccessCatalog::query(const std::string& name) const {
  // Names compare without regard to case, and the first match wins.
  for (const auto& q : queries_)
    if (text::iequals(q.name, name)) return &q;
  return nullptr;
}

bool AccessCatalog::hasTable(const std::string& name) const {
  for (const auto& t : tables_)
    if (text::iequals(t.name, name)) return true;
  return false;
}

std::vector<mdb::Column> AccessCatalog::queryColumns(const std::string& queryName) {
  const SavedQuery* q = query(queryName);
  // An unknown query name or SQL that does not parse gives an empty column list.
  if (!q) return {};
  std::shared_ptr<SqlStatement> st;
  try {
    st = parseSqlSelect(q->sql, DBMSKind::Access);
  } catch (const SqlSyntaxError&) {
    return {};
  }
  return statementColumns(*st);
}

std::vector<mdb::Column> AccessCatalog::statementColumns(const SqlStatement& st, int depth) {
  std::vector<mdb::Column> out;
  // Past the depth limit, or with no SELECT, the result is empty. Only the first SELECT of the
  // statement is used.
  if (depth > kMaxQueryDepth || st.selects.empty()) return out;
  const SqlSelect& s = st.selects.front();

  // The columns of each FROM source, by the name a qualifier uses for it.
  struct Source {
    std::string exposed;
    std::vector<mdb::Column> columns;
  };
  std::vector<Source> sources;
  for (const auto& t : s.tables) {
    Source src;
    src.exposed = t.exposedName();
    // Sources are tried in this order: subquery, then table, then saved query, so a name that is
    // both a table and a query resolves to the table. An unreadable table or unparsable query
    // leaves the source with no columns.
    if (t.subquery) {
      src.columns = statementColumns(*t.subquery, depth + 1);
    } else if (hasTable(t.name())) {
      try {
        src.columns = table(t.name()).columns;
      } catch (const ProviderError&) {
      }
    } else if (const SavedQuery* q = query(t.name())) {
      try {
        src.columns = statementColumns(*parseSqlSelect(q->sql, DBMSKind::Access), depth + 1);
      } catch (const SqlSyntaxError&) {
      }
    }
    sources.push_back(std::move(src));
  }
  // The last part is the column name and the part before it, if any, a qualifier matched against
  // exposed names. An unqualified name takes the first source that has it; o.ID searches only the
  // source exposed as o.
  auto findColumn = [&](const std::vector<std::string>& parts) -> const mdb::Column* {
    const std::string& name = parts.back();
    for (const auto& src : sources) {
      if (parts.size() >= 2 && !text::iequals(src.exposed, parts[parts.size() - 2])) continue;
      for (const auto& c : src.columns)
        if (text::iequals(c.name, name)) return &c;
    }
    return nullptr;
  };

  // The type an expression gives.
  std::function<int(const SqlExpr*)> typeOf = [&](const SqlExpr* e) -> int {
    switch (e->kind) {
      case SqlExpr::Kind::Column: {
        const mdb::Column* c = findColumn(e->parts);
        // A column no source has is typed as text.
        return c ? c->type : mdb::kText;
      }
      case SqlExpr::Kind::Literal:
        // The "#" operator marks a date literal.
        if (e->op == "#") return mdb::kDateTime;
        if (e->value.isString()) return mdb::kText;
        if (e->value.type() == VT::Long) return mdb::kLong;
        // A Null literal types as text, and any other non-Long number as Double.
        return e->value.isNull() ? mdb::kText : mdb::kDouble;
      case SqlExpr::Kind::Unary: return e->op == "NOT" ? mdb::kBool : typeOf(e->args[0].get());
      case SqlExpr::Kind::Binary: {
        const std::string& op = e->op;
        if (op == "&") return mdb::kText;
        if (op == "AND" || op == "OR" || op == "XOR" || op == "=" || op == "<>" || op == "<" || op == ">" ||
            op == "<=" || op == ">=" || op == "LIKE")
          return mdb::kBool;
        int a = typeOf(e->args[0].get()), b = typeOf(e->args[1].get());
        // Money divided by a non-Money value stays Money; every other division gives Double, so
        // Long / Long is Double.
        if (op == "/") return a == mdb::kMoney && b != mdb::kMoney ? mdb::kMoney : mdb::kDouble;
        if (op == "\\" || op == "MOD") return mdb::kLong;
        // The remaining operators go by precedence: a date wins, then money, then any floating or
        // numeric type, then Long when both sides are numeric. Otherwise Int + Text gives Text and
        // Int - Text gives Double.
        if (a == mdb::kDateTime || b == mdb::kDateTime) return mdb::kDateTime;
        if (a == mdb::kMoney || b == mdb::kMoney) return mdb::kMoney;
        if (a == mdb::kDouble || b == mdb::kDouble || a == mdb::kFloat || b == mdb::kFloat || a == mdb::kNumeric ||
            b == mdb::kNumeric)
          return mdb::kDouble;
        if (numeric(a) && numeric(b)) return mdb::kLong;
        return op == "+" ? mdb::kText : mdb::kDouble;
      }
      case SqlExpr::Kind::Function: {
        std::string f = text::upper(e->op);
        // The argument type is that of the first argument, and text when there is none.
        int arg = e->args.empty() ? mdb::kText : typeOf(e->args[0].get());
        if (f == "COUNT") return mdb::kLong;
        if (f == "SUM") return arg == mdb::kMoney ? mdb::kMoney : (arg == mdb::kLong || arg == mdb::kInt || arg == mdb::kByte) ? mdb::kLong : mdb::kDouble;
        if (f == "AVG" || f == "STDEV" || f == "STDEVP" || f == "VAR" || f == "VARP")
          return arg == mdb::kMoney && f == "AVG" ? mdb::kMoney : mdb::kDouble;
        // These functions return the type of their argument.
        if (f == "MIN" || f == "MAX" || f == "FIRST" || f == "LAST" || f == "NZ") return arg;
        // IIf takes the type of its second argument.
        if (f == "IIF" && e->args.size() >= 2) return typeOf(e->args[1].get());
        if (f == "CCUR") return mdb::kMoney;
        if (f == "CLNG" || f == "LEN" || f == "INSTR") return mdb::kLong;
        if (f == "CINT" || f == "YEAR" || f == "MONTH" || f == "DAY" || f == "WEEKDAY" || f == "HOUR" || f == "MINUTE" ||
            f == "SECOND" || f == "DATEPART")
          return mdb::kInt;
        // INT, FIX, ROUND and ABS keep the argument's type; CDBL and VAL give Double.
        if (f == "CDBL" || f == "VAL" || f == "INT" || f == "FIX" || f == "ROUND" || f == "ABS") return f == "CDBL" || f == "VAL" ? mdb::kDouble : arg;
        if (f == "CSNG") return mdb::kFloat;
        if (f == "CBOOL") return mdb::kBool;
        if (f == "CBYTE") return mdb::kByte;
        if (f == "CDATE" || f == "DATEVALUE" || f == "TIMEVALUE" || f == "NOW" || f == "DATE" || f == "TIME" ||
            f == "DATEADD" || f == "DATESERIAL" || f == "TIMESERIAL")
          return mdb::kDateTime;
        return mdb::kText;
      }
      case SqlExpr::Kind::Between: case SqlExpr::Kind::In: case SqlExpr::Kind::IsNull: case SqlExpr::Kind::Exists:
        return mdb::kBool;
      // The type is that of args[2] when the CASE has an operand and args[1] when it has none, and
      // text when too few arguments exist.
      case SqlExpr::Kind::Case: return e->args.size() > (e->hasOperand ? 2u : 1u) ? typeOf(e->args[e->hasOperand ? 2 : 1].get()) : mdb::kText;
      case SqlExpr::Kind::Subquery: {
        // A scalar subquery takes the type of its first column.
        auto cols = statementColumns(*e->subquery, depth + 1);
        return cols.empty() ? mdb::kText : cols.front().type;
      }
      default: return mdb::kText;
    }
  };

  int exprNumber = 1000;
  for (const auto& item : s.items) {
    const SqlExpr* e = item.expr.get();
    // A bare * takes the columns of every source; t.* takes only those of sources whose exposed
    // name matches the qualifier.
    if (e->kind == SqlExpr::Kind::Star) {
      for (const auto& src : sources)
        if (e->parts.empty() || text::iequals(src.exposed, e->parts.back()))
          out.insert(out.end(), src.columns.begin(), src.columns.end());
      continue;
    }
    if (e->kind == SqlExpr::Kind::Column) {
      // A resolved column keeps its table definition, type and size included; an alias changes
      // only its name.
      if (const mdb::Column* c = findColumn(e->parts)) {
        mdb::Column col = *c;
        if (!item.alias.empty()) col.name = item.alias;
        out.push_back(std::move(col));
        continue;
      }
    }
    // Access names an expression without alias "Expr1000", "Expr1001", ...
    std::string name = !item.alias.empty() ? item.alias
                       : e->kind == SqlExpr::Kind::Column ? e->parts.back()
                                                          : "Expr" + std::to_string(exprNumber++);
    // The size comes from sizeOf, so a text expression gets 255 and a memo expression 0.
    // exprNumber advances only for unaliased non-column items.
    int type = typeOf(e);
    out.push_back(makeColumn(std::move(name), type, sizeOf(type)));
  }
  return out;
}

}  // namespace vareru::data
