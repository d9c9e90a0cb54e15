#include "core/super_collection.h"

#include <algorithm>
#include <limits>

#include "core/collection_enumerator.h"
#include "core/collection_keys.h"

namespace vareru {

namespace {

AutoError collectionError(int32_t number) { return AutoError(number); }

// A position that no range contains: numbers too large for 32 bits, and NaN.
constexpr int64_t kNowhere = std::numeric_limits<int64_t>::min();

// An index argument: a position (numbers) or a key (texts). Other types are refused, so that
// a date or a boolean is never taken for a position by accident.
struct IndexArg {
  bool isKey = false;
  int64_t position = kNowhere;
  std::string_view key;
};

IndexArg classify(const Variant& v) {
  IndexArg a;
  switch (v.type()) {
    case VT::Byte: a.position = v.byteValue(); break;
    case VT::Integer: a.position = v.intValue(); break;
    case VT::Long: a.position = v.longValue(); break;
    case VT::Single:
    case VT::Double: {
      double d = roundHalfEven(v.type() == VT::Single ? v.singleValue() : v.doubleValue());
      if (d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())
        a.position = static_cast<int64_t>(d);
      break;
    }
    case VT::String:
      a.isKey = true;
      a.key = v.stringValue();
      break;
    default: throw collectionError(err::InvalidDatatype);
  }
  return a;
}

}  // namespace

CSuperCollection::CSuperCollection() : link_(std::make_shared<CollectionLink>()) { link_->collection = this; }

CSuperCollection::~CSuperCollection() { link_->collection = nullptr; }

const MemberTable& CSuperCollection::members() {
  using C = CSuperCollection;
  static const MemberTable t("CSuperCollection", {
      prop("CompareMode", &C::CompareMode, &C::setCompareMode),
      prop("AllowItemAsignments", &C::AllowItemAsignments, &C::setAllowItemAsignments),
      prop("BaseIndex", &C::BaseIndex, &C::setBaseIndex),
      method("Add", &C::Add, {Variant(""), Variant(int32_t(InsertLast)), Variant(NoPosition)}),
      prop("Count", &C::Count),
      prop("Item", &C::Item, &C::setItem).asDefault(),
      method("Remove", &C::Remove),
      method("ChangeKey", &C::ChangeKey),
      method("ChangeKeyForIndex", &C::ChangeKeyForIndex),
      method("Key", &C::Key),
      method("KeyExists", &C::KeyExists),
      method("Keys", &C::Keys),
      method("MoveItem", &C::MoveItem),
      method("Clear", &C::Clear),
      method("NewEnum", &C::NewEnum),
  });
  return t;
}

void CSuperCollection::setCompareMode(int32_t eNewVal) {
  if (Count() > 0) throw collectionError(err::CollectionAlreadyInitialized);
  if (eNewVal != BinaryCompare && eNewVal != TextCompare) throw collectionError(err::SubscriptOutOfRange);
  compareMode_ = eNewVal;
}

void CSuperCollection::setBaseIndex(int32_t nNewVal) {
  if (Count() > 0) throw collectionError(err::CollectionAlreadyInitialized);
  if (nNewVal == base_) return;
  Clear();
  base_ = nNewVal;
}

// --- keys ---

int CSuperCollection::compareKeys(std::string_view a, std::string_view b) const {
  return compareMode_ == TextCompare ? text::icompare(a, b) : text::compare(a, b);
}

CSuperCollection::KeySearch CSuperCollection::searchKey(std::string_view key) const {
  size_t lo = 0, hi = keyIndex_.size();
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    int c = compareKeys(keyOfRecord(mid), key);
    if (c == 0) return {mid, true};
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  return {lo, false};
}

int64_t CSuperCollection::indexOfKey(std::string_view key) const {
  if (key.empty()) return -1;
  KeySearch s = searchKey(key);
  return s.found ? keyIndex_[s.record] : -1;
}

size_t CSuperCollection::recordOfIndex(size_t index) const {
  const std::string& key = slots_[positions_[index]].key;
  if (key.empty()) return keyIndex_.size();
  KeySearch s = searchKey(key);
  return s.found ? s.record : keyIndex_.size();
}

// --- positions ---

int32_t CSuperCollection::lastPosition() const {
  return positions_.empty() ? base_ : static_cast<int32_t>(base_ + static_cast<int64_t>(positions_.size()) - 1);
}

bool CSuperCollection::inRange(int64_t position) const { return position >= base_ && position <= lastPosition(); }

int64_t CSuperCollection::lookupIndex(const Variant& vIndexKey) const {
  IndexArg a = classify(vIndexKey);
  if (a.isKey) return indexOfKey(a.key);
  if (!inRange(a.position) || a.position - base_ >= static_cast<int64_t>(positions_.size())) return -1;
  return a.position - base_;
}

size_t CSuperCollection::requireIndex(const Variant& vIndexKey) const {
  int64_t i = lookupIndex(vIndexKey);
  if (i < 0) throw collectionError(vIndexKey.isString() ? err::KeyNotFound : err::SubscriptOutOfRange);
  return static_cast<size_t>(i);
}

const Variant* CSuperCollection::itemAt(int32_t position) const {
  int64_t i = static_cast<int64_t>(position) - base_;
  if (i < 0 || i >= static_cast<int64_t>(positions_.size())) return nullptr;
  return &slots_[positions_[i]].item;
}

const Variant* CSuperCollection::find(std::string_view key) const {
  int64_t i = indexOfKey(key);
  return i < 0 ? nullptr : &slots_[positions_[i]].item;
}

// Moves the item at index `from` to index `to`; the items between shift one place towards
// `from`, and every key record follows its own item.
void CSuperCollection::moveIndex(size_t from, size_t to) {
  if (from == to) return;
  auto p = positions_.begin();
  if (from < to) std::rotate(p + from, p + from + 1, p + to + 1);
  else std::rotate(p + to, p + from, p + from + 1);
  const int32_t f = static_cast<int32_t>(from), t = static_cast<int32_t>(to);
  for (int32_t& r : keyIndex_) {
    if (r == f) r = t;
    else if (f < t && r > f && r <= t) --r;
    else if (t < f && r >= t && r < f) ++r;
  }
}

// The last slot is reused when empty, otherwise the array grows by one. Empty slots in the
// middle are left alone: a running enumerator may still hold their numbers.
size_t CSuperCollection::takeSlot() {
  if (!slots_.empty() && !slots_.back().used) {
    --freeSlots_;
    return slots_.size() - 1;
  }
  slots_.emplace_back();
  return slots_.size() - 1;
}

// Drops the empty slots once they outnumber the used ones. Only safe while no enumerator
// holds slot numbers, which is when Remove calls it.
void CSuperCollection::compactSlots() {
  if (freeSlots_ < 32 || freeSlots_ < slots_.size() / 2) return;
  std::vector<Slot> packed;
  packed.reserve(positions_.size());
  for (int32_t& s : positions_) {
    packed.push_back(std::move(slots_[s]));
    s = static_cast<int32_t>(packed.size() - 1);
  }
  slots_ = std::move(packed);
  freeSlots_ = 0;
}

// --- members ---

void CSuperCollection::Add(const Variant& vItem, const std::string& sKey, int32_t eInsert, int32_t nPosition) {
  if (eInsert < InsertBefore || eInsert > InsertLast) throw collectionError(err::InvalidProcedureCall);
  int32_t mode = eInsert;
  if (nPosition != NoPosition) {
    if (!inRange(nPosition)) throw collectionError(err::SubscriptOutOfRange);
    if (mode == InsertBefore && nPosition == base_) mode = InsertFirst;
    else if (mode == InsertAfter && nPosition == lastPosition()) mode = InsertLast;
  } else if (mode == InsertBefore || mode == InsertAfter) {
    throw collectionError(err::NoPositionSupplied);
  }
  // Placing the item anywhere but the end is a move; refuse it before anything is added.
  if (mode != InsertLast && inLoop()) throw collectionError(err::MoveInForEach);
  KeySearch ks{keyIndex_.size(), false};
  if (!sKey.empty()) {
    ks = searchKey(sKey);
    if (ks.found) throw collectionError(err::KeyAlreadyExists);
  }
  // The new last position must still be a 32-bit number.
  if (static_cast<int64_t>(base_) + static_cast<int64_t>(positions_.size()) > std::numeric_limits<int32_t>::max())
    throw collectionError(err::Overflow);

  positions_.reserve(positions_.size() + 1);
  if (!sKey.empty()) keyIndex_.reserve(keyIndex_.size() + 1);
  size_t s = takeSlot();
  slots_[s] = Slot{vItem, sKey, true};
  positions_.push_back(static_cast<int32_t>(s));
  const size_t last = positions_.size() - 1;
  if (!sKey.empty()) keyIndex_.insert(keyIndex_.begin() + ks.record, static_cast<int32_t>(last));

  switch (mode) {
    case InsertBefore: moveIndex(last, static_cast<size_t>(nPosition - base_)); break;
    case InsertAfter: moveIndex(last, static_cast<size_t>(nPosition - base_) + 1); break;
    case InsertFirst: moveIndex(last, 0); break;
    default: break;
  }
}

Variant CSuperCollection::Item(const Variant& vIndexKey) const {
  int64_t i = lookupIndex(vIndexKey);
  return i < 0 ? Variant() : slots_[positions_[i]].item;
}

void CSuperCollection::setItem(const Variant& vIndexKey, const Variant& vNewItem) {
  if (!allowItemAssignments_) throw collectionError(err::NotSupported);
  Slot& slot = slots_[positions_[requireIndex(vIndexKey)]];
  // The old item is released last, when the collection is consistent again.
  Variant old = std::move(slot.item);
  slot.item = vNewItem;
}

void CSuperCollection::Remove(const Variant& vIndexKey) {
  const size_t i = requireIndex(vIndexKey);
  const size_t record = recordOfIndex(i);
  Slot& slot = slots_[positions_[i]];
  positions_.erase(positions_.begin() + static_cast<ptrdiff_t>(i));
  if (record < keyIndex_.size()) keyIndex_.erase(keyIndex_.begin() + static_cast<ptrdiff_t>(record));
  for (int32_t& r : keyIndex_)
    if (r > static_cast<int32_t>(i)) --r;
  Variant released = std::move(slot.item);
  slot.key.clear();
  slot.used = false;
  ++freeSlots_;
  if (!inLoop()) compactSlots();
}

void CSuperCollection::renameItem(const Variant& item, const std::string& key) {
  AutoObject* o = item.objectValue();
  if (o && o->memberId("Key") != kDispUnknown) o->let("Key", Variant(key));
}

void CSuperCollection::rekey(size_t index, const std::string& newKey) {
  const int32_t s = positions_[index];
  const std::string expected = slots_[s].key;
  // The item's own Key property may have re-keyed it already (or changed the collection);
  // then there is nothing left to do here. The item is held meanwhile, as the setter may
  // remove it.
  Variant item = slots_[s].item;
  renameItem(item, newKey);
  if (index >= positions_.size() || positions_[index] != s || !slots_[s].used || slots_[s].key != expected ||
      !slots_[s].item.sameAs(item))
    return;

  size_t record = recordOfIndex(index);
  if (record < keyIndex_.size()) keyIndex_.erase(keyIndex_.begin() + static_cast<ptrdiff_t>(record));
  slots_[s].key = newKey;
  if (!newKey.empty()) {
    KeySearch ks = searchKey(newKey);
    keyIndex_.insert(keyIndex_.begin() + static_cast<ptrdiff_t>(ks.record), static_cast<int32_t>(index));
  }
}

void CSuperCollection::ChangeKey(const std::string& sOldKey, const std::string& sNewKey) {
  const int64_t taken = indexOfKey(sNewKey);
  const int64_t i = indexOfKey(sOldKey);
  // A key held by the renamed item itself is no conflict: that is a change of letter case
  // under text comparison, or no change at all.
  if (taken >= 0 && taken != i) throw collectionError(err::KeyAlreadyExists);
  if (i < 0) throw collectionError(err::KeyNotFound);
  rekey(static_cast<size_t>(i), sNewKey);
}

void CSuperCollection::ChangeKeyForIndex(const std::string& nIndex, const std::string& sNewKey) {
  const int64_t position = toLong(Variant(nIndex));
  const int64_t i = position - base_;
  if (i < 0 || i >= static_cast<int64_t>(positions_.size())) return;
  const int64_t taken = indexOfKey(sNewKey);
  if (taken >= 0 && taken != i) throw collectionError(err::KeyAlreadyExists);
  rekey(static_cast<size_t>(i), sNewKey);
}

std::string CSuperCollection::Key(int32_t nIndex) const {
  const Variant* item = itemAt(nIndex);
  if (!item) throw collectionError(err::SubscriptOutOfRange);
  return slots_[positions_[nIndex - base_]].key;
}

int32_t CSuperCollection::KeyExists(std::string_view sKey) const {
  int64_t i = indexOfKey(sKey);
  return i < 0 ? NoPosition : static_cast<int32_t>(base_ + i);
}

Ref<CKeys> CSuperCollection::Keys() { return makeRef<CKeys>(link_); }

int32_t CSuperCollection::MoveItem(const Variant& vMovedItem, const Variant& vTargetPosition) {
  if (inLoop()) throw collectionError(err::MoveInForEach);
  const size_t from = requireIndex(vMovedItem);
  const size_t to = requireIndex(vTargetPosition);
  moveIndex(from, to);
  return static_cast<int32_t>(base_ + static_cast<int64_t>(to));
}

void CSuperCollection::Clear() {
  // The items are released after the collection is empty, so an item's teardown never sees
  // a half-cleared collection.
  std::vector<Slot> old;
  old.swap(slots_);
  positions_.clear();
  keyIndex_.clear();
  freeSlots_ = 0;
}

Ref<AutoEnumerator> CSuperCollection::NewEnum() { return makeRef<CollectionEnumerator>(link_, positions_); }

}  // namespace vareru
