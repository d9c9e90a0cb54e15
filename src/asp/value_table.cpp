/*
 * Keeps named values as pairs of name and encoded bytes in a vector, in the order they were first
 * set. find scans linearly and ignores letter case. set encodes before it touches the table, so a
 * refused object leaves the table unchanged. Each read decodes afresh. encode writes every pair as
 * two length-prefixed strings; decode reads pairs until the bytes run out.
 */
#include "asp/value_table.h"

#include <cstring>

#include "asp/value_codec.h"
#include "core/auto_error.h"
#include "core/text.h"

namespace vareru::asp {

size_t ValueTable::find(std::string_view name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (text::iequals(items_[i].first, name)) return i;
  return std::string::npos;
}

Variant ValueTable::get(std::string_view name) const {
  size_t i = find(name);
  // A missing name reads as Empty, not as an error.
  return i == std::string::npos ? Variant() : decodeValue(items_[i].second);
}

// at() throws std::out_of_range for a bad index, whereas removeAt raises SubscriptOutOfRange.
Variant ValueTable::valueAt(size_t index) const { return decodeValue(items_.at(index).second); }

void ValueTable::set(std::string_view name, const Variant& value, std::string_view where) {
  std::string encoded = encodeValue(value, where);
  size_t i = find(name);
  // Replacing keeps the entry's position and the spelling first stored: setting "USER" after
  // "user" changes only the value.
  if (i == std::string::npos) items_.emplace_back(std::string(name), std::move(encoded));
  else items_[i].second = std::move(encoded);
}

void ValueTable::remove(std::string_view name) {
  size_t i = find(name);
  if (i != std::string::npos) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

void ValueTable::removeAt(size_t index) {
  if (index >= items_.size()) throw AutoError(err::SubscriptOutOfRange);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

namespace {
void putText(std::string& out, std::string_view s) {
  uint32_t n = static_cast<uint32_t>(s.size());
  char b[4];
  std::memcpy(b, &n, 4);
  out.append(b, 4);
  out.append(s);
}
// Returns false rather than raising, so decode reports one error for a short name or a short value
// alike.
bool getText(std::string_view s, size_t& i, std::string& out) {
  uint32_t n;
  if (s.size() - i < 4) return false;
  std::memcpy(&n, s.data() + i, 4);
  i += 4;
  if (s.size() - i < n) return false;
  out.assign(s.substr(i, n));
  i += n;
  return true;
}
}  // namespace

// A name "a" with 3 bytes of encoded value takes 4 + 1 + 4 + 3 = 12 bytes.
std::string ValueTable::encode() const {
  std::string out;
  for (const auto& [name, value] : items_) {
    putText(out, name);
    putText(out, value);
  }
  return out;
}

ValueTable ValueTable::decode(std::string_view bytes) {
  ValueTable t;
  size_t i = 0;
  while (i < bytes.size()) {
    std::string name, value;
    // A name without its value, or a length longer than the bytes left, makes the whole table
    // damaged.
    if (!getText(bytes, i, name) || !getText(bytes, i, value))
      throw AutoError(err::TypeMismatch, "Stored session values are damaged.", "Active Server Pages");
    t.items_.emplace_back(std::move(name), std::move(value));
  }
  return t;
}

}  // namespace vareru::asp
