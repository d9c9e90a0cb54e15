#pragma once
// EntityCollection: the one implementation of the model collections DIZDatabases, DIZTables,
// DIZFields, DIZCharts and DIZExtensions. They share a shape (entities keyed by name in the order
// they were added, a count, removal, lookup, an enumerator and a cursor on the current entity
// that project loading, the generation loop and scripts follow) and differ in a few rules, which
// each collection states in its traits rather than in code of its own:
//
//   onExisting   what Add does with a name that is there: refuse it (false) or select it (true)
//   match        how a name is found: the entity's name exactly, or the key ignoring case
//   item         what Item takes: a name or a position, or a name only
//   CurSeq       the type curSeq returns: the number, or the number as text
//   sequenced    whether entities carry a sequence number (Seq; Delete closes the gap)
//   strict       misses raise the keyed collection's errors (a database that is not there), or
//                give none and false (everything else, which never raises on a miss)
//   onlyOne      a second entity is refused with a text in ProjErr (the project's one database)
//   hasChange, hasCursorMoves   whether Change, SetItem and SetSeq exist
//   className, existName, enumName   the names scripts see
//   make(name)   a new entity with that name; renamed(entity, name) what Change updates besides
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/engine_state.h"
#include "core/member_table.h"
#include "model/entity_list.h"

namespace vareru {

enum class ExistingName { Refuse, Select };
enum class ItemIndex { NameOrPosition, NameOnly };

template <class Self, class T, class Traits>
class EntityCollection : public AutoClass<Self> {
 public:
  using CurSeq = typename Traits::CurSeq;

  static const MemberTable& members() {
    static const MemberTable t(Traits::className, memberDefs());
    return t;
  }

  std::string curName() const { return list_.cursor.name; }
  CurSeq curSeq() const {
    if constexpr (std::is_same_v<CurSeq, std::string>) return std::to_string(list_.cursor.seq);
    else return list_.cursor.seq;
  }
  int32_t Count() const { return list_.count(); }

  // Adds an entity under `Name` and moves the cursor to it.
  bool Add(const std::string& Name) {
    if constexpr (Traits::onlyOne) {
      if (Count() > 0) {
        engine().ProjErr = Traits::onlyOneError;
        return false;
      }
      engine().ProjErr.clear();
    } else {
      if (Name.empty()) return false;
      if (T* e = list_.byName(Name)) {
        if constexpr (Traits::onExisting == ExistingName::Refuse) return false;
        moveTo(*e);
        return true;
      }
    }
    Ref<T> e = Traits::make(Name);
    list_.append(e, Name);
    if constexpr (Traits::sequenced) e->setEntitySeq(static_cast<int16_t>(Count()));
    list_.cursor = {Name, static_cast<int16_t>(Count())};
    return true;
  }

  // Renames an entity and moves the cursor to it; false when either name is empty or the old
  // one is not there. A new name taken by another entity (letter case ignored) raises the
  // duplicate-key error.
  bool Change(const std::string& OldName, const std::string& NewName) {
    if (OldName.empty() || NewName.empty()) return false;
    T* e = list_.byName(OldName);
    if (!e) return false;
    list_.rename(*e, OldName, NewName);
    Traits::renamed(*e, NewName);
    list_.cursor = {NewName, e->entitySeq()};
    return true;
  }

  // Removes the entity of that name, closing the gap in the sequence numbers; the cursor stays.
  // Strict: by name or position, raising what the keyed collection raises for a miss.
  bool Delete(const Variant& Index) {
    if constexpr (Traits::strict) {
      list_.remove(require(Index));
      return true;
    } else {
      try {
        if (!Index.isString() || Index.stringValue().empty()) return false;
        T* e = list_.byName(Index.stringValue());
        if (!e) return false;
        Ref<T> keep(e);
        if constexpr (Traits::sequenced) closeGap(e->entitySeq());
        list_.remove(*e);
        return true;
      } catch (const AutoError&) {
        return false;
      }
    }
  }

  // Whether an entity has this name; a value that is not text never names one.
  bool Exist(const Variant& Index) const { return Index.isString() && list_.byName(Index.stringValue()) != nullptr; }

