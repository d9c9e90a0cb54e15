#pragma once
// AGProperty: one named, typed setting of a property bag with the flags that tell persistence
// what to do with it: keep it as a per-user default in the registry (RegSave, with the registry
// value type RegFormat: 1 text, 4 number), write it to the project file (FileSave), carry it
// over when settings are copied between objects of one kind (Sync). Value keeps whatever it is
// given; DataType only steers the conversions others make.
#include <cstdint>
#include <memory>
#include <string>

#include "core/member_table.h"

namespace vareru {

class AGProperty;

// Raised when a watched setting may have a new value. Whoever indexes objects by a setting (the
// model collections index their entities by name) watches that setting in each object's bag and
// trusts its index until the flag is up; then it rebuilds the index and lowers the flag.
struct SettingWatch {
  bool changed = false;
};

// Shared between a bag and its properties. `renamed` is set once a property of the bag has its
// Name changed, which makes a name differ from the key the bag files it under; until then the
// bag can answer exact-name questions from its key index. `watch`, when set, is raised by a new
// value of the `watched` property and by anything that changes which property a name finds (a
// property added, deleted or renamed).
struct BagNames {
  bool renamed = false;
  std::shared_ptr<SettingWatch> watch;
  const AGProperty* watched = nullptr;
  void touch() const {
    if (watch) watch->changed = true;
  }
};

class AGProperty : public AutoClass<AGProperty> {
 public:
  AGProperty() = default;
  static const MemberTable& members();

  const std::string& Name() const { return name_; }
  void setName(const std::string& v);
  // Key is Name under another name: collections assign Key when they re-key an item.
  const std::string& Key() const { return name_; }
  void setKey(const std::string& v) { setName(v); }
  const std::string& DataType() const { return dataType_; }
  void setDataType(const std::string& v) { dataType_ = v; }
  const Variant& Value() const { return value_; }
  void setValue(const Variant& v) {
    if (bag_ && bag_->watched == this) noteNewValue(v);
    value_ = v;
  }
  bool RegSave() const { return regSave_; }
  void setRegSave(bool v) { regSave_ = v; }
  int32_t RegFormat() const { return regFormat_; }
  void setRegFormat(int32_t v) { regFormat_ = v; }
  bool FileSave() const { return fileSave_; }
  void setFileSave(bool v) { fileSave_ = v; }
  bool Sync() const { return sync_; }
  void setSync(bool v) { sync_ = v; }

 private:
  friend class AGProperties;
  void noteNewValue(const Variant& v) const;
  std::string name_;
  std::string dataType_;
  Variant value_;
  bool regSave_ = false;
  int32_t regFormat_ = 0;
  bool fileSave_ = false;
  bool sync_ = false;
  std::shared_ptr<BagNames> bag_;  // the bag holding this property, while it does
};

}  // namespace vareru
