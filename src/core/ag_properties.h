#pragma once
// AGProperties: the property bag in which every object of the project model keeps its
// settings. An ordered collection of AGProperty entries keyed by name (letter case ignored for
// the key), in the order they were added, which is the order of the owner's setting table.
// The bag owns its properties.
//
// Two name comparisons meet here, on purpose: Item finds a property by its key ignoring case,
// while PropertyExist and Delete compare names exactly. So Add of a name that differs from an
// existing one only in case gets past the exact check and is refused by the key index with the
// duplicate-key error.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/ag_property.h"
#include "core/super_collection.h"

namespace vareru {

class AGProperties : public AutoClass<AGProperties> {
 public:
  AGProperties();
  static const MemberTable& members();

  // Adds a property with an empty Value; false when the name is empty or already present
  // (exactly), raises 457 when it differs from a present key only in case.
  bool Add(const std::string& Name, const std::string& DataType = "String", bool RegSave = false,
           int32_t RegFormat = 0, bool FileSave = true, bool Sync = true);
  int32_t Count() const { return items_->Count(); }
  // Removes the property with exactly this name; false when there is none.
  Variant Delete(const Variant& Index);
  // Whether a property has exactly this name; a number never names one.
  bool PropertyExist(const Variant& Index) const;
  // The property for a key (letter case ignored) or a position from 1; raises when absent.
  Ref<AGProperty> Item(const Variant& Index) const;
  Ref<AutoEnumerator> NewEnum_prp() { return items_->NewEnum(); }
  Ref<AutoEnumerator> newEnum() override { return NewEnum_prp(); }

  // Typed access for C++ callers. find ignores case like Item and is a binary search over the
  // key index; null when absent. at raises as Item does.
  AGProperty* find(std::string_view name) const;
  AGProperty& at(std::string_view name) const;
  // The property at a position from 1, null outside 1..Count.
  AGProperty* propertyAt(int32_t position) const;
  // Position of the property whose Name is exactly `name`, or 0.
  int32_t exactPosition(std::string_view name) const;

  // Raises `w` whenever the property `name` (as find finds it) may read differently: a new value,
  // or a property added, deleted or renamed in this bag. A null `w` ends the watch. A bag has
  // one watch at a time.
  void watch(std::string_view name, std::shared_ptr<SettingWatch> w);
  // Whether `w` is this bag's watch.
  bool watchedBy(const SettingWatch* w) const { return names_->watch.get() == w; }

 private:
  static AGProperty* property(const Variant* item) {
    return item ? static_cast<AGProperty*>(item->objectValue()) : nullptr;
  }
  Ref<CSuperCollection> items_;
  std::shared_ptr<BagNames> names_;
};

}  // namespace vareru
