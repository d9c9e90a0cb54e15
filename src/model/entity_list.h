#pragma once
// EntityList: the keyed, ordered list under the model collections (tables, fields, charts,
// extensions, databases). Entities are keyed by name with letter case ignored, carry their own
// 1-based sequence number, and the collection keeps a cursor on the current entity.
//
// Name lookups compare exactly (case-sensitive) as the collections' contracts require; the key
// index finds the one candidate in O(log n) and a walk is needed only when an entity was renamed
// behind the collection's back (through its name property rather than Change).
#include <cstdint>
#include <string>
#include <string_view>

#include "core/super_collection.h"
#include "core/variant_convert.h"

namespace vareru {

struct Cursor {
  std::string name;
  int16_t seq = 0;
};

template <class T>
class EntityList {
 public:
  EntityList() : items_(makeRef<CSuperCollection>()) { items_->setCompareMode(CSuperCollection::TextCompare); }

  int32_t count() const { return items_->Count(); }
  CSuperCollection& items() const { return *items_; }

  T* at(int32_t position) const {
    const Variant* v = items_->itemAt(position);
    return v ? static_cast<T*>(v->objectValue()) : nullptr;
  }

  // The first entity whose name equals `name` exactly.
  T* byName(std::string_view name) const {
    if (name.empty()) return nullptr;
    if (const Variant* v = items_->find(name)) {
      T* e = static_cast<T*>(v->objectValue());
      if (e && e->entityName() == name) return e;
    }
    for (int32_t i = 1, n = count(); i <= n; ++i) {
      T* e = at(i);
      if (e && e->entityName() == name) return e;
    }
    return nullptr;
  }

  // The first entity whose sequence number is `seq`.
  T* bySeq(int16_t seq) const {
    // Sequence numbers are dense and in order unless someone assigned them directly.
    if (seq >= 1 && seq <= count()) {
      T* e = at(seq);
      if (e && e->entitySeq() == seq) return e;
    }
    for (int32_t i = 1, n = count(); i <= n; ++i) {
      T* e = at(i);
      if (e && e->entitySeq() == seq) return e;
    }
    return nullptr;
  }

  // Existence by exact name; a value that is not text never names an entity.
  bool exists(const Variant& index) const {
    return index.isString() && byName(index.stringValue()) != nullptr;
  }

  // Appends an entity under `name`, numbers it Count and moves the cursor to it.
  void append(const Ref<T>& e, const std::string& name) {
    items_->Add(Variant(Ref<AutoObject>(e)), name);
    e->setEntitySeq(static_cast<int16_t>(count()));
    cursor.name = name;
    cursor.seq = static_cast<int16_t>(count());
  }

  // Adds a new entity made by `make`, or moves the cursor to the existing one of that exact
  // name (the chart and extension collections add or select); false for an empty name.
  template <class Make>
  bool addOrSelect(const std::string& name, Make make) {
    if (name.empty()) return false;
    if (T* e = byName(name)) {
      moveTo(*e);
      return true;
    }
    append(make(), name);
    return true;
  }

  // Removes the entity of that exact name, closing the gap in the sequence numbers.
  bool remove(const Variant& index) {
    try {
      if (!index.isString() || index.stringValue().empty()) return false;
      T* e = byName(index.stringValue());
      if (!e) return false;
      int16_t s = e->entitySeq();
      for (int32_t i = 1, n = count(); i <= n; ++i) {
        T* x = at(i);
        if (x && x->entitySeq() >= s) x->setEntitySeq(static_cast<int16_t>(x->entitySeq() - 1));
      }
      items_->Remove(index);
      return true;
    } catch (const AutoError&) {
      return false;
    }
  }

  // An entity by position (a number) or exact name (a text); moves the cursor when found.
  T* item(const Variant& index, bool positions = true) {
    T* e = nullptr;
    try {
      switch (index.type()) {
        case VT::Integer: case VT::Long: case VT::Single: case VT::Double: case VT::Byte:
          if (positions) e = at(toLong(index));
          break;
        case VT::String: e = byName(index.stringValue()); break;
        default: break;
      }
    } catch (const AutoError&) {
      e = nullptr;
    }
    if (e) moveTo(*e);
    return e;
  }

  // Renames an entity (exact old name) and moves the cursor to it; null when either name is
  // empty or the old one does not exist. A taken new name raises the duplicate-key error.
  T* rename(const std::string& oldName, const std::string& newName) {
    if (oldName.empty() || newName.empty()) return nullptr;
    T* e = byName(oldName);
    if (!e) return nullptr;
    items_->ChangeKey(oldName, newName);
    cursor = {newName, e->entitySeq()};
    return e;
  }

  // Cursor moves that do nothing when there is no match.
  void select(const Variant& index) {
    if (!index.isString()) return;
    if (T* e = byName(index.stringValue())) moveTo(*e);
  }
  void selectSeq(int16_t seq) {
    if (T* e = bySeq(seq)) moveTo(*e);
  }

  void moveTo(const T& e) {
    cursor.name = e.entityName();
    cursor.seq = e.entitySeq();
  }

  Ref<AutoEnumerator> enumerate() const { return items_->NewEnum(); }

  Cursor cursor;

 private:
  Ref<CSuperCollection> items_;
};

}  // namespace vareru
