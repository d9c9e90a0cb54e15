#pragma once
// The syntax tree of a SELECT statement as the statement parsers read it: result columns,
// the tables of the FROM clause and how they are joined, the other clauses, and expressions
// with the span of statement text each one came from.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/auto_object.h"
#include "data/dbms_kind.h"

namespace vareru::data {

struct SqlStatement;

struct SqlExpr {
  enum class Kind {
    Column,     // parts: the qualified name, unquoted
    Star,       // parts: the qualifier of t.* (empty for *)
    Literal,    // value
    Parameter,  // op: the text (?, :name, @name)
    Unary,      // op: "-", "+", "NOT"; args[0]
    Binary,     // op: upper-case operator ("=", "AND", "&", "LIKE", ...); args[0], args[1]
    Function,   // op: the name as written; args; distinctArg for COUNT(DISTINCT x); star for COUNT(*)
    Between,    // args: value, low, high; negated
    In,         // args[0] the value, the rest the list (or a subquery); negated
    IsNull,     // args[0]; negated for IS NOT NULL
    Case,       // args: [operand], when, then, ..., [else]; hasOperand, hasElse
    Subquery,   // subquery
    Exists,     // subquery
  };
  Kind kind = Kind::Literal;
  std::vector<std::string> parts;
  std::string op;
  Variant value;
  std::vector<std::unique_ptr<SqlExpr>> args;
  std::shared_ptr<SqlStatement> subquery;
  bool negated = false;
  bool distinctArg = false;
  bool star = false;
  bool hasOperand = false, hasElse = false;
  size_t begin = 0, end = 0;  // span in the statement text
};

struct SqlSelectItem {
  std::unique_ptr<SqlExpr> expr;
  std::string alias;  // empty when none was written
  std::string text;   // the expression as written
};

// A table (or derived table) of the FROM clause.
struct SqlTableRef {
  std::vector<std::string> parts;  // qualified name, unquoted; empty for a subquery
  std::string alias;
  std::shared_ptr<SqlStatement> subquery;
  int group = 0;  // which comma-separated FROM term the table belongs to

  const std::string& name() const {
    static const std::string kNone;
    return parts.empty() ? kNone : parts.back();
  }
  // The name a column qualifier uses for this table: its alias, else its name.
  const std::string& exposedName() const { return alias.empty() ? name() : alias; }
};

struct SqlJoin {
  std::string type;   // "INNER", "LEFT", "RIGHT", "FULL", "CROSS"
  int left = -1;      // index of the left table in SqlSelect::tables
  int right = -1;     // index of the right table
  std::unique_ptr<SqlExpr> condition;  // ON ...; null for CROSS, NATURAL or USING joins
};

struct SqlOrderItem {
  std::unique_ptr<SqlExpr> expr;
  bool descending = false;
};

// One SELECT (one part of a UNION).
struct SqlSelect {
  bool distinct = false;
  bool distinctRow = false;  // Access DISTINCTROW: rows stay updatable
  std::optional<double> top;
  bool topPercent = false;
  bool into = false;  // SELECT ... INTO makes a table: no rows come back
  std::vector<SqlSelectItem> items;
  std::vector<SqlTableRef> tables;
  std::vector<SqlJoin> joins;
  std::unique_ptr<SqlExpr> where;
  std::vector<std::unique_ptr<SqlExpr>> groupBy;
  std::unique_ptr<SqlExpr> having;
};

struct SqlStatement {
  std::vector<SqlSelect> selects;   // more than one for UNION / INTERSECT / EXCEPT
  std::vector<std::string> setOps;  // "UNION", "UNION ALL", ... between the selects
  bool parameters = false;          // Access PARAMETERS declaration
  bool transform = false;           // Access crosstab (TRANSFORM ... PIVOT)
  std::vector<SqlOrderItem> orderBy;
  std::optional<double> limit;      // LIMIT / FETCH FIRST
  std::string text;                 // the statement text the spans refer to
};

// Parses one SELECT statement (with UNION parts, Access TRANSFORM and PARAMETERS). Raises
// SqlSyntaxError (sql_lexer.h) for anything else or anything malformed.
std::shared_ptr<SqlStatement> parseSqlSelect(std::string_view sql, DBMSKind dialect);

// Whether a function name is an aggregate (COUNT, SUM, AVG, MIN, MAX, FIRST, LAST, ...).
bool isAggregateFunction(std::string_view name);

}  // namespace vareru::data
