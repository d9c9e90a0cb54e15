/*
 * Builds a settings holder's bag from its table and reads settings back through that bag: each
 * typed getter looks up the entry by name and converts its current value with the shared variant
 * conversions.
 */
#include "model/setting_table.h"

#include "core/variant_convert.h"

namespace vareru {

void buildBag(AGProperties& bag, std::span<const SettingDef> table) {
  // A row gets a registry entry whenever its format is not kRegNone, so Text and Number rows both
  // count.
  for (const SettingDef& s : table)
    bag.Add(s.name, s.dataType, s.regFormat != kRegNone, s.regFormat, s.fileSave, s.sync);
}

SettingsHolder::SettingsHolder(std::span<const SettingDef> table) : bag_(makeRef<AGProperties>()) {
  buildBag(*bag_, table);
}

AGProperty& SettingsHolder::entry(const char* name) const { return bag_->at(name); }

bool SettingsHolder::getBoolean(const char* name) const { return toBool(entry(name).Value()); }
int16_t SettingsHolder::getInteger(const char* name) const { return toInteger(entry(name).Value()); }
int32_t SettingsHolder::getLong(const char* name) const { return toLong(entry(name).Value()); }
std::string SettingsHolder::getString(const char* name) const { return toString(entry(name).Value()); }
Variant SettingsHolder::getVariant(const char* name) const { return entry(name).Value(); }

}  // namespace vareru
