/*
 * Keeps a property's bag informed: a real rename marks the bag's names as differing from their
 * keys, so exact-name lookups scan every property, and raises the bag's watch, as a new value of
 * the watched property may.
 */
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
  // Assigning the same name, or renaming a property that is in no bag, touches nothing.
  if (bag_ && v != name_) {
    bag_->renamed = true;
    bag_->touch();
  }
  name_ = v;
}

void AGProperty::noteNewValue(const Variant& v) const {
  // The same text again (a project file restating a name) leaves an index valid.
  if (!(v.isString() && value_.isString() && v.stringValue() == value_.stringValue())) bag_->touch();
}

}  // namespace vareru
