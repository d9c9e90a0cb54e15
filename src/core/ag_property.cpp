#include "core/ag_property.h"

namespace vareru {

const MemberTable& AGProperty::members() {
  using P = AGProperty;
  static const MemberTable t("AGProperty", {
      prop("Name", &P::Name, &P::setName),
      prop("Key", &P::Key, &P::setKey),
      prop("DataType", &P::DataType, &P::setDataType),
      prop("Value", &P::Value, &P::setValue).asDefault(),
      prop("RegSave", &P::RegSave, &P::setRegSave),
      prop("RegFormat", &P::RegFormat, &P::setRegFormat),
      prop("FileSave", &P::FileSave, &P::setFileSave),
      prop("Sync", &P::Sync, &P::setSync),
  });
  return t;
}

void AGProperty::setName(const std::string& v) {
  if (bag_ && v != name_) bag_->renamed = true;
  name_ = v;
}

}  // namespace vareru
