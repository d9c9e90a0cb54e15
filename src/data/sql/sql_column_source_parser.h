#pragma once
// SqlColumnSourceParser: tells, for each result column of a SELECT written by a user (a
// custom view), where it comes from — the expression as written (its source name), the table
// and field it shows, and whether the column was given an alias.
#include <memory>
#include <string>

#include "core/member_table.h"

namespace vareru::data {

struct SqlStatement;

struct ColumnSource {
  std::string sourceName;   // the column's expression as written ("Orders.OrderID", "Qty * Price")
  std::string sourceTable;  // the table it comes from (aliases resolved); empty for an expression
  std::string sourceField;  // the field of that table; empty for an expression
  bool isAlias = false;     // the column was named with AS
};

class SqlColumnSourceParser : public AutoClass<SqlColumnSourceParser> {
 public:
  static const MemberTable& members();

  // Reads a statement; `dbmsKind` is 1 Access, 2 SQL Server, 3 MySQL, 4 Oracle (anything
  // else reads as Access). False when the text is not a SELECT the parser can read.
  bool Parse(const std::string& sql, int16_t dbmsKind);
  // The four facts of a result column, by the column's name (letter case ignored), in the
  // order source name, source table, source field, alias flag.
  void GetColumnSource(const std::string& column, Variant& sourceName, Variant& sourceTable, Variant& sourceField,
                       Variant& isAlias) const;
  std::string ErrorText() const { return error_; }

  ColumnSource source(const std::string& column) const;

 private:
  std::shared_ptr<SqlStatement> statement_;
  std::string error_;
};

}  // namespace vareru::data
