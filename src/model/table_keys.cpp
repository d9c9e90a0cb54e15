/*
 * Keeps a table's TblKey text and its fields' FldIsPrimaryKey marks consistent in both directions.
 * MarkKeyFields splits TblKey on commas and unquotes each name before comparing it with field
 * names. RebuildTableKeys goes the other way for every table of the current database, joining the
 * marked field names and sorting the list.
 */
#include "model/table_keys.h"

#include "model/diz.h"
#include "support/common_utils.h"

namespace vareru {

std::string UnquoteName(std::string_view name) {
  std::string s(name);
  // A lone double quote is both the first and the last character; it is left as it is.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    s = s.substr(1, s.size() - 2);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      out.push_back(s[i]);
      // Skips the second quote of a doubled pair, so the quoted text "a""b" comes out as a"b.
      if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') ++i;
    }
    s = std::move(out);
  }
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  return s;
}

void MarkKeyFields(DIZTable& table) {
  std::vector<std::string> keys;
  const std::string tblKey = table.TblKey();
  if (!tblKey.empty())
    for (const std::string& item : text::split(tblKey, ",")) keys.push_back(UnquoteName(item));
  Ref<DIZFields> fields = table.Fields();
  for (int32_t i = 1, n = fields->Count(); i <= n; ++i) {
    DIZField* f = fields->at(i);
    const std::string name = f->FldName();
    bool isKey = false;
    // Matching is exact and case-sensitive; a name listed twice still marks the field once.
    for (const std::string& k : keys) isKey = isKey || k == name;
    f->setFldIsPrimaryKey(isKey);
  }
}

void RebuildTableKeys(DIZ& project) {
  DIZDatabase* db = project.currentDatabase();
  if (!db) return;
  Ref<DIZTables> tables = db->tables();
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i) {
    DIZTable* t = tables->at(i);
    std::string list;
    Ref<DIZFields> fields = t->Fields();
    for (int32_t j = 1, m = fields->Count(); j <= m; ++j) {
      DIZField* f = fields->at(j);
      if (!f->FldIsPrimaryKey()) continue;
      if (!list.empty()) list += ",";
      list += f->FldName();
    }
    t->setTblKey(SortCommaList(Variant(list)));
  }
}

}  // namespace vareru
