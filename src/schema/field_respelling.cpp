/*
 * Renames a project field to a new spelling and carries the rename into each setting that names
 * it. It also finds the project field whose name differs from a source column only in letter case.
 * RespellField first renames through the field collection and stops if that fails. Otherwise it
 * rewrites the table's key list, the single-name settings of the table and its fields, the master
 * and lookup settings of other tables that point at this table, and the project's security
 * settings. Each rewrite replaces only an exact match of the old name.
 */
#include "schema/field_respelling.h"

#include "core/text.h"
#include "model/diz.h"
#include "model/table_keys.h"

namespace vareru {

namespace {

// Writes the setting only when it equals `from` exactly, so a setting naming another field, or the
// same name in other letter case, is left alone.
void follow(SettingsHolder& h, const char* setting, const std::string& from, const std::string& to) {
  if (h.getString(setting) == from) h.putString(setting, to);
}

// A comma list of names (a key) with `from` spelled `to`; quoted items are compared unquoted
// and written plain, as keys are read.
std::string followList(const std::string& list, const std::string& from, const std::string& to) {
  // An empty key is returned as it is.
  if (list.empty()) return list;
  std::string out;
  for (const std::string& item : text::split(list, ",")) {
    std::string name(text::trimSpaces(item));
    // Items are trimmed; only a matching item is replaced. Example: with from "id" and to "ID",
    // the list ` "id" , name` becomes `ID,name`.
    if (UnquoteName(name) == from) name = to;
    out += (out.empty() ? "" : ",") + name;
  }
  return out;
}

}  // namespace

DIZField* FieldInOtherCase(DIZFields& fields, const std::string& name,
                           const std::function<bool(const std::string&)>& sourceHas) {
  // Positions in the collection run from 1 to Count.
  for (int32_t i = 1, n = fields.Count(); i <= n; ++i) {
    DIZField* f = fields.at(i);
    const std::string own = f->FldName();
    // Skips the exact name itself, and any field whose own spelling the source still has, since
    // that field matches a column of its own.
    if (own != name && text::iequals(own, name) && !sourceHas(own)) return f;
  }
  return nullptr;
}

void RespellField(DIZ& project, DIZTable& table, const std::string& from, const std::string& to) {
  Ref<DIZFields> fields = table.Fields();
  // When the collection refuses the rename, nothing else is changed, so no setting is pointed at a
  // name the table does not hold.
  if (!fields->Change(from, to)) return;
  table.setTblKey(followList(table.TblKey(), from, to));
  follow(table, "TblUserIDFld", from, to);
  follow(table, "TblDetailFld", from, to);
  for (int32_t i = 1, n = fields->Count(); i <= n; ++i)
    for (const char* s : {"FileNameFld", "FileTypeFld", "FileSizeFld"}) follow(*fields->at(i), s, from, to);
  // This table's name picks out the master links, lookups and security settings that refer to it.
  const std::string name = table.TblName();
  Ref<DIZTables> tables = project.currentDatabase()->tables();
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i) {
    DIZTable* other = tables->at(i);
    if (other->TblMasterTbl() == name) follow(*other, "TblMasterFld", from, to);
    Ref<DIZFields> otherFields = other->Fields();
    for (int32_t j = 1, m = otherFields->Count(); j <= m; ++j) {
      DIZField* f = otherFields->at(j);
      if (f->FldTagLnkTbl() != name) continue;
      for (const char* s : {"FldTagLnkFld", "FldTagLnkDisplay", "FldTagLnkDisp2", "FldTagLnkOrderBy"}) follow(*f, s, from, to);
    }
  }
  if (project.SecTbl() == name)
    for (const char* s : {"SecLoginIDFld", "SecPasswdFld", "SecEmailFld"}) follow(project, s, from, to);
}

}  // namespace vareru
