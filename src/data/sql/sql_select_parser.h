#pragma once
// SqlSelectParser: classifies the SQL text of a saved query (an Access view) for the schema
// readers — whether its rows can be updated, how many joins it has, the table of a statement
// without joins, and the type, tables and fields of its joins.
#include <string>
#include <vector>

#include "core/member_table.h"
#include "data/sql/sql_lexer.h"

namespace vareru::data {

struct SqlStatement;

struct SqlJoinFacts {
  std::string type;   // "INNER", "LEFT", "RIGHT", "FULL", "CROSS"
  std::string leftTable, rightTable;  // table names as stored (aliases resolved)
  std::string leftField, rightField;  // the joined fields, unqualified; empty when not a plain a.x = b.y
};

class SqlSelectParser : public AutoClass<SqlSelectParser> {
 public:
  static const MemberTable& members();

  // Reads a statement in the given dialect (Access by default). False when the text is not a
  // SELECT the parser can read; the other members then describe nothing.
  bool Parse(const std::string& sql, int16_t dialect);
  // Whether rows of the statement can be changed: not for UNION, DISTINCT, GROUP BY, HAVING,
  // aggregates, crosstabs or SELECT INTO.
  bool Updatable() const { return updatable_; }
  // Joins in the FROM clause plus joins written as a.x = b.y conditions in the WHERE clause.
  int32_t JoinCount() const { return static_cast<int32_t>(joins_.size()); }
  // The table of a statement without joins (the first one when several are listed).
  std::string TableName() const { return table_; }
  // Facts of join n (from 1).
  std::string JoinType(int32_t n) const { return join(n).type; }
  std::string LeftTable(int32_t n) const { return join(n).leftTable; }
  std::string RightTable(int32_t n) const { return join(n).rightTable; }
  std::string LeftField(int32_t n) const { return join(n).leftField; }
  std::string RightField(int32_t n) const { return join(n).rightField; }
  std::string ErrorText() const { return error_; }

  const std::vector<SqlJoinFacts>& joins() const { return joins_; }

 private:
  const SqlJoinFacts& join(int32_t n) const;
  bool updatable_ = false;
  std::string table_;
  std::vector<SqlJoinFacts> joins_;
  std::string error_;
};

// Whether a parsed statement's rows can be updated (see SqlSelectParser::Updatable).
bool sqlIsUpdatable(const SqlStatement& st);

}  // namespace vareru::data
