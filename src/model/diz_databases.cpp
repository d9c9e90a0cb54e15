/*
 * Creates the collection's database entry with DBName set to the given name.
 */
#include "model/diz_databases.h"

namespace vareru {

Ref<DIZDatabase> DIZDatabasesTraits::make(const std::string& name) {
  auto db = makeRef<DIZDatabase>();
  db->setDBName(name);
  return db;
}

}  // namespace vareru
