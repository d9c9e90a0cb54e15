#pragma once
// Setting tables: every model entity keeps its settings in a property bag built from a fixed
// table (the *_settings.h lists). This header turns a list into bag entries, typed C++
// accessors and automation members, so a setting is declared once, in one line.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/ag_properties.h"
#include "core/member_table.h"

namespace vareru {

constexpr int32_t kRegNone = 0;
constexpr int32_t kRegText = 1;    // stored as a text value
constexpr int32_t kRegNumber = 4;  // stored as a 32-bit number value

struct SettingDef {
  const char* name;
  const char* dataType;  // "String", "Boolean", "Integer", "Long" or "Variant"
  int32_t regFormat;     // kRegNone, kRegText or kRegNumber
  bool fileSave;
  bool sync;
};

// C++ types of the typed accessors, by data type name.
using SettingBoolean = bool;
using SettingInteger = int16_t;
using SettingLong = int32_t;
using SettingString = std::string;
using SettingVariant = Variant;

// Adds every setting of the table to the bag, in order.
void buildBag(AGProperties& bag, std::span<const SettingDef> table);

// The base of every entity that keeps its settings in a bag. The typed getters read the bag
// entry of that name and convert its value (an empty value reads as false, 0 or the empty
// text); a value that does not convert raises Type mismatch, and a setting that has been
// removed from the bag raises an error too. The setters store a value of their own type.
class SettingsHolder {
 public:
  AGProperties& bag() const { return *bag_; }
  Ref<AGProperties> Properties() const { return bag_; }

  bool getBoolean(const char* name) const;
  int16_t getInteger(const char* name) const;
  int32_t getLong(const char* name) const;
  std::string getString(const char* name) const;
  Variant getVariant(const char* name) const;
  void putBoolean(const char* name, bool v) { entry(name).setValue(Variant(v)); }
  void putInteger(const char* name, int16_t v) { entry(name).setValue(Variant(v)); }
  void putLong(const char* name, int32_t v) { entry(name).setValue(Variant(v)); }
  void putString(const char* name, const std::string& v) { entry(name).setValue(Variant(v)); }
  void putVariant(const char* name, const Variant& v) { entry(name).setValue(v); }

 protected:
  explicit SettingsHolder(std::span<const SettingDef> table);
  AGProperty& entry(const char* name) const;

 private:
  Ref<AGProperties> bag_;
};

}  // namespace vareru

// Expansion helpers for the *_settings.h lists.
#define VARERU_SETTING_DEF(n, t, r, f, s) {#n, #t, kReg##r, f, s},
#define VARERU_SETTING_DEF_A(n, a, t, r, f, s) {#n, #t, kReg##r, f, s},

#define VARERU_SETTING_GETSET(n, t, r, f, s)                           \
  ::vareru::Setting##t n() const { return get##t(#n); }                \
  void set##n(const ::vareru::Setting##t& v) { put##t(#n, v); }
#define VARERU_SETTING_GET(n, t, r, f, s) \
  ::vareru::Setting##t n() const { return get##t(#n); }
#define VARERU_SETTING_GETSET_A(n, a, t, r, f, s)                      \
  ::vareru::Setting##t a() const { return get##t(#n); }                \
  void set_##a(const ::vareru::Setting##t& v) { put##t(#n, v); }
#define VARERU_SETTING_GET_CUSTOMSET(n, t, r, f, s)                    \
  ::vareru::Setting##t n() const { return get##t(#n); }                \
  void set##n(const ::vareru::Setting##t& v);

#define VARERU_DECLARE_SETTING_ACCESSORS(LIST) \
  LIST(VARERU_SETTING_GETSET, VARERU_SETTING_GET, VARERU_SETTING_GETSET_A, VARERU_SETTING_GET_CUSTOMSET)

// Member table entries for the typed properties; define VARERU_SETTINGS_CLASS to the class
// first, then use VARERU_SETTING_MEMBERS(list) inside the braced list of members.
#define VARERU_SM_RW(n, t, r, f, s) prop(#n, &VARERU_SETTINGS_CLASS::n, &VARERU_SETTINGS_CLASS::set##n),
#define VARERU_SM_RO(n, t, r, f, s) prop(#n, &VARERU_SETTINGS_CLASS::n),
#define VARERU_SM_A(n, a, t, r, f, s) prop(#a, &VARERU_SETTINGS_CLASS::a, &VARERU_SETTINGS_CLASS::set_##a),
#define VARERU_SETTING_MEMBERS(LIST) LIST(VARERU_SM_RW, VARERU_SM_RO, VARERU_SM_A, VARERU_SM_RW)

// The table of SettingDef rows of a list.
#define VARERU_SETTING_DEFS(LIST) \
  LIST(VARERU_SETTING_DEF, VARERU_SETTING_DEF, VARERU_SETTING_DEF_A, VARERU_SETTING_DEF)
