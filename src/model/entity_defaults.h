#pragma once
// Per-user defaults of new entities: a database, table, field or chart starts with the values
// stored in the user's registry branch for its kind of settings.
#include "model/setting_table.h"

namespace vareru {

enum class EntityKind { Database, Table, Field, Chart };

// For each registry-saved setting of the bag, in bag order: the stored value converted to the
// setting's data type (a missing value reads as false, 0 or the empty text).
void LoadEntityDefaults(SettingsHolder& entity, EntityKind kind);

}  // namespace vareru
