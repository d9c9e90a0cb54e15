#include "model/diz_tables.h"

#include "model/make_var_name.h"

namespace vareru {

const MemberTable& DIZTables::members() {
  static const MemberTable t("DIZTables", {
      prop("curName", &DIZTables::curName),
      prop("curSeq", &DIZTables::curSeq),
      method("Add", &DIZTables::Add),
      method("Change", &DIZTables::Change),
      prop("Count", &DIZTables::Count),
      method("Delete", &DIZTables::Delete),
      method("TableExist", &DIZTables::TableExist),
      prop("Item", &DIZTables::Item).asDefault(),
      method("Seq", &DIZTables::Seq),
      method("SetItem", &DIZTables::SetItem),
      method("SetSeq", &DIZTables::SetSeq),
      method("NewEnum_tbl", &DIZTables::NewEnum_tbl),
  });
  return t;
}

bool DIZTables::Add(const std::string& Name) {
  if (Name.empty() || list_.byName(Name)) return false;
  auto t = makeRef<DIZTable>();
  t->setTblName(Name);
  list_.append(t, Name);
  return true;
}

bool DIZTables::Change(const std::string& OldName, const std::string& NewName) {
  DIZTable* e = list_.rename(OldName, NewName);
  if (!e) return false;
  e->setTblVar(MakeVarName(NewName, ""));
  return true;
}

}  // namespace vareru