  // An entity by name (or position, where the collection takes one), moving the cursor to it;
  // none when absent (strict: raises).
  Ref<T> Item(const Variant& Index) {
    T* e = nullptr;
    if constexpr (Traits::strict) {
      e = &require(Index);
      list_.cursor.name = e->entityName();
      return Ref<T>(e);
    } else {
      try {
        switch (Index.type()) {
          case VT::Integer: case VT::Long: case VT::Single: case VT::Double: case VT::Byte:
            if constexpr (Traits::item == ItemIndex::NameOrPosition) e = list_.at(toLong(Index));
            break;
          case VT::String: e = list_.byName(Index.stringValue()); break;
          default: break;
        }
      } catch (const AutoError&) {
        e = nullptr;
      }
      if (e) moveTo(*e);
      return Ref<T>(e);
    }
  }

  // The first entity with that sequence number; the cursor stays.
  Ref<T> Seq(int16_t Index) const { return Ref<T>(list_.bySeq(Index)); }
  // Cursor moves that do nothing when there is no match.
  void SetItem(const Variant& Index) {
    if (!Index.isString()) return;
    if (T* e = list_.byName(Index.stringValue())) moveTo(*e);
  }
  void SetSeq(int16_t Index) {
    if (T* e = list_.bySeq(Index)) moveTo(*e);
  }

  Ref<AutoEnumerator> NewEnum() const { return list_.enumerate(); }
  Ref<AutoEnumerator> newEnum() override { return NewEnum(); }

  // C++ access without moving the cursor.
  T* find(std::string_view name) const { return list_.byName(name); }
  T* at(int32_t position) const { return list_.at(position); }

  // Removes every entity in collection order, `each` running for each one first (the database
  // reports its unloading progress with it). Sequence numbers end as Delete of each name in turn
  // would leave them, in time linear in the number of entities.
  template <class Each>
  void DeleteAll(Each each) {
    list_.removeAll(each, [&](T& e) {
      Ref<T> keep(&e);
      if constexpr (Traits::sequenced) closeGap(e.entitySeq());
      list_.remove(e);
      return true;
    });
  }

 private:
  void moveTo(const T& e) {
    list_.cursor.name = e.entityName();
    if constexpr (Traits::sequenced) list_.cursor.seq = e.entitySeq();
  }

  // Every entity whose number is `seq` or more moves down by one (the one leaving included).
  void closeGap(int16_t seq) {
    for (int32_t i = 1, n = Count(); i <= n; ++i) {
      T* x = list_.at(i);
      if (x && x->entitySeq() >= seq) x->setEntitySeq(static_cast<int16_t>(x->entitySeq() - 1));
    }
  }

  // The database collection's Add and Delete give nothing back.
  void AddGivingNothing(const std::string& Name) { Add(Name); }
  void DeleteGivingNothing(const Variant& Index) { Delete(Index); }

  // The entity a name or position names, raising the keyed collection's errors when none does.
  T& require(const Variant& Index) const {
    Variant v = list_.items().Item(Index);  // Invalid datatype for an index of another type
    T* e = static_cast<T*>(v.objectValue());
    if (!e) {
      if (Index.isString()) throw AutoError(err::KeyNotFound, "Key not found.");
      throw AutoError(err::SubscriptOutOfRange);
    }
    return *e;
  }

  static std::vector<MemberDef> memberDefs() {
    using C = EntityCollection;
    std::vector<MemberDef> m;
    m.push_back(prop("curName", &C::curName));
    m.push_back(prop("curSeq", &C::curSeq));
    m.push_back(prop("Count", &C::Count));
    m.push_back(prop("Item", &C::Item).asDefault());
    m.push_back(method(Traits::enumName, &C::NewEnum));
    if constexpr (Traits::strict) {
      m.push_back(method("Add", &C::AddGivingNothing));
      m.push_back(method("Delete", &C::DeleteGivingNothing));
    } else {
      m.push_back(method("Add", &C::Add));
      m.push_back(method("Delete", &C::Delete));
    }
    if constexpr (Traits::existName != nullptr) m.push_back(method(Traits::existName, &C::Exist));
    if constexpr (Traits::sequenced) m.push_back(method("Seq", &C::Seq));
    if constexpr (Traits::hasChange) m.push_back(method("Change", &C::Change));
    if constexpr (Traits::hasCursorMoves) {
      m.push_back(method("SetItem", &C::SetItem));
      m.push_back(method("SetSeq", &C::SetSeq));
    }
    return m;
  }

  EntityList<T, Traits::match> list_;
};

}  // namespace vareru
