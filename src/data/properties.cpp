/*
 * Implements the property collection. put adds or overwrites entries, find looks them up by name
 * without regard to case, and Item resolves names or positions through lookupItem. The member
 * tables expose Value, Name, Type, Item and Count.
 */
#include "data/properties.h"

#include "data/data_types.h"
#include "data/item_lookup.h"
#include "data/provider.h"

namespace vareru::data {

void throwItemNotFound(std::string_view source) {
  throw ProviderError(hr::ItemNotFound,
                      "Item cannot be found in the collection corresponding to the requested name or ordinal.",
                      std::string(source));
}

Ref<Property> Properties::Item(const Variant& index) const {
  if (auto p = lookupItem(items_, index)) return p;
  // A nonzero number set through setNotFoundError replaces the standard collection error; the
  // initial zero keeps it.
  if (notFound_.number) throw AutoError(notFound_.number, notFound_.text, notFound_.source);
  throwItemNotFound("ADODB.Properties");
}

Ref<AutoEnumerator> Properties::newEnum() {
  // The enumerator walks a copy of the list, so properties added while it runs are not seen.
  std::vector<Variant> items(items_.begin(), items_.end());
  return makeRef<ListEnumerator>(std::move(items));
}

void Properties::put(const std::string& name, Variant value) {
  // A name that matches in any letter case keeps its first spelling and position, and only its
  // value is replaced.
  if (Property* p = find(name)) {
    p->setValue(value);
    return;
  }
  items_.push_back(makeRef<Property>(name, std::move(value)));
}

// Linear scan that returns the first case-insensitive match as a pointer borrowed from items_.
Property* Properties::find(std::string_view name) const {
  for (const auto& p : items_)
    if (text::iequals(p->Name(), name)) return p.get();
  return nullptr;
}

const MemberTable& Property::members() {
  static const MemberTable t("Property", {
      prop("Value", &Property::Value, &Property::setValue).asDefault(),
      prop("Name", &Property::Name),
      prop("Type", &Property::Type),
  });
  return t;
}

const MemberTable& Properties::members() {
  static const MemberTable t("Properties", {
      prop("Item", &Properties::Item).asDefault(),
      prop("Count", &Properties::Count),
  });
  return t;
}

}  // namespace vareru::data
