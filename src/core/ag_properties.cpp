#include "core/ag_properties.h"

namespace vareru {

namespace {

// What a missing property turns into: the error a caller of the bag sees instead of an object.
[[noreturn]] void missingProperty(const Variant& index) {
  std::string what = index.isString() ? "'" + index.stringValue() + "'" : "at position " + toString(index);
  throw AutoError(err::ObjectRequired, "Object required: no property " + what);
}

}  // namespace

AGProperties::AGProperties() : items_(makeRef<CSuperCollection>()), names_(std::make_shared<BagNames>()) {
  items_->setCompareMode(CSuperCollection::TextCompare);
}

const MemberTable& AGProperties::members() {
  using B = AGProperties;
  static const MemberTable t("AGProperties", {
      method("Add", &B::Add, {Variant("String"), Variant(false), Variant(int32_t(0)), Variant(true), Variant(true)}),
      prop("Count", &B::Count),
      method("Delete", &B::Delete),
      method("PropertyExist", &B::PropertyExist),
      prop("Item", &B::Item).asDefault(),
      method("NewEnum_prp", &B::NewEnum_prp),
  });
  return t;
}

int32_t AGProperties::exactPosition(std::string_view name) const {
  if (!names_->renamed) {
    // Every name is still its own key, and keys are unique ignoring case: the only candidate
    // is the key that matches ignoring case.
    int32_t p = items_->KeyExists(name);
    return p != NoPosition && propertyAt(p)->Name() == name ? p : 0;
  }
  for (int32_t p = 1; p <= Count(); ++p)
    if (propertyAt(p)->Name() == name) return p;
  return 0;
}

bool AGProperties::PropertyExist(const Variant& Index) const {
  return Index.isString() && exactPosition(Index.stringValue()) > 0;
}

bool AGProperties::Add(const std::string& Name, const std::string& DataType, bool RegSave, int32_t RegFormat,
                       bool FileSave, bool Sync) {
  if (Name.empty() || exactPosition(Name) > 0) return false;
  auto p = makeRef<AGProperty>();
  p->name_ = Name;
  p->dataType_ = DataType;
  p->regSave_ = RegSave;
  p->regFormat_ = RegFormat;
  p->fileSave_ = FileSave;
  p->sync_ = Sync;
  p->bag_ = names_;
  items_->Add(Variant(p), Name);
  names_->touch();
  return true;
}

Variant AGProperties::Delete(const Variant& Index) {
  if (!Index.isString() || Index.stringValue().empty()) return Variant(false);
  const int32_t p = exactPosition(Index.stringValue());
  if (p == 0) return Variant(false);
  // Removed by the position found, not by a second lookup of the name as a key: once a
  // property has been renamed, its name and its key differ, and a key lookup would miss it or
  // hit a different property.
  Ref<AGProperty> gone(propertyAt(p));
  if (names_->watched == gone.get()) names_->watched = nullptr;
  names_->touch();
  gone->bag_.reset();
  items_->Remove(Variant(p));
  return Variant(true);
}

Ref<AGProperty> AGProperties::Item(const Variant& Index) const {
  Variant item = items_->Item(Index);
  AGProperty* p = static_cast<AGProperty*>(item.objectValue());
  if (!p) missingProperty(Index);
  return Ref<AGProperty>(p);
}

AGProperty* AGProperties::find(std::string_view name) const { return property(items_->find(name)); }

AGProperty& AGProperties::at(std::string_view name) const {
  AGProperty* p = find(name);
  if (!p) missingProperty(Variant(name));
  return *p;
}

AGProperty* AGProperties::propertyAt(int32_t position) const { return property(items_->itemAt(position)); }

void AGProperties::watch(std::string_view name, std::shared_ptr<SettingWatch> w) {
  names_->watched = w ? find(name) : nullptr;
  names_->watch = std::move(w);
}

}  // namespace vareru
