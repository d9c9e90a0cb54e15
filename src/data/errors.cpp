/*
 * Presents a connection's provider error records to scripts. assign rebuilds the list from fresh
 * records, Item reads it by position, newEnum enumerates a copy of the list, and the member tables
 * expose these with Description and Item as the default members.
 */
#include "data/errors.h"

#include "data/properties.h"

namespace vareru::data {

Ref<Error> Errors::Item(int32_t index) const {
  // Negative and too-large positions go to throwItemNotFound and never reach the vector.
  if (index < 0 || index >= Count()) throwItemNotFound("ADODB.Errors");
  return items_[static_cast<size_t>(index)];
}

Ref<AutoEnumerator> Errors::newEnum() {
  std::vector<Variant> items(items_.begin(), items_.end());
  return makeRef<ListEnumerator>(std::move(items));
}

void Errors::assign(const std::vector<ErrorRecord>& records) {
  items_.clear();
  for (const auto& r : records) items_.push_back(makeRef<Error>(r));
}

const MemberTable& Error::members() {
  static const MemberTable t("Error", {
      prop("Description", &Error::Description).asDefault(),
      prop("Number", &Error::Number),
      prop("Source", &Error::Source),
      prop("SQLState", &Error::SQLState),
      prop("NativeError", &Error::NativeError),
  });
  return t;
}

const MemberTable& Errors::members() {
  static const MemberTable t("Errors", {
      prop("Item", &Errors::Item).asDefault(),
      prop("Count", &Errors::Count),
      method("Clear", &Errors::Clear),
  });
  return t;
}

}  // namespace vareru::data
