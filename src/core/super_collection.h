#pragma once
// CSuperCollection: the ordered, keyed container under every collection of the object model
// (the property bag and the collections of databases, tables, fields, charts and extensions).
// Items sit at consecutive positions from BaseIndex; each may carry a unique text key, found by
// binary search over a sorted key index. Enumeration tolerates removal and appending while a
// loop runs, because an enumerator walks a copy of the positions (slot numbers) and skips slots
// emptied meanwhile.
//
// Layout:
//   slots_      item slots {used, item, key}; a removed item leaves an empty slot behind so
//               that enumerators holding its number see it as gone rather than seeing a
//               different item. Empty slots are compacted away when no enumerator is alive.
//   positions_  position -> slot number, 0-based (position = BaseIndex + index).
//   keyIndex_   position indexes of the keyed items, sorted by their keys under CompareMode.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/member_table.h"

namespace vareru {

// The marker for "no position" in arguments and results.
constexpr int32_t NoPosition = 268435457;

// Where Add places a new item.
enum eInsert : int32_t {
  InsertBefore = 1,
  InsertAfter = 2,
  InsertFirst = 3,
  InsertLast = 4,
};

class CSuperCollection;
class CKeys;

// The non-owning link enumerators and key lists hold: the collection clears it when it goes,
// so a loop that outlives its collection ends instead of touching freed memory.
struct CollectionLink {
  CSuperCollection* collection = nullptr;
};

class CSuperCollection : public AutoClass<CSuperCollection> {
 public:
  // Key comparison modes.
  static constexpr int32_t BinaryCompare = 0;
  static constexpr int32_t TextCompare = 1;

  CSuperCollection();
  ~CSuperCollection() override;
  CSuperCollection(const CSuperCollection&) = delete;
  CSuperCollection& operator=(const CSuperCollection&) = delete;

  static const MemberTable& members();

  // Settings.
  int32_t CompareMode() const { return compareMode_; }
  void setCompareMode(int32_t eNewVal);
  bool AllowItemAsignments() const { return allowItemAssignments_; }
  void setAllowItemAsignments(bool bNewVal) { allowItemAssignments_ = bNewVal; }
  int32_t BaseIndex() const { return base_; }
  void setBaseIndex(int32_t nNewVal);

  // Members of the automation interface.
  void Add(const Variant& vItem, const std::string& sKey = "", int32_t eInsert = InsertLast,
           int32_t nPosition = NoPosition);
  int32_t Count() const { return static_cast<int32_t>(positions_.size()); }
  Variant Item(const Variant& vIndexKey) const;
  void setItem(const Variant& vIndexKey, const Variant& vNewItem);
  void Remove(const Variant& vIndexKey);
  void ChangeKey(const std::string& sOldKey, const std::string& sNewKey);
  void ChangeKeyForIndex(const std::string& nIndex, const std::string& sNewKey);
  std::string Key(int32_t nIndex) const;
  int32_t KeyExists(std::string_view sKey) const;
  Ref<CKeys> Keys();
  int32_t MoveItem(const Variant& vMovedItem, const Variant& vTargetPosition);
  void Clear();
  Ref<AutoEnumerator> NewEnum();
  Ref<AutoEnumerator> newEnum() override { return NewEnum(); }

  // Typed access for C++ callers, without copying the item: null when there is none.
  const Variant* itemAt(int32_t position) const;
  const Variant* find(std::string_view key) const;
  // Whether an enumerator is running over the collection.
  bool inLoop() const { return liveEnumerators_ > 0; }

 private:
  friend class CollectionEnumerator;
  friend class CKeys;

  struct Slot {
    Variant item;
    std::string key;
    bool used = false;
  };
  // Result of looking a key up in the key index.
  struct KeySearch {
    size_t record;  // the record, or where it would be inserted
    bool found;
  };

  int compareKeys(std::string_view a, std::string_view b) const;
  const std::string& keyOfRecord(size_t record) const { return slots_[positions_[keyIndex_[record]]].key; }
  KeySearch searchKey(std::string_view key) const;
  // Index (0-based) of the item with this key, or -1.
  int64_t indexOfKey(std::string_view key) const;
  // The record of the keyed item at this index; keyIndex_.size() when the item has no key.
  size_t recordOfIndex(size_t index) const;
  // Resolves a position or key argument to an index of an existing item; raises 9 for a
  // position outside the range, "Key not found." for a missing key, "Invalid datatype" for
  // other types.
  size_t requireIndex(const Variant& vIndexKey) const;
  // As requireIndex, but -1 where requireIndex would raise 9 or "Key not found.".
  int64_t lookupIndex(const Variant& vIndexKey) const;
  // Range check of a position against BaseIndex..last position (an empty collection has its
  // single empty position at BaseIndex).
  bool inRange(int64_t position) const;
  int32_t lastPosition() const;
  void moveIndex(size_t from, size_t to);
  // Assigns the item's own Key when it is an object offering one, so a rename reaches it.
  static void renameItem(const Variant& item, const std::string& key);
  void rekey(size_t index, const std::string& newKey);
  size_t takeSlot();
  void compactSlots();

  std::vector<Slot> slots_;
  std::vector<int32_t> positions_;
  std::vector<int32_t> keyIndex_;
  size_t freeSlots_ = 0;
  int32_t compareMode_ = BinaryCompare;
  int32_t base_ = 1;
  bool allowItemAssignments_ = false;
  int32_t liveEnumerators_ = 0;
  std::shared_ptr<CollectionLink> link_;
};

}  // namespace vareru
