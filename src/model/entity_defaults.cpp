/*
 * Fills an entity's registry-saved settings from the per-user registry key chosen by its kind,
 * converting each stored value to the setting's data type.
 */
#include "model/entity_defaults.h"

#include "core/engine_state.h"
#include "support/common_utils.h"

namespace vareru {

void LoadEntityDefaults(SettingsHolder& entity, EntityKind kind) {
  const RegistryKeyPaths& keys = engine().regKeys;
  const std::string* key = nullptr;
  switch (kind) {
    case EntityKind::Database: key = &keys.database; break;
    case EntityKind::Table: key = &keys.table; break;
    case EntityKind::Field: key = &keys.field; break;
    case EntityKind::Chart: key = &keys.chart; break;
  }
  AGProperties& bag = entity.bag();
  for (int32_t i = 1, n = bag.Count(); i <= n; ++i) {
    AGProperty* p = bag.propertyAt(i);
    // Settings not marked for registry saving keep the values they already had.
    if (!p || !p->RegSave()) continue;
    p->setValue(ConvertToType(ReadRegistryValue("HKCU", *key, p->Name()), p->DataType()));
  }
}

}  // namespace vareru
