/*
 * Turns the text of a SELECT into the facts SqlSelectParser reports. Parse clears every member,
 * hands the text to parseSqlSelect, and on a syntax error keeps only the message. On success,
 * sqlIsUpdatable judges the shape of the statement. Each FROM-clause join is recorded with its two
 * tables and, through joinFields, the first column equality of its ON condition. whereJoins then
 * appends the equalities in WHERE that link tables of different comma-separated FROM terms. The
 * join accessors read the result by a number that starts at 1.
 */
#include "data/sql/sql_select_parser.h"

#include "core/text.h"
#include "data/sql/sql_syntax.h"

namespace vareru::data {

namespace {

// Walks the whole argument tree, so SUM(x) + 1 or a function written with OVER counts as well as a
// bare aggregate; a null expression counts as none.
bool hasAggregate(const SqlExpr* e) {
  if (!e) return false;
  if (e->kind == SqlExpr::Kind::Function && (isAggregateFunction(e->op) || e->op.ends_with(" OVER"))) return true;
  // Subqueries aggregate on their own; they do not make the outer rows read-only.
  for (const auto& a : e->args)
    if (hasAggregate(a.get())) return true;
  return false;
}

// The table a column qualifier names in this SELECT (its alias or its name), or "".
const SqlTableRef* tableFor(const SqlSelect& s, const std::string& qualifier) {
  // Aliases are tried over all tables before plain names: in FROM a AS b, b AS c the qualifier b
  // means the first table, through its alias.
  for (const auto& t : s.tables)
    if (text::iequals(t.exposedName(), qualifier)) return &t;
  for (const auto& t : s.tables)
    if (text::iequals(t.name(), qualifier)) return &t;
  // A qualifier that names no table of this SELECT yields null, so the term is not taken as a
  // join.
  return nullptr;
}

const SqlTableRef* tableOfColumn(const SqlSelect& s, const SqlExpr* c) {
  // The qualifier is the part just before the column name, so for dbo.t.x it is t; an unqualified
  // x yields null.
  if (!c || c->kind != SqlExpr::Kind::Column || c->parts.size() < 2) return nullptr;
  return tableFor(s, c->parts[c->parts.size() - 2]);
}

// The first a.x = b.y equality of a condition (top-level AND terms only) joining the tables
// `left` and `right`; fills the field names in left/right order.
bool joinFields(const SqlSelect& s, const SqlExpr* cond, const SqlTableRef* left, const SqlTableRef* right,
                std::string& leftField, std::string& rightField) {
  if (!cond) return false;
  // || stops at the first AND branch that matches, so only the first qualifying equality fills the
  // fields.
  if (cond->kind == SqlExpr::Kind::Binary && cond->op == "AND")
    return joinFields(s, cond->args[0].get(), left, right, leftField, rightField) ||
           joinFields(s, cond->args[1].get(), left, right, leftField, rightField);
  if (cond->kind != SqlExpr::Kind::Binary || cond->op != "=") return false;
  const SqlExpr* a = cond->args[0].get();
  const SqlExpr* b = cond->args[1].get();
  const SqlTableRef* ta = tableOfColumn(s, a);
  const SqlTableRef* tb = tableOfColumn(s, b);
  if (!ta || !tb) return false;
  // An equality written b.y = a.x is swapped so the fields still come out in left/right order.
  if (ta == right && tb == left) {
    std::swap(a, b);
    std::swap(ta, tb);
  }
  // Equalities between other tables, or between a table and itself, are passed over.
  if (ta != left || tb != right) return false;
  leftField = a->parts.back();
  rightField = b->parts.back();
  return true;
}

// a.x = b.y terms of a WHERE clause that relate tables of two different comma-separated
// FROM terms: the joins written the old way.
void whereJoins(const SqlSelect& s, const SqlExpr* e, std::vector<SqlJoinFacts>& out) {
  if (!e) return;
  if (e->kind == SqlExpr::Kind::Binary && e->op == "AND") {
    whereJoins(s, e->args[0].get(), out);
    whereJoins(s, e->args[1].get(), out);
    return;
  }
  if (e->kind != SqlExpr::Kind::Binary || e->op != "=") return;
  const SqlTableRef* ta = tableOfColumn(s, e->args[0].get());
  const SqlTableRef* tb = tableOfColumn(s, e->args[1].get());
  // The same group means both tables sit in one FROM term, whose joins come from the FROM clause's
  // own list.
  if (!ta || !tb || ta->group == tb->group) return;
  // The check covers every entry already in out, including the joins taken from the FROM clause,
  // and matches the pair in either order.
  for (const auto& j : out)
    if ((text::iequals(j.leftTable, ta->name()) && text::iequals(j.rightTable, tb->name())) ||
        (text::iequals(j.leftTable, tb->name()) && text::iequals(j.rightTable, ta->name())))
      return;  // a second condition of the same join
  // Fields keep their written order: leftTable is the table of the column on the left of =.
  out.push_back({"INNER", ta->name(), tb->name(), e->args[0]->parts.back(), e->args[1]->parts.back()});
}

}  // namespace

bool sqlIsUpdatable(const SqlStatement& st) {
  // A set operation gives several selects; a crosstab is never updatable.
  if (st.selects.size() != 1 || st.transform) return false;
  const SqlSelect& s = st.selects.front();
  // A SELECT with no FROM tables has no rows to change; distinctRow is not tested, so DISTINCTROW
  // keeps rows updatable.
  if (s.distinct || s.into || !s.groupBy.empty() || s.having || s.tables.empty()) return false;
  for (const auto& item : s.items)
    if (hasAggregate(item.expr.get())) return false;
  return true;
}

bool SqlSelectParser::Parse(const std::string& sql, int16_t dialect) {
  // Cleared before parsing so a failed Parse leaves every accessor empty and Updatable false.
  updatable_ = false;
  table_.clear();
  joins_.clear();
  error_.clear();
  // An out-of-range dialect falls back to 1, the value the member table supplies.
  if (dialect < 1 || dialect > 5) dialect = 1;
  std::shared_ptr<SqlStatement> st;
  try {
    st = parseSqlSelect(sql, static_cast<DBMSKind>(dialect));
  } catch (const SqlSyntaxError& e) {
    error_ = e.message;
    return false;
  }
  updatable_ = sqlIsUpdatable(*st);
  const SqlSelect& s = st->selects.front();
  for (const auto& j : s.joins) {
    SqlJoinFacts f;
    f.type = j.type;
    const SqlTableRef& l = s.tables[static_cast<size_t>(j.left)];
    const SqlTableRef& r = s.tables[static_cast<size_t>(j.right)];
    f.leftTable = l.name();
    f.rightTable = r.name();
    // The result is ignored: without a plain a.x = b.y term, as for CROSS or USING joins, both
    // fields stay empty.
    joinFields(s, j.condition.get(), &l, &r, f.leftField, f.rightField);
    joins_.push_back(std::move(f));
  }
  // Appended after the FROM joins, so WHERE joins take the higher join numbers.
  whereJoins(s, s.where.get(), joins_);
  // The first listed table even when joins follow; a derived table gives an empty name.
  if (!s.tables.empty()) table_ = s.tables.front().name();
  return true;
}

const SqlJoinFacts& SqlSelectParser::join(int32_t n) const {
  static const SqlJoinFacts kNone;
  // Numbers outside 1..JoinCount give a shared empty record, so the accessors return empty strings
  // instead of failing.
  if (n < 1 || n > JoinCount()) return kNone;
  return joins_[static_cast<size_t>(n - 1)];
}

const MemberTable& SqlSelectParser::members() {
  // Built once on first call; the Variant values of 1 match the types of the dialect and
  // join-number parameters.
  static const MemberTable t("SqlSelectParser", {
      method("Parse", &SqlSelectParser::Parse, {Variant(int16_t(1))}),
      prop("Updatable", &SqlSelectParser::Updatable),
      prop("JoinCount", &SqlSelectParser::JoinCount),
      prop("TableName", &SqlSelectParser::TableName),
      method("JoinType", &SqlSelectParser::JoinType, {Variant(int32_t(1))}),
      method("LeftTable", &SqlSelectParser::LeftTable, {Variant(int32_t(1))}),
      method("RightTable", &SqlSelectParser::RightTable, {Variant(int32_t(1))}),
      method("LeftField", &SqlSelectParser::LeftField, {Variant(int32_t(1))}),
      method("RightField", &SqlSelectParser::RightField, {Variant(int32_t(1))}),
      prop("ErrorText", &SqlSelectParser::ErrorText),
  });
  return t;
}

}  // namespace vareru::data
