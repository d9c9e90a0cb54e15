#pragma once
// EntityList: the keyed, ordered list under the model collections (databases, tables, fields,
// charts, extensions). Entities are filed in a keyed collection under their name with letter
// case ignored (so two names that differ only in case cannot both be there), may carry their own
// 1-based sequence number, and the list keeps a cursor on the current entity.
//
// Name lookups use the comparison the collection specifies. Under NameMatch::Key (databases) a
// name is a key of the keyed collection, found ignoring case. Under NameMatch::Exact (tables,
// fields, charts, extensions) the answer is the first entity, in collection order, whose name
// setting equals the name exactly; a hash of the current names answers that in constant time,
// so loading a project of many thousands of tables stays linear. An entity's name can change
// behind the list's back (through its name property or its bag rather than the collection's
// Change); every entity's bag is watched for that, and a raised watch makes the next lookup
// rebuild the hash from the names as they are.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/super_collection.h"
#include "core/variant_convert.h"

namespace vareru {

enum class NameMatch {
  Exact,  // the entity's name setting, compared exactly (case-sensitive)
  Key,    // the collection key, letter case ignored
};

struct Cursor {
  std::string name;
  int16_t seq = 0;
};

// T provides entityName() and, when sequenced, entitySeq() and setEntitySeq(); T::kNameSetting
// names the setting that holds its name.
template <class T, NameMatch Match>
class EntityList {
 public:
  EntityList() : items_(makeRef<CSuperCollection>()) { items_->setCompareMode(CSuperCollection::TextCompare); }
  ~EntityList() {
    // Entities a script still holds are no longer ours to watch.
    for (int32_t i = 1, n = count(); i <= n; ++i) unwatch(*at(i));
  }
  EntityList(const EntityList&) = delete;
  EntityList& operator=(const EntityList&) = delete;

  int32_t count() const { return items_->Count(); }
  CSuperCollection& items() const { return *items_; }

  T* at(int32_t position) const {
    const Variant* v = items_->itemAt(position);
    return v ? static_cast<T*>(v->objectValue()) : nullptr;
  }

  // The entity of that name under the list's comparison, or null.
  T* byName(std::string_view name) const {
    if (name.empty()) return nullptr;
    if constexpr (Match == NameMatch::Key) {
      const Variant* v = items_->find(name);
      return v ? static_cast<T*>(v->objectValue()) : nullptr;
    } else {
      if (watch_->changed) reindex();
      auto it = byName_.find(std::string(name));
      return it == byName_.end() ? nullptr : it->second;
    }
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

  // Appends an entity whose name is already `name`, keyed by it (the keyed collection raises
  // the duplicate-key error when the name is taken ignoring case).
  void append(const Ref<T>& e, const std::string& name) {
    items_->Add(Variant(Ref<AutoObject>(e)), name);
    if constexpr (Match == NameMatch::Exact) {
      if (!watch_->changed) byName_.emplace(name, e.get());
      e->bag().watch(T::kNameSetting, watch_);
    }
  }

  // Removes an entity. The keyed collection's position of it is found from its key, or by a walk
  // when its name is no longer its key.
  void remove(T& e) {
    int32_t position = items_->KeyExists(nameOf(e));
    if (position == NoPosition || at(position) != &e) {
      position = 0;
      for (int32_t i = 1, n = count(); i <= n && !position; ++i)
        if (at(i) == &e) position = i;
      if (!position) return;
    }
    forget(e);
    items_->Remove(Variant(position));
  }

  // Removes every entity in collection order. `before` runs for each one first, while it is
  // still in the list. Entities whose sequence numbers are 1..Count in order end with 0, as
  // removing them one by one from the front would leave them, in one pass instead of one pass
  // per entity; otherwise they are removed one by one through `removeOne`.
  template <class Before, class RemoveOne>
  void removeAll(Before before, RemoveOne removeOne) {
    bool dense = true;
    if constexpr (requires(T& t) { t.entitySeq(); }) {
      for (int32_t i = 1, n = count(); i <= n && dense; ++i) dense = at(i)->entitySeq() == i;
    }
    if (!dense) {
      while (count() > 0) {
        T* e = at(1);
        before(*e);
        if (!removeOne(*e)) break;
      }
      return;
    }
    for (int32_t i = 1, n = count(); i <= n; ++i) {
      T* e = at(i);
      before(*e);
      if constexpr (requires(T& t) { t.setEntitySeq(int16_t(0)); }) e->setEntitySeq(0);
      unwatch(*e);
    }
    byName_.clear();
    items_->Clear();
  }

  // Re-keys an entity (ChangeKey of the keyed collection from `oldName`, which assigns the
  // entity's Key and so its name) and files it under the new name.
  void rename(T& e, const std::string& oldName, const std::string& newName) {
    const bool stale = watch_->changed;
    items_->ChangeKey(oldName, newName);
    if constexpr (Match == NameMatch::Exact) {
      // Our own rename raised the watch; the hash can follow it instead of being rebuilt, unless
      // it was stale already or the key named another entity.
      if (!stale && e.entityName() == newName) {
        auto it = byName_.find(oldName);
        if (it != byName_.end() && it->second == &e) byName_.erase(it);
        byName_.emplace(newName, &e);
        watch_->changed = hasDuplicates_;
      }
    }
  }

  Ref<AutoEnumerator> enumerate() const { return items_->NewEnum(); }

  Cursor cursor;

 private:
  // The entity's name; empty when its name setting was deleted from its bag (it then has no
  // name to be found by).
  static std::string nameOf(const T& e) {
    try {
      return e.entityName();
    } catch (const AutoError&) {
      return {};
    }
  }

  void unwatch(T& e) const {
    if constexpr (Match == NameMatch::Exact) {
      if (e.bag().watchedBy(watch_.get())) e.bag().watch(T::kNameSetting, nullptr);
    }
  }

  // Drops an entity that is leaving the list from the hash.
  void forget(T& e) {
    unwatch(e);
    if constexpr (Match == NameMatch::Exact) {
      if (watch_->changed) return;
      auto it = byName_.find(nameOf(e));
      if (it != byName_.end() && it->second == &e) byName_.erase(it);
      // Another entity of the same name, renamed behind our back, now comes first.
      if (hasDuplicates_) watch_->changed = true;
    }
  }

  // Rebuilds the hash from the names as they are now; the first entity of a name wins.
  void reindex() const {
    byName_.clear();
    hasDuplicates_ = false;
    for (int32_t i = 1, n = count(); i <= n; ++i) {
      T* e = at(i);
      // The watch goes back on: the bag may hold a new name property by now.
      e->bag().watch(T::kNameSetting, watch_);
      std::string name = nameOf(*e);
      if (name.empty()) continue;
      if (!byName_.emplace(std::move(name), e).second) hasDuplicates_ = true;
    }
    watch_->changed = false;
  }

  Ref<CSuperCollection> items_;
  std::shared_ptr<SettingWatch> watch_ = std::make_shared<SettingWatch>();
  mutable std::unordered_map<std::string, T*> byName_;
  mutable bool hasDuplicates_ = false;
};

}  // namespace vareru
