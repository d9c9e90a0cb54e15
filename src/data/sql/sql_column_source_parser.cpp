#include "data/sql/sql_column_source_parser.h"

#include "core/text.h"
#include "data/sql/sql_lexer.h"
#include "data/sql/sql_syntax.h"

namespace vareru::data {

namespace {

// The table of a qualifier, or the only table when there is one and no qualifier.
const SqlTableRef* resolveTable(const SqlSelect& s, const std::vector<std::string>& parts) {
  if (parts.size() >= 2) {
    const std::string& q = parts[parts.size() - 2];
    for (const auto& t : s.tables)
      if (text::iequals(t.exposedName(), q)) return &t;
    for (const auto& t : s.tables)
      if (text::iequals(t.name(), q)) return &t;
    return nullptr;
  }
  return s.tables.size() == 1 ? &s.tables.front() : nullptr;
}

// The name a result column gets from an item without alias: a column's own name, else the
// text as written.
std::string outputName(const SqlSelectItem& item) {
  if (!item.alias.empty()) return item.alias;
  if (item.expr->kind == SqlExpr::Kind::Column) return item.expr->parts.back();
  return item.text;
}

}  // namespace

bool SqlColumnSourceParser::Parse(const std::string& sql, int16_t dbmsKind) {
  statement_.reset();
  error_.clear();
  if (dbmsKind < 1 || dbmsKind > 4) dbmsKind = 1;
  try {
    statement_ = parseSqlSelect(sql, static_cast<DBMSKind>(dbmsKind));
  } catch (const SqlSyntaxError& e) {
    error_ = e.message;
    return false;
  }
  return true;
}

ColumnSource SqlColumnSourceParser::source(const std::string& column) const {
  ColumnSource out;
  if (!statement_) return out;
  // The names of a UNION's result come from its first SELECT.
  const SqlSelect& s = statement_->selects.front();
  for (const auto& item : s.items) {
    if (item.expr->kind == SqlExpr::Kind::Star || !text::iequals(outputName(item), column)) continue;
    out.sourceName = item.text;
    out.isAlias = !item.alias.empty();
    if (item.expr->kind == SqlExpr::Kind::Column) {
      if (const SqlTableRef* t = resolveTable(s, item.expr->parts); t && !t->subquery) {
        out.sourceTable = t->name();
        out.sourceField = item.expr->parts.back();
      }
    }
    return out;
  }
  // Not named in the list: a column that a star brings in.
  for (const auto& item : s.items) {
    if (item.expr->kind != SqlExpr::Kind::Star) continue;
    const SqlTableRef* t = item.expr->parts.empty() ? (s.tables.size() == 1 ? &s.tables.front() : nullptr)
                                                    : resolveTable(s, {item.expr->parts.back(), column});
    out.sourceName = column;
    if (t && !t->subquery) {
      out.sourceTable = t->name();
      out.sourceField = column;
    }
    return out;
  }
  return out;
}

void SqlColumnSourceParser::GetColumnSource(const std::string& column, Variant& sourceName, Variant& sourceTable,
                                            Variant& sourceField, Variant& isAlias) const {
  ColumnSource c = source(column);
  sourceName = Variant(c.sourceName);
  sourceTable = Variant(c.sourceTable);
  sourceField = Variant(c.sourceField);
  isAlias = Variant(c.isAlias);
}

const MemberTable& SqlColumnSourceParser::members() {
  static const MemberTable t("SqlColumnSourceParser", {
      method("Parse", &SqlColumnSourceParser::Parse, {Variant(int16_t(1))}),
      method("GetColumnSource", &SqlColumnSourceParser::GetColumnSource),
      prop("ErrorText", &SqlColumnSourceParser::ErrorText),
  });
  return t;
}

}  // namespace vareru::data
