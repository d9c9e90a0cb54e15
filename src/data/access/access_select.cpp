// Running SELECT statements on an Access file. mdbtools reads tables but has no query engine
// of its own; this evaluates the statements the data layer needs — one table or saved query,
// columns and expressions, WHERE, ORDER BY, DISTINCT and TOP — with Access's rules for Null,
// text comparison (letter case ignored) and LIKE patterns. Joins, grouping and unions are
// refused with a clear message rather than answered wrongly.
#include "data/access/access_select.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "core/date_time.h"
#include "core/text.h"
#include "core/variant_convert.h"
#include "data/provider.h"
#include "data/sql/sql_lexer.h"
#include "data/sql/sql_syntax.h"

namespace vareru::data {

namespace {

// All errors raised here carry this source name.
constexpr const char* kSource = "Vareru Access Provider";
// Bounds how deep saved queries and subqueries in FROM may nest; the top-level statement runs at
// depth 0.
constexpr int kMaxDepth = 16;

// NotSupported marks statements that are well formed but beyond this evaluator, as opposed to
// CommandError for bad ones.
[[noreturn]] void refuse(const std::string& what) {
  throw ProviderError(hr::NotSupported, "The Access provider cannot run this statement: " + what + ".", kSource);
}
[[noreturn]] void missingParameter() {
  throw ProviderError(hr::CommandError, "No value given for one or more required parameters.", kSource);
}

bool isNumberLike(const Variant& v) {
  return v.isNumeric() || v.type() == VT::Boolean || v.type() == VT::Date;
}

double number(const Variant& v) {
  // True counts as -1, as in Access, and a date as its serial day number, so True + 1 gives 0.
  if (v.type() == VT::Boolean) return v.boolValue() ? -1 : 0;
  if (v.type() == VT::Date) return v.dateValue().serial;
  return toDouble(v);
}

// -1, 0, 1; nothing when either side is Null.
std::optional<int> compare(const Variant& a, const Variant& b) {
  // A Null or Empty side leaves no order; callers turn that into Null or treat it as no match.
  if (a.isNull() || b.isNull() || a.isEmpty() || b.isEmpty()) return std::nullopt;
  // Booleans, dates and numbers compare by value: True (-1) sorts before False (0).
  if (isNumberLike(a) && isNumberLike(b)) {
    double x = number(a), y = number(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (isNumberLike(a) || isNumberLike(b)) {
    // With one side numeric, text that parses as a number compares numerically: 10 against "9"
    // gives 1; text that does not parse falls through to a text comparison of both sides.
    if (auto n = parseNumber(toString(isNumberLike(a) ? b : a))) {
      double x = isNumberLike(a) ? number(a) : *n, y = isNumberLike(a) ? *n : number(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
  }
  // Text compares without regard to case, so "abc" = "ABC".
  int c = text::icompare(toString(a), toString(b));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Access LIKE: * any run, ? one character, # one digit, [abc] / [!abc] a set; SQL's % and _
// are taken too, so statements written for other databases work.
bool like(std::u32string_view s, std::u32string_view p) {
  // starP is the pattern position just past the last star and starS the text position where that
  // star began; a mismatch backtracks by letting the star absorb one more character.
  size_t si = 0, pi = 0, starP = std::u32string::npos, starS = 0;
  auto matchOne = [&](size_t& pj, char32_t c) -> bool {
    char32_t pc = p[pj];
    if (pc == U'?' || pc == U'_') {
      ++pj;
      return true;
    }
    if (pc == U'#') {
      ++pj;
      return c >= U'0' && c <= U'9';
    }
    if (pc == U'[') {
      // A '[' with no closing ']' is compared as an ordinary character below.
      size_t close = p.find(U']', pj + 1);
      if (close != std::u32string::npos) {
        // A '!' right after '[' turns the set into "any character but these".
        bool neg = pj + 1 < close && p[pj + 1] == U'!';
        bool hit = false;
        for (size_t k = pj + 1 + (neg ? 1 : 0); k < close; ++k) {
          // A range such as "[a-c]" needs both ends before the ']'; it matches 'B' as well, since
          // both ends and the character are lower-cased.
          if (k + 2 < close && p[k + 1] == U'-') {
            if (text::toLower(c) >= text::toLower(p[k]) && text::toLower(c) <= text::toLower(p[k + 2])) hit = true;
            k += 2;
          } else if (text::toLower(p[k]) == text::toLower(c)) {
            hit = true;
          }
        }
        pj = close + 1;
        return hit != neg;
      }
    }
    ++pj;
    // Any other pattern character matches itself, ignoring case.
    return text::toLower(pc) == text::toLower(c);
  };
  while (si < s.size()) {
    // A star first matches nothing; the text position is kept so that it can take more later.
    if (pi < p.size() && (p[pi] == U'*' || p[pi] == U'%')) {
      starP = ++pi;
      starS = si;
      continue;
    }
    size_t pj = pi;
    if (pi < p.size() && matchOne(pj, s[si])) {
      pi = pj;
      ++si;
      continue;
    }
    // Example: "a*c" against "abx": "*" is recorded, 'c' fails on 'b' and then on 'x', and once
    // the text is used up the leftover "c" makes the match false.
    if (starP == std::u32string::npos) return false;
    pi = starP;
    si = ++starS;
  }
  while (pi < p.size() && (p[pi] == U'*' || p[pi] == U'%')) ++pi;
  return pi == p.size();
}

// Unknown truth becomes Null.
Variant truth(std::optional<bool> b) { return b ? Variant(*b) : Variant::null(); }
std::optional<bool> asTruth(const Variant& v) {
  if (v.isNull() || v.isEmpty()) return std::nullopt;
  return toBool(v);
}

// Evaluates expressions against one source row.
class Evaluator {
 public:
  // columns_ is kept by reference: the caller's column list must outlive the evaluator. exposed is
  // the name the FROM table is known by in the statement.
  Evaluator(const std::vector<ColumnInfo>& columns, const std::string& exposed) : columns_(columns), exposed_(exposed) {}

  int columnIndex(const std::vector<std::string>& parts) const {
    // A qualified name must carry the exposed table name: with exposed "T", "T.Name" is looked up
    // and "X.Name" gives -1; only the last qualifier is checked.
    if (parts.size() >= 2 && !text::iequals(parts[parts.size() - 2], exposed_)) return -1;
    for (size_t i = 0; i < columns_.size(); ++i)
      if (text::iequals(columns_[i].name, parts.back())) return static_cast<int>(i);
    return -1;
  }

  Variant eval(const SqlExpr& e, const std::vector<Variant>& row) const {
    using K = SqlExpr::Kind;
    switch (e.kind) {
      case K::Column: {
        int i = columnIndex(e.parts);
        if (i < 0) {
          // Access reads a name it does not know as a parameter; none are given here.
          if (e.parts.size() == 1 && (text::iequals(e.parts[0], "Yes") || text::iequals(e.parts[0], "True")))
            return Variant(true);
          if (e.parts.size() == 1 && (text::iequals(e.parts[0], "No") || text::iequals(e.parts[0], "False")))
            return Variant(false);
          missingParameter();
        }
        return row[static_cast<size_t>(i)];
      }
      case K::Literal:
        // A literal marked "#" is a date written as #...#; text without a year takes the current
        // one.
        if (e.op == "#") {
          auto d = datetime::parse(e.value.stringValue(), datetime::currentYear());
          if (!d) throw ProviderError(hr::CommandError, "Syntax error in date in query expression '#" +
                                                            e.value.stringValue() + "#'.", kSource);
          return Variant(Date{*d});
        }
        return e.value;
      // missingParameter never returns; bound "?" markers have already become literals, so any
      // Parameter left here has no value.
      case K::Parameter: missingParameter();
      case K::Unary: {
        Variant v = eval(*e.args[0], row);
        if (e.op == "NOT") {
          // NOT Null stays Null.
          auto t = asTruth(v);
          return truth(t ? std::optional<bool>(!*t) : std::nullopt);
        }
        if (v.isNull()) return v;
        // Unary minus always gives a double, so -True is 1; unary plus returns the value
        // unchanged.
        return e.op == "-" ? Variant(-number(v)) : v;
      }
      case K::Binary: return binary(e, row);
      case K::IsNull: {
        // IS NULL is itself never Null.
        bool isNull = eval(*e.args[0], row).isNull();
        return Variant(e.negated ? !isNull : isNull);
      }
      case K::Between: {
        Variant v = eval(*e.args[0], row);
        // Both bounds count: 5 BETWEEN 1 AND 5 is true; if either comparison is unknown the result
        // is Null.
        auto lo = compare(v, eval(*e.args[1], row)), hi = compare(v, eval(*e.args[2], row));
        if (!lo || !hi) return Variant::null();
        bool in = *lo >= 0 && *hi <= 0;
        return Variant(e.negated ? !in : in);
      }
      case K::In: {
        if (e.subquery) refuse("subqueries");
        Variant v = eval(*e.args[0], row);
        if (v.isNull()) return Variant::null();
        bool in = false;
        // The scan stops at the first match; a Null list item only fails to match, so 1 IN (Null,
        // 2) is False, not Null.
        for (size_t i = 1; i < e.args.size() && !in; ++i) in = compare(v, eval(*e.args[i], row)) == 0;
        return Variant(e.negated ? !in : in);
      }
      case K::Function: return function(e, row);
      case K::Case: {
        // args holds the optional operand, then WHEN/THEN pairs, then the optional ELSE.
        size_t i = 0;
        Variant operand;
        if (e.hasOperand) operand = eval(*e.args[i++], row);
        // For CASE x WHEN 1 THEN 'a' ELSE 'b', args has 4 entries: i starts at 1, end is 3, and
        // the loop tries the one pair at 1 and 2.
        size_t end = e.args.size() - (e.hasElse ? 1 : 0);
        for (; i + 1 < end; i += 2) {
          Variant w = eval(*e.args[i], row);
          // A simple CASE matches by compare, so a Null operand never matches; a searched CASE
          // treats a Null condition as false.
          bool hit = e.hasOperand ? compare(operand, w) == 0 : asTruth(w).value_or(false);
          if (hit) return eval(*e.args[i + 1], row);
        }
        return e.hasElse ? eval(*e.args.back(), row) : Variant::null();
      }
      case K::Star: refuse("'*' inside an expression");
      case K::Subquery: case K::Exists: refuse("subqueries");
    }
    return Variant::null();
  }

 private:
  Variant binary(const SqlExpr& e, const std::vector<Variant>& row) const {
    const std::string& op = e.op;
    // Three-valued logic with short cuts: AND stops at False and OR at True, so the right side is
    // then not evaluated.
    if (op == "AND" || op == "OR" || op == "XOR") {
      auto a = asTruth(eval(*e.args[0], row));
      if (op == "AND" && a == false) return Variant(false);
      if (op == "OR" && a == true) return Variant(true);
      auto b = asTruth(eval(*e.args[1], row));
      // False if either side is False, True only when both are True, otherwise Null: Null AND
      // False gives False.
      if (op == "AND") return b == false ? Variant(false) : truth(a && b ? std::optional<bool>(true) : std::nullopt);
      // True if either side is True, False only when both are False, otherwise Null.
      if (op == "OR") return b == true ? Variant(true) : truth(a && b ? std::optional<bool>(false) : std::nullopt);
      // XOR is Null when either side is Null.
      return a && b ? Variant(*a != *b) : Variant::null();
    }
    Variant a = eval(*e.args[0], row), b = eval(*e.args[1], row);
    // & reads Null as empty text: "a" & Null gives "a".
    if (op == "&") return Variant((a.isNull() ? std::string() : toString(a)) + (b.isNull() ? std::string() : toString(b)));
    if (op == "LIKE") {
      if (a.isNull() || b.isNull()) return Variant::null();
      bool m = like(text::toU32(toString(a)), text::toU32(toString(b)));
      return Variant(e.negated ? !m : m);
    }
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
      auto c = compare(a, b);
      if (!c) return Variant::null();
      bool r = op == "=" ? *c == 0 : op == "<>" ? *c != 0 : op == "<" ? *c < 0 : op == ">" ? *c > 0 : op == "<=" ? *c <= 0 : *c >= 0;
      return Variant(r);
    }
    // Every arithmetic operator gives Null when a side is Null.
    if (a.isNull() || b.isNull()) return Variant::null();
    // + joins two strings ("1" + "2" gives "12") but adds as soon as one side is not a string ("1"
    // + 2 gives 3).
    if (op == "+" && a.isString() && b.isString()) return Variant(a.stringValue() + b.stringValue());
    double x = number(a), y = number(b);
    if (op == "+") return Variant(x + y);
    if (op == "-") return Variant(x - y);
    if (op == "*") return Variant(x * y);
    if (op == "^") return Variant(std::pow(x, y));
    // The zero check comes after + - * and ^, so only the division operators raise it; 2 ^ 0 is 1.
    if (y == 0) throw ProviderError(hr::CommandError, "Division by zero.", kSource);
    if (op == "/") return Variant(x / y);
    if (op == "\\" || op == "DIV") return Variant(std::trunc(std::round(x) / std::round(y)));
    // fmod keeps the dividend's sign: 7 MOD 3 is 1 and -7 MOD 3 is -1.
    if (op == "MOD" || op == "%") return Variant(std::fmod(std::round(x), std::round(y)));
    refuse("the operator " + op);
  }

  Variant function(const SqlExpr& e, const std::vector<Variant>& row) const {
    std::string f = text::upper(e.op);
    // Aggregates are refused because the runner has no grouping.
    if (isAggregateFunction(f)) refuse("aggregate functions");
    std::vector<Variant> a;
    // Every argument is evaluated before the function is chosen, so both IIF branches are always
    // evaluated.
    for (const auto& x : e.args) a.push_back(eval(*x, row));
    // An argument that was not given reads as Null.
    auto arg = [&](size_t i) -> const Variant& {
      static const Variant kNull = Variant::null();
      return i < a.size() ? a[i] : kNull;
    };
    // A Null condition takes the false branch.
    if (f == "IIF") return asTruth(arg(0)).value_or(false) ? arg(1) : arg(2);
    // Without a second argument Nz turns Null into a Long 0.
    if (f == "NZ") return arg(0).isNull() ? (a.size() > 1 ? arg(1) : Variant(int32_t(0))) : arg(0);
    if (f == "ISNULL") return Variant(arg(0).isNull());
    // From here on a Null first argument gives Null.
    if (arg(0).isNull()) return Variant::null();
    if (f == "UCASE" || f == "UPPER") return Variant(text::upper(toString(arg(0))));
    if (f == "LCASE" || f == "LOWER") return Variant(text::lower(toString(arg(0))));
    if (f == "LEN") return Variant(static_cast<int32_t>(text::length(toString(arg(0)))));
    if (f == "TRIM") return Variant(std::string(text::trimSpaces(toString(arg(0)))));
    if (f == "LEFT") return Variant(text::substr(toString(arg(0)), 0, static_cast<size_t>(std::max(0, toLong(arg(1))))));
    if (f == "RIGHT") {
      std::string s = toString(arg(0));
      size_t n = text::length(s), k = static_cast<size_t>(std::max(0, toLong(arg(1))));
      // Asking for more characters than the text has returns all of it: RIGHT("abc", 5) is "abc".
      return Variant(text::substr(s, n > k ? n - k : 0));
    }
    if (f == "MID") {
      // MID counts from 1, and a start below 1 counts as 1: MID("abcdef", 2, 3) gives start 1,
      // count 3 and "bcd"; without a count it runs to the end.
      size_t start = static_cast<size_t>(std::max(1, toLong(arg(1))) - 1);
      size_t count = a.size() > 2 ? static_cast<size_t>(std::max(0, toLong(arg(2)))) : std::string::npos;
      return Variant(text::substr(toString(arg(0)), start, count));
    }
    if (f == "YEAR" || f == "MONTH" || f == "DAY") {
      // The date is split from its serial number; the part comes back as a 16-bit integer.
      auto p = datetime::split(toDate(arg(0)).serial);
      return Variant(static_cast<int16_t>(f == "YEAR" ? p.year : f == "MONTH" ? p.month : p.day));
    }
    if (f == "CSTR") return Variant(toString(arg(0)));
    if (f == "CLNG") return Variant(toLong(arg(0)));
    if (f == "CINT") return Variant(toInteger(arg(0)));
    if (f == "CDBL" || f == "VAL") return Variant(toDouble(arg(0)));
    if (f == "CCUR") return Variant(toCurrency(arg(0)));
    if (f == "CDATE") return Variant(toDate(arg(0)));
    if (f == "ABS") return Variant(std::fabs(number(arg(0))));
    if (f == "INT") return Variant(std::floor(number(arg(0))));
    // The message keeps the function name as written.
    throw ProviderError(hr::CommandError, "Undefined function '" + e.op + "' in expression.", kSource);
  }

  const std::vector<ColumnInfo>& columns_;
  std::string exposed_;
};

// inTable marks a column read straight from a table: only those get a base table and column and
// can be updatable; computed result columns get neither.
ColumnInfo columnInfo(const mdb::Column& c, const std::string& table, bool inTable) {
  ColumnInfo i;
  i.name = c.name;
  // Numeric columns are treated as DAO Decimal; a type that has no ADO counterpart (negative) is
  // reported as Variant.
  i.type = adoTypeFromDao(c.type == mdb::kNumeric ? data::dao::Decimal : c.type);
  if (i.type < 0) i.type = ado::Variant;
  // A Yes/No column takes no bytes of its row (it lives in the null bitmap); ADO reports the
  // two bytes of its Boolean.
  i.definedSize = c.type == mdb::kText ? c.length
                  : c.type == mdb::kMemo ? 536870910
                  : c.type == mdb::kOle ? 1073741823
                  : c.type == mdb::kBool ? 2
                                        : c.size;
  i.precision = c.precision;
  i.numericScale = c.scale;
  auto req = c.properties.find("Required");
  // A column is nullable unless its Required property says "yes", in any letter case.
  i.nullable = req == c.properties.end() || !text::iequals(req->second, "yes");
  i.autoIncrement = c.autoNumber;
  // An AutoNumber column is never updatable.
  i.updatable = inTable && !c.autoNumber;
  if (inTable) {
    i.baseTable = table;
    i.baseColumn = c.name;
  }
  return i;
}

// Each row holds one value per entry of columns, in the same order.
struct Rows {
  std::vector<ColumnInfo> columns;
  std::vector<std::vector<Variant>> rows;
};

// Declared here because sourceRows and run call each other for subqueries and saved queries.
Rows run(AccessCatalog& catalog, const SqlStatement& st, int depth);

std::vector<ColumnInfo> tableColumns(const mdb::Table& def) {
  std::vector<ColumnInfo> cols;
  for (const auto& c : def.columns) cols.push_back(columnInfo(c, def.name, true));
  // Key columns are marked so that recordsets tell which fields identify a row.
  for (const auto& ix : def.indexes)
    if (ix.primary)
      for (auto& c : cols)
        if (std::find(ix.columns.begin(), ix.columns.end(), c.name) != ix.columns.end()) {
          c.keyColumn = true;
          c.nullable = false;
        }
  return cols;
}

Rows sourceRows(AccessCatalog& catalog, const SqlTableRef& t, int depth) {
  // A subquery in FROM runs one level deeper.
  if (t.subquery) return run(catalog, *t.subquery, depth + 1);
  // Tables are looked up before saved queries, so a table wins over a query of the same name.
  if (catalog.hasTable(t.name())) {
    Rows r;
    const mdb::Table& def = catalog.table(t.name());
    r.columns = tableColumns(def);
    // The whole table is read before WHERE is applied.
    r.rows = catalog.file().rows(def.name);
    return r;
  }
  if (const SavedQuery* q = catalog.query(t.name())) {
    // A saved query that declares parameters cannot run, because no values can be given for them
    // here.
    if (!q->parameters.empty()) missingParameter();
    if (q->type != SavedQuery::Select && q->type != SavedQuery::Union) refuse("the saved query '" + q->name + "' is not a select query");
    try {
      // The saved SQL is parsed as Access SQL; its syntax errors are reported with the query's
      // name.
      return run(catalog, *parseSqlSelect(q->sql, DBMSKind::Access), depth + 1);
    } catch (const SqlSyntaxError& e) {
      throw ProviderError(hr::CommandError, e.message + " (in the saved query '" + q->name + "')", kSource);
    }
  }
  throw ProviderError(hr::NoSuchTable,
                      "The Microsoft Access database engine cannot find the input table or query '" + t.name() +
                          "'. Make sure it exists and that its name is spelled correctly.",
                      kSource);
}

// Whether a WHERE clause is false whatever the row ("WHERE 0=1"): the statement then only
// describes its columns, which needs no rows and so works for any statement.
bool constantlyFalse(const SqlExpr* e) {
  // Only comparisons of two literals, or AND chains holding one, count: "0=1" compares 0 with 1,
  // gets -1, "=" is false, so the clause is constantly false; OR and date literals are never
  // considered.
  if (!e || e->kind != SqlExpr::Kind::Binary) return false;
  if (e->op == "AND") return constantlyFalse(e->args[0].get()) || constantlyFalse(e->args[1].get());
  const SqlExpr& a = *e->args[0];
  const SqlExpr& b = *e->args[1];
  if (a.kind != SqlExpr::Kind::Literal || b.kind != SqlExpr::Kind::Literal || a.op == "#" || b.op == "#") return false;
  auto c = compare(a.value, b.value);
  if (!c) return false;
  const std::string& op = e->op;
  // An unrecognised operator gives true inside, so the clause is not treated as constantly false.
  return !(op == "=" ? *c == 0 : op == "<>" ? *c != 0 : op == "<" ? *c < 0 : op == ">" ? *c > 0 : op == "<=" ? *c <= 0 : op == ">=" ? *c >= 0 : true);
}

Rows run(AccessCatalog& catalog, const SqlStatement& st, int depth) {
  if (depth > kMaxDepth) refuse("saved queries nest too deeply");
  // Only for the top-level statement: no rows are read and the columns come from the catalog's
  // description, so this also works for joins or grouping that the runner refuses below.
  if (depth == 0 && st.selects.size() == 1 && constantlyFalse(st.selects.front().where.get())) {
    Rows r;
    const SqlSelect& s = st.selects.front();
    bool starOfTable = s.tables.size() == 1 && catalog.hasTable(s.tables.front().name()) && s.items.size() == 1 &&
                       s.items.front().expr->kind == SqlExpr::Kind::Star;
    if (starOfTable) {
      // A plain table keeps what the table knows of its columns (key, auto-increment, source).
      r.columns = tableColumns(catalog.table(s.tables.front().name()));
    } else {
      for (const auto& c : catalog.statementColumns(st)) r.columns.push_back(columnInfo(c, "", false));
    }
    return r;
  }
  // Everything the runner cannot answer is refused before any row is read.
  if (st.selects.size() != 1) refuse("UNION");
  if (st.transform) refuse("crosstab queries");
  const SqlSelect& s = st.selects.front();
  if (s.into) refuse("SELECT INTO");
  if (s.tables.empty()) refuse("a SELECT without FROM");
  if (s.tables.size() > 1 || !s.joins.empty()) refuse("joins of several tables");
  if (!s.groupBy.empty() || s.having) refuse("GROUP BY");
  Rows src = sourceRows(catalog, s.tables.front(), depth);
  // WHERE, ORDER BY and computed columns are all evaluated against source rows.
  Evaluator ev(src.columns, s.tables.front().exposedName());

  // Result columns: '*' brings the source's, anything else is evaluated.
  struct Out {
    ColumnInfo info;
    int direct = -1;  // a source column taken as it is
    const SqlExpr* expr = nullptr;
  };
  std::vector<Out> outs;
  // The catalog's description of the result columns, one per output column; typedAt follows it, a
  // star advancing by the source's column count: in SELECT *, a+1 on a three-column table, a+1
  // takes typed[3].
  std::vector<mdb::Column> typed = catalog.statementColumns(st);
  size_t typedAt = 0;
  for (const auto& item : s.items) {
    const SqlExpr& e = *item.expr;
    if (e.kind == SqlExpr::Kind::Star) {
      // "T.*" is accepted only for the one table's exposed name.
      if (!e.parts.empty() && !text::iequals(e.parts.back(), s.tables.front().exposedName()))
        throw ProviderError(hr::CommandError, "Unknown table '" + e.parts.back() + "' in '" + item.text + "'.", kSource);
      for (size_t i = 0; i < src.columns.size(); ++i) outs.push_back({src.columns[i], static_cast<int>(i), nullptr});
      typedAt += src.columns.size();
      continue;
    }
    Out o;
    // A plain column reference is copied as it is and keeps the source's column description (key,
    // base table); an alias only renames it.
    if (e.kind == SqlExpr::Kind::Column && (o.direct = ev.columnIndex(e.parts)) >= 0) {
      o.info = src.columns[static_cast<size_t>(o.direct)];
      if (!item.alias.empty()) o.info.name = item.alias;
    } else {
      o.expr = &e;
      // A computed column takes the catalog's type when one is there, else a default description,
      // and is always nullable.
      o.info = typedAt < typed.size() ? columnInfo(typed[typedAt], "", false) : ColumnInfo{};
      if (!item.alias.empty()) o.info.name = item.alias;
      o.info.nullable = true;
    }
    ++typedAt;
    outs.push_back(std::move(o));
  }

  Rows result;
  for (const auto& o : outs) result.columns.push_back(o.info);
  struct Keyed {
    std::vector<Variant> sortKey;
    std::vector<Variant> row;
  };
  std::vector<Keyed> kept;
  for (const auto& row : src.rows) {
    // A WHERE that is Null drops the row, as False does.
    if (s.where && !asTruth(ev.eval(*s.where, row)).value_or(false)) continue;
    Keyed k;
    // The output row is built once, before sorting, so ORDER BY by position or alias reuses its
    // values.
    for (const auto& o : outs) k.row.push_back(o.direct >= 0 ? row[static_cast<size_t>(o.direct)] : ev.eval(*o.expr, row));
    for (const auto& ob : st.orderBy) {
      // ORDER BY may name a result column by its alias or position.
      const SqlExpr& e = *ob.expr;
      Variant key;
      bool done = false;
      // ORDER BY 2 sorts on the second output value; a number outside 1..outs.size() is evaluated
      // as a constant and does not change the order.
      if (e.kind == SqlExpr::Kind::Literal && e.value.type() == VT::Long) {
        int32_t n = e.value.longValue();
        if (n >= 1 && static_cast<size_t>(n) <= outs.size()) {
          key = k.row[static_cast<size_t>(n - 1)];
          done = true;
        }
      } else if (e.kind == SqlExpr::Kind::Column && e.parts.size() == 1 && ev.columnIndex(e.parts) < 0) {
        for (size_t i = 0; i < outs.size() && !done; ++i)
          if (text::iequals(outs[i].info.name, e.parts[0])) {
            key = k.row[i];
            done = true;
          }
      }
      // Otherwise the key is evaluated on the source row, so ORDER BY may use columns that are not
      // selected.
      k.sortKey.push_back(done ? key : ev.eval(e, row));
    }
    kept.push_back(std::move(k));
  }
  if (!st.orderBy.empty()) {
    std::stable_sort(kept.begin(), kept.end(), [&](const Keyed& x, const Keyed& y) {
      for (size_t i = 0; i < st.orderBy.size(); ++i) {
        const Variant &a = x.sortKey[i], &b = y.sortKey[i];
        // Nulls sort first ascending and last descending; pairs that cannot be compared count as
        // equal, and the stable sort keeps their source order.
        int c = a.isNull() ? (b.isNull() ? 0 : -1) : b.isNull() ? 1 : compare(a, b).value_or(0);
        if (c != 0) return st.orderBy[i].descending ? c > 0 : c < 0;
      }
      return false;
    });
  }
  // DISTINCT runs after sorting and keeps the first row of each duplicate group; Null matches
  // Null, and text ignores case, so "a" and "A" are duplicates.
  if (s.distinct) {
    std::vector<Keyed> unique;
    for (auto& k : kept) {
      bool seen = std::any_of(unique.begin(), unique.end(), [&](const Keyed& u) {
        for (size_t i = 0; i < u.row.size(); ++i) {
          bool bothNull = u.row[i].isNull() && k.row[i].isNull();
          if (!bothNull && compare(u.row[i], k.row[i]) != 0) return false;
        }
        return true;
      });
      if (!seen) unique.push_back(std::move(k));
    }
    kept = std::move(unique);
  }
  size_t limit = kept.size();
  if (s.top) {
    // A percentage rounds up: TOP 10 PERCENT of 25 rows is ceil(2.5) = 3; TOP counts rows left
    // after DISTINCT.
    double n = s.topPercent ? std::ceil(kept.size() * *s.top / 100.0) : *s.top;
    limit = std::min(limit, static_cast<size_t>(std::max(0.0, n)));
  }
  // A LIMIT clause also caps the count; the smaller of the two wins.
  if (st.limit) limit = std::min(limit, static_cast<size_t>(std::max(0.0, *st.limit)));
  for (size_t i = 0; i < limit; ++i) result.rows.push_back(std::move(kept[i].row));
  return result;
}

}  // namespace

namespace {

// Every "?" marker of a statement's own expressions (not those of the saved queries it reads),
// in the order of the text.
void collectMarkers(SqlExpr* e, std::vector<SqlExpr*>& out);
// Subqueries in FROM are searched; saved queries are not, since their text is parsed only when
// they are read.
void collectMarkers(SqlStatement& st, std::vector<SqlExpr*>& out) {
  for (auto& sel : st.selects) {
    for (auto& item : sel.items) collectMarkers(item.expr.get(), out);
    for (auto& t : sel.tables)
      if (t.subquery) collectMarkers(*t.subquery, out);
    for (auto& j : sel.joins) collectMarkers(j.condition.get(), out);
    collectMarkers(sel.where.get(), out);
    for (auto& g : sel.groupBy) collectMarkers(g.get(), out);
    collectMarkers(sel.having.get(), out);
  }
  for (auto& o : st.orderBy) collectMarkers(o.expr.get(), out);
}
void collectMarkers(SqlExpr* e, std::vector<SqlExpr*>& out) {
  if (!e) return;
  // Only "?" markers are collected; named parameters stay Parameter nodes and raise the
  // missing-parameter error when evaluated.
  if (e->kind == SqlExpr::Kind::Parameter && e->op == "?") out.push_back(e);
  for (auto& a : e->args) collectMarkers(a.get(), out);
  if (e->subquery) collectMarkers(*e->subquery, out);
}

// Puts the bound values in place of the markers: each becomes a constant of the statement, so
// a value is compared as a value and never read as SQL text.
void bindMarkers(SqlStatement& st, std::span<const BoundValue> params) {
  std::vector<SqlExpr*> markers;
  collectMarkers(st, markers);
  // Sorting by start offset gives the i-th value to the i-th marker as written, whatever order the
  // tree walk found them in.
  std::sort(markers.begin(), markers.end(), [](const SqlExpr* a, const SqlExpr* b) { return a->begin < b->begin; });
  // Too few values raise the missing-parameter error, too many their own error.
  if (markers.size() > params.size()) missingParameter();
  if (markers.size() < params.size())
    throw ProviderError(hr::CommandError, "The statement has fewer parameter markers than values given.", kSource);
  for (size_t i = 0; i < markers.size(); ++i) {
    // Clearing op keeps the new literal from being read as a "#" date.
    markers[i]->kind = SqlExpr::Kind::Literal;
    markers[i]->op.clear();
    markers[i]->value = params[i].value;
  }
}

}  // namespace

std::unique_ptr<RowSource> runAccessSelect(AccessCatalog& catalog, const std::string& sql,
                                           std::span<const BoundValue> params) {
  std::shared_ptr<SqlStatement> st;
  try {
    st = parseSqlSelect(sql, DBMSKind::Access);
  } catch (const SqlSyntaxError& e) {
    // Syntax errors become command errors, ended with a period.
    throw ProviderError(hr::CommandError, e.message + ".", kSource);
  }
  // Binding comes before running, so WHERE ? = ? bound to 0 and 1 is seen as constantly false and
  // only describes the columns.
  bindMarkers(*st, params);
  Rows r = run(catalog, *st, 0);
  // Every result row is held in memory by the returned row source.
  return std::make_unique<MemoryRowSource>(std::move(r.columns), std::move(r.rows));
}

// Gives the provider the same column descriptions the runner uses, primary-key marks included.
std::vector<ColumnInfo> accessColumnInfo(const mdb::Table& table) { return tableColumns(table); }

}  // namespace vareru::data
