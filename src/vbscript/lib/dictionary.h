#pragma once
// Scripting.Dictionary: items under unique keys, kept in the order they were added. Lookups
// are hashed. Keys are compared as values: numbers of any type by their value (1, 1& and 1.0
// are one key), texts exactly or, with CompareMode vbTextCompare, with letter case ignored,
// objects by identity.
#include <unordered_map>
#include <vector>

#include "core/member_table.h"

namespace vareru::vbs {

class Dictionary : public AutoClass<Dictionary> {
 public:
  static const MemberTable& members();

  void Add(const Variant& key, const Variant& item);
  bool Exists(const Variant& key) const;
  // Reading a missing key adds it with an Empty item, as scripts rely on.
  Variant Item(const Variant& key);
  void setItem(const Variant& key, const Variant& item);
  // Gives an existing item a new key, keeping its place.
  void setKey(const Variant& key, const Variant& newKey);
  void Remove(const Variant& key);
  void RemoveAll();
  int32_t Count() const { return static_cast<int32_t>(live_); }
  Ref<SafeArray> Items() const;
  Ref<SafeArray> Keys() const;
  int32_t CompareMode() const { return compareMode_; }
  // Refused (error 5) once the dictionary holds items.
  void setCompareMode(int32_t mode);

  Ref<AutoEnumerator> newEnum() override;

  // What a key is compared by.
  struct KeyId {
    enum Kind : uint8_t { Empty, Null, Number, Text, Object } kind = Empty;
    double number = 0;
    std::string text;  // folded to lower case under text comparison
    const void* object = nullptr;
    bool operator==(const KeyId& o) const {
      return kind == o.kind && number == o.number && object == o.object && text == o.text;
    }
  };
  struct KeyHash {
    size_t operator()(const KeyId& k) const;
  };

 private:
  struct Entry {
    Variant key;
    Variant item;
    bool live = true;
  };

  KeyId idOf(const Variant& key) const;
  // Index of the entry with that key; -1 when missing.
  long find(const Variant& key) const;
  void append(const KeyId& id, const Variant& key, const Variant& item);
  void compact();

  std::vector<Entry> entries_;
  std::unordered_map<KeyId, size_t, KeyHash> index_;
  size_t live_ = 0;
  int32_t compareMode_ = 0;
};

}  // namespace vareru::vbs
