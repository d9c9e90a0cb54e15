/*
 * Implements the script Dictionary on two structures: entries_ holds each key, item and live flag
 * in insertion order, and index_ maps a normalized KeyId to that entry's position. Every lookup
 * first passes the script key through idOf, which folds texts to lower case under a non-zero
 * CompareMode and turns numbers into a double. Remove only marks an entry dead and empties it, so
 * positions stored in index_ stay valid. compact rebuilds both structures once there are more than
 * 32 slots and fewer than half are live. Items, Keys and enumeration skip dead entries, so they
 * give the live entries in insertion order.
 */
#include "vbscript/lib/dictionary.h"

#include <functional>

#include "core/text.h"

namespace vareru::vbs {

namespace {

// The error of Remove and Key for a key the dictionary lacks.
[[noreturn]] void notFound() { throw AutoError(err::ElementNotFound); }

}  // namespace

// Item is the default property, so both reading d(k) and assigning d(k) = v reach Item and
// setItem.
const MemberTable& Dictionary::members() {
  static const MemberTable t("Dictionary", {
      method("Add", &Dictionary::Add),
      method("Exists", &Dictionary::Exists),
      prop("Item", &Dictionary::Item, &Dictionary::setItem).asDefault(),
      method("Items", &Dictionary::Items),
      method("Keys", &Dictionary::Keys),
      raw("Key", nullptr, [](AutoObject& o, std::span<Variant> a) {
        // Key has no getter and takes the old key and the new key, so the raw handler checks
        // itself that exactly two arguments arrived.
        if (a.size() != 2) throw AutoError(err::WrongArgCount);
        static_cast<Dictionary&>(o).setKey(a[0], a[1]);
        return Variant();
      }),
      method("Remove", &Dictionary::Remove),
      method("RemoveAll", &Dictionary::RemoveAll),
      prop("Count", &Dictionary::Count),
      prop("CompareMode", &Dictionary::CompareMode, &Dictionary::setCompareMode),
  });
  return t;
}

size_t Dictionary::KeyHash::operator()(const KeyId& k) const {
  switch (k.kind) {
    // Equal KeyIds must hash equally. 0.0 and -0.0 compare equal but may hash differently, so any
    // zero is hashed as +0.0.
    case KeyId::Number: return std::hash<double>()(k.number == 0 ? 0.0 : k.number);
    case KeyId::Text: return std::hash<std::string>()(k.text);
    case KeyId::Object: return std::hash<const void*>()(k.object);
    // Empty and Null carry no value, so their kind number is the whole hash.
    default: return k.kind;
  }
}

// Boolean, the integer types, Single, Double, Currency and Date all become a double, so a Date and
// a Double with the same value are one key. Objects are keyed by pointer identity. Any other type,
// an array for instance, raises TypeMismatch.
Dictionary::KeyId Dictionary::idOf(const Variant& key) const {
  KeyId id;
  switch (key.type()) {
    case VT::Empty: id.kind = KeyId::Empty; break;
    case VT::Null: id.kind = KeyId::Null; break;
    case VT::String:
      id.kind = KeyId::Text;
      // Under any non-zero mode "A" and "a" collide. The entry still keeps the key Variant as
      // given, and Keys returns that.
      id.text = compareMode_ == 0 ? key.stringValue() : text::lower(key.stringValue());
      break;
    case VT::Object:
      id.kind = KeyId::Object;
      id.object = key.objectValue();
      break;
    case VT::Boolean: case VT::Byte: case VT::Integer: case VT::Long: case VT::Single: case VT::Double:
    case VT::Currency: case VT::Date:
      id.kind = KeyId::Number;
      id.number = toDouble(key);
      break;
    default: throw AutoError(err::TypeMismatch);
  }
  return id;
}

long Dictionary::find(const Variant& key) const {
  auto it = index_.find(idOf(key));
  return it == index_.end() ? -1 : static_cast<long>(it->second);
}

void Dictionary::append(const KeyId& id, const Variant& key, const Variant& item) {
  // The new entry's position is the vector size before push_back. live_ counts entries that have
  // not been removed, and Count reports it.
  index_.emplace(id, entries_.size());
  entries_.push_back(Entry{key, item, true});
  ++live_;
}

void Dictionary::Add(const Variant& key, const Variant& item) {
  KeyId id = idOf(key);
  // On a duplicate, nothing is stored and KeyAlreadyExists is raised.
  if (index_.count(id)) throw AutoError(err::KeyAlreadyExists);
  append(id, key, item);
}

bool Dictionary::Exists(const Variant& key) const { return find(key) >= 0; }

Variant Dictionary::Item(const Variant& key) {
  KeyId id = idOf(key);
  auto it = index_.find(id);
  if (it != index_.end()) return entries_[it->second].item;
  // Reading therefore has a side effect: Count grows by one.
  append(id, key, Variant());
  return Variant();
}

void Dictionary::setItem(const Variant& key, const Variant& item) {
  KeyId id = idOf(key);
  auto it = index_.find(id);
  // Only the item is replaced. The stored key keeps its first form, so after d(1) = a and then
  // d(1.0) = b, Keys still shows 1.
  if (it != index_.end()) entries_[it->second].item = item;
  else append(id, key, item);
}

void Dictionary::setKey(const Variant& key, const Variant& newKey) {
  KeyId from = idOf(key);
  auto it = index_.find(from);
  if (it == index_.end()) notFound();
  KeyId to = idOf(newKey);
  // The same identity (for example, a change of letter case under text comparison) only replaces
  // the stored key Variant, and the index is left as it is.
  if (to == from) {
    entries_[it->second].key = newKey;
    return;
  }
  // Only the index entry moves to the new id. The entry keeps its slot, so its place in Keys and
  // Items is unchanged.
  if (index_.count(to)) throw AutoError(err::KeyAlreadyExists);
  size_t at = it->second;
  index_.erase(it);
  index_.emplace(std::move(to), at);
  entries_[at].key = newKey;
}

void Dictionary::Remove(const Variant& key) {
  auto it = index_.find(idOf(key));
  if (it == index_.end()) notFound();
  Entry& e = entries_[it->second];
  index_.erase(it);
  e.live = false;
  // Release what the entry held now: an item's Class_Terminate runs at Remove.
  Variant k = std::move(e.key), v = std::move(e.item);
  // The fields are reset to Empty explicitly rather than left in a moved-from state.
  e.key = Variant();
  e.item = Variant();
  --live_;
  // Small tables keep their dead slots. For example, 40 slots with 19 live are compacted, while 40
  // slots with 20 live are not.
  if (entries_.size() > 32 && live_ < entries_.size() / 2) compact();
}

// Positions shift, so the index is rebuilt from each kept key through idOf. This uses the current
// compareMode_, which cannot change while live entries exist.
void Dictionary::compact() {
  std::vector<Entry> kept;
  kept.reserve(live_);
  for (Entry& e : entries_)
    if (e.live) kept.push_back(std::move(e));
  entries_ = std::move(kept);
  index_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(idOf(entries_[i].key), i);
}

void Dictionary::RemoveAll() {
  // The entries are moved to a local first, so the dictionary is already empty when their contents
  // are destroyed at the end of the call.
  std::vector<Entry> old = std::move(entries_);
  entries_.clear();
  index_.clear();
  live_ = 0;
}

// The array is built from the live items in insertion order. Later changes to the dictionary do
// not alter it.
Ref<SafeArray> Dictionary::Items() const {
  std::vector<Variant> out;
  out.reserve(live_);
  for (const Entry& e : entries_)
    if (e.live) out.push_back(e.item);
  return SafeArray::fromValues(std::move(out));
}

Ref<SafeArray> Dictionary::Keys() const {
  std::vector<Variant> out;
  out.reserve(live_);
  for (const Entry& e : entries_)
    if (e.live) out.push_back(e.key);
  return SafeArray::fromValues(std::move(out));
}

void Dictionary::setCompareMode(int32_t mode) {
  // Any non-negative mode is accepted. idOf treats 0 as binary comparison and every other value as
  // text comparison.
  if (mode < 0 || live_ > 0) throw AutoError(err::InvalidProcedureCall);
  compareMode_ = mode;
}

// For Each walks the keys as they were when the loop began.
Ref<AutoEnumerator> Dictionary::newEnum() { return makeRef<ListEnumerator>(std::move(Keys()->data())); }

}  // namespace vareru::vbs
