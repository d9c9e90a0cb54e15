#include "model/diz_fields.h"

#include "model/make_var_name.h"

namespace vareru {

const MemberTable& DIZFields::members() {
  static const MemberTable t("DIZFields", {
      prop("curName", &DIZFields::curName),
      prop("curSeq", &DIZFields::curSeq),
      method("Add", &DIZFields::Add),
      method("Change", &DIZFields::Change),
      prop("Count", &DIZFields::Count),
      method("Delete", &DIZFields::Delete),
      method("FieldExist", &DIZFields::FieldExist),
      prop("Item", &DIZFields::Item).asDefault(),
      method("Seq", &DIZFields::Seq),
      method("SetItem", &DIZFields::SetItem),
      method("SetSeq", &DIZFields::SetSeq),
      method("NewEnum_fld", &DIZFields::NewEnum_fld),
  });
  return t;
}

bool DIZFields::Add(const std::string& Name) {
  if (Name.empty() || list_.byName(Name)) return false;
  auto f = makeRef<DIZField>();
  f->setFldName(Name);
  list_.append(f, Name);
  return true;
}

bool DIZFields::Change(const std::string& OldName, const std::string& NewName) {
  DIZField* e = list_.rename(OldName, NewName);
  if (!e) return false;
  e->setFldVar(MakeVarName(NewName, "x_"));
  return true;
}

}  // namespace vareru
