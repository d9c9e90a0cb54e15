#pragma once
// DIZDatabase: the project's database, its connection settings, what the provider reported
// about itself, and its tables. Unloading a database (its last release) reports progress per
// table, since a large schema takes a moment to take apart.
#include "model/database_settings.h"
#include "model/diz_tables.h"
#include "model/setting_table.h"

namespace vareru {

class DIZDatabase : public AutoClass<DIZDatabase>, public SettingsHolder {
 public:
  // Builds the bag and loads the per-user database defaults.
  DIZDatabase();
  ~DIZDatabase() override;
  static const MemberTable& members();
  static std::span<const SettingDef> settings();

  VARERU_DECLARE_SETTING_ACCESSORS(VARERU_DATABASE_SETTINGS)

  std::string Key() const { return DBName(); }
  void setKey(const std::string& v) { setDBName(v); }
  // Created on first access.
  Ref<DIZTables> tables();

  static constexpr const char* kNameSetting = "DBName";
  std::string entityName() const { return DBName(); }

  // Scratch value of the schema readers.
  Variant loader = Variant("");

 private:
  void unloadTables();
  Ref<DIZTables> tables_;
};

}  // namespace vareru
