/*
 * Supplies the DIZTables traits hooks: make names a new table, and renamed rebuilds its variable
 * name.
 */
#include "model/diz_tables.h"

#include "model/make_var_name.h"

namespace vareru {

Ref<DIZTable> DIZTablesTraits::make(const std::string& name) {
  auto t = makeRef<DIZTable>();
  t->setTblName(name);
  return t;
}

void DIZTablesTraits::renamed(DIZTable& t, const std::string& name) { t.setTblVar(MakeVarName(name, "")); }

}  // namespace vareru
