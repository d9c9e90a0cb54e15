/*
 * Works out the key of a saved select by parsing its SQL. A statement the parser rejects, or one
 * it reports as not updatable, gets no key. A select over one table takes that table's key when
 * the view shows that field. A select with exactly one join, which must be INNER, takes a side's
 * key chosen by comparing the join fields with each table's key. Any other shape leaves the key
 * empty.
 */
#include "schema/view_key.h"

#include "core/text.h"
#include "data/sql/sql_select_parser.h"
#include "support/common_utils.h"

namespace vareru {

namespace {

std::string_view trimmed(std::string_view s) { return text::trimSpaces(s); }

std::string withoutBrackets(std::string_view s) {
  if (!s.empty() && s.front() == '[') s.remove_prefix(1);
  if (!s.empty() && s.back() == ']') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

std::string qualifiedJoinName(std::string_view table, std::string_view field) {
  std::string_view t = trimmed(table), f = trimmed(field);
  // Only the text after the first dot is kept, so "Orders.ID" and "ID" give the same name for the
  // same table.
  if (size_t dot = f.find('.'); dot != std::string_view::npos) f = trimmed(f.substr(dot + 1));
  return "[" + withoutBrackets(t) + "].[" + withoutBrackets(f) + "]";
}

ViewKey findViewKey(const std::string& sql, const std::function<std::string(const std::string&)>& keyOf,
                    const std::function<bool(const std::string&)>& viewHasField) {
  ViewKey out;
  auto parser = makeRef<data::SqlSelectParser>();
  if (!parser->Parse(sql, 1)) return out;
  out.updatable = parser->Updatable();
  if (!out.updatable) return out;
  if (parser->JoinCount() == 0) {
    std::string key = keyOf(parser->TableName());
    if (!key.empty() && viewHasField(key)) out.key = SortCommaList(Variant(key));
    return out;
  }
  if (parser->JoinCount() != 1) return out;
  const std::string leftTable = parser->LeftTable(1), rightTable = parser->RightTable(1);
  const std::string leftField = parser->LeftField(1), rightField = parser->RightField(1);
  const std::string leftKey = keyOf(leftTable), rightKey = keyOf(rightTable);
  if (leftKey.empty() || rightKey.empty() || parser->JoinType(1) != "INNER") return out;
  std::string viewKey;
  // The first test compares normalised names, as in [A].[ID] = [B].[ID] with both keys ID. The two
  // fallbacks compare the raw strings, so a bracketed or qualified join field only ever matches in
  // the first test.
  if (qualifiedJoinName(leftTable, leftKey) == qualifiedJoinName(leftTable, leftField) &&
      qualifiedJoinName(rightTable, rightKey) == qualifiedJoinName(rightTable, rightField))
    viewKey = leftKey;  // one row of each side: the left one's key serves
  else if (leftField == leftKey)
    viewKey = rightKey;  // the left side is the parent: its rows repeat, the right side's key is unique
  else if (rightField == rightKey)
    viewKey = leftKey;
  if (!viewKey.empty() && viewHasField(viewKey)) {
    out.key = SortCommaList(Variant(viewKey));
    out.fromJoin = true;
  }
  return out;
}

}  // namespace vareru
