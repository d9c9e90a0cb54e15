#pragma once
// cRegistry: the registry access class. A caller sets the root (ClassKey), the key path
// (SectionKey) and the value name (ValueKey), then reads or writes Value or enumerates. Here
// the registry is the .reg store of registry_store.h; one shared accessor per thread serves
// the whole engine (sharedRegistry).
#include <cstdint>
#include <string>

#include "core/member_table.h"
#include "support/registry_store.h"

namespace vareru {

constexpr int32_t HKEY_CLASSES_ROOT = static_cast<int32_t>(0x80000000u);
constexpr int32_t HKEY_CURRENT_USER = static_cast<int32_t>(0x80000001u);
constexpr int32_t HKEY_LOCAL_MACHINE = static_cast<int32_t>(0x80000002u);

class cRegistry : public AutoClass<cRegistry> {
 public:
  static const MemberTable& members();

  int32_t ClassKey() const { return classKey_; }
  void setClassKey(int32_t v) { classKey_ = v; }
  std::string SectionKey() const { return sectionKey_; }
  void setSectionKey(const std::string& v) { sectionKey_ = v; }
  std::string ValueKey() const { return valueKey_; }
  void setValueKey(const std::string& v) { valueKey_ = v; }
  int32_t ValueType() const { return valueType_; }
  void setValueType(int32_t v) { valueType_ = v; }
  Variant Default() const { return default_; }
  void setDefault(const Variant& v) { default_ = v; }

  // Reads the value: Default when it cannot be read; otherwise ValueType takes the stored type.
  Variant Value();
  // Writes the value by ValueType (text, bytes or number; see the definition).
  void setValue(const Variant& v);

  // Fill sKeyNames with a 1-based array of the key's value names (or subkey names) in stored
  // order and iKeyCount with their number; a key that does not exist gives none. True.
  bool EnumerateValues(Variant& sKeyNames, Variant& iKeyCount);
  bool EnumerateSections(Variant& sSect, Variant& iSectCount);

  // Operations on the current ClassKey, SectionKey and ValueKey; false when they fail.
  bool KeyExists();
  bool CreateKey();
  bool DeleteKey();  // with its subkeys
  bool DeleteValue();

  // Writes through this accessor between beginBatch and endBatch reach the store files once,
  // at endBatch (see RegistryStore::beginBatch). endBatch raises a failed write as 26001.
  void beginBatch() { store_.beginBatch(); }
  void endBatch();
  registry::RegistryStore& store() noexcept { return store_; }

 private:
  [[noreturn]] void raiseWriteFailed(const Variant& value) const;
  bool enumerate(Variant& list, Variant& count, bool sections);
  // Runs op on the store for the current root: false for an unknown root or a failed write;
  // a store that cannot be read raises.
  template <class Op>
  bool keyOperation(Op op);

  int32_t classKey_ = HKEY_CURRENT_USER;
  std::string sectionKey_;
  std::string valueKey_;
  int32_t valueType_ = 1;
  Variant default_;
  registry::RegistryStore store_;
};

// The calling thread's shared registry accessor (engine().registry), created on first use.
cRegistry& sharedRegistry();

// Keeps a batch of writes open on an accessor for its lifetime; commit() writes it and raises
// a failure, a batch left without commit (an error is on its way) is written quietly.
class RegistryWriteBatch {
 public:
  explicit RegistryWriteBatch(cRegistry& reg) : reg_(Ref<cRegistry>(&reg)) { reg.beginBatch(); }
  ~RegistryWriteBatch() {
    if (!reg_) return;
    try {
      reg_->endBatch();
    } catch (...) {
    }
  }
  RegistryWriteBatch(const RegistryWriteBatch&) = delete;
  RegistryWriteBatch& operator=(const RegistryWriteBatch&) = delete;
  void commit() {
    Ref<cRegistry> r = std::move(reg_);
    r->endBatch();
  }

 private:
  Ref<cRegistry> reg_;
};

// Keeps a read session open on an accessor's store for its lifetime: one operation's many
// reads look at each store file once (see RegistryStore::beginReads).
class RegistryReadSession {
 public:
  explicit RegistryReadSession(cRegistry& reg) : reg_(Ref<cRegistry>(&reg)) { reg.store().beginReads(); }
  ~RegistryReadSession() { reg_->store().endReads(); }
  RegistryReadSession(const RegistryReadSession&) = delete;
  RegistryReadSession& operator=(const RegistryReadSession&) = delete;

 private:
  Ref<cRegistry> reg_;
};

}  // namespace vareru
