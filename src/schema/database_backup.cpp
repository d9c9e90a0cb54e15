/*
 * Copies the property bags of a database's tables, fields and charts as name/value lists, and
 * writes them back on restore. A whole-database copy restores by deleting every table and
 * re-adding each one under its saved TblName. A one-table copy restores into the table found, or
 * added, under the name it had when copied. Within a table, the fields and charts are deleted and
 * re-added under their saved FldName and ChartName. Only settings whose names exist in the
 * re-created bag are written.
 */
#include "schema/database_backup.h"

#include "model/diz_database.h"

namespace vareru {

namespace {

// Returns "" when the setting is missing, empty or null.
std::string nameIn(const std::vector<std::pair<std::string, Variant>>& settings, const char* setting) {
  for (const auto& [name, value] : settings)
    if (name == setting) return value.isEmpty() || value.isNull() ? std::string() : toString(value);
  return "";
}

// Removes every entity of a model collection, last first (no renumbering on the way).
template <class Collection, class NameOf>
void clear(Collection& c, NameOf nameOf) {
  // Stops at the first entity it cannot delete, which leaves that one and all before it in place.
  for (int32_t i = c.Count(); i >= 1; --i)
    if (!c.Delete(Variant(nameOf(*c.at(i))))) break;
}

}  // namespace

DatabaseBackup::DatabaseBackup(DIZDatabase& db) : db_(db), whole_(true) {
  Ref<DIZTables> tables = db.tables();
  tables_.reserve(static_cast<size_t>(tables->Count()));
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i) tables_.push_back(copyOf(*tables->at(i)));
}

DatabaseBackup::DatabaseBackup(DIZDatabase& db, DIZTable& table) : db_(db), whole_(false), tableName_(table.TblName()) {
  tables_.push_back(copyOf(table));
}

DatabaseBackup::Settings DatabaseBackup::copyOf(const AGProperties& bag) {
  Settings out;
  out.reserve(static_cast<size_t>(bag.Count()));
  for (int32_t i = 1, n = bag.Count(); i <= n; ++i)
    if (const AGProperty* p = bag.propertyAt(i)) out.emplace_back(p->Name(), p->Value());
  return out;
}

void DatabaseBackup::restoreInto(AGProperties& bag, const Settings& settings) {
  for (const auto& [name, value] : settings)
    if (AGProperty* p = bag.find(name)) p->setValue(value);
}

DatabaseBackup::TableCopy DatabaseBackup::copyOf(DIZTable& t) {
  TableCopy c;
  c.table = copyOf(t.bag());
  Ref<DIZFields> fields = t.Fields();
  for (int32_t i = 1, n = fields->Count(); i <= n; ++i) c.fields.push_back(copyOf(fields->at(i)->bag()));
  Ref<DIZCharts> charts = t.Charts();
  for (int32_t i = 1, n = charts->Count(); i <= n; ++i) c.charts.push_back(copyOf(charts->at(i)->bag()));
  return c;
}

void DatabaseBackup::restoreInto(DIZTable& t, const TableCopy& copy) {
  restoreInto(t.bag(), copy.table);
  Ref<DIZFields> fields = t.Fields();
  clear(*fields, [](DIZField& f) { return f.FldName(); });
  for (const Settings& f : copy.fields) {
    const std::string name = nameIn(f, "FldName");
    // A field whose Add fails gets none of its saved settings.
    if (fields->Add(name)) restoreInto(fields->find(name)->bag(), f);
  }
  Ref<DIZCharts> charts = t.Charts();
  clear(*charts, [](DIZChart& c) { return c.ChartName(); });
  for (const Settings& c : copy.charts) {
    const std::string name = nameIn(c, "ChartName");
    if (charts->Add(name)) restoreInto(charts->find(name)->bag(), c);
  }
}

void DatabaseBackup::restore() {
  Ref<DIZTables> tables = db_.tables();
  if (whole_) clear(*tables, [](DIZTable& t) { return t.TblName(); });
  for (const TableCopy& copy : tables_) {
    // A one-table copy uses the name stored at copy time, not a TblName from the saved settings.
    const std::string name = whole_ ? nameIn(copy.table, "TblName") : tableName_;
    DIZTable* t = tables->find(name);
    // The table is added only when no table of that name is found.
    if (!t && tables->Add(name)) t = tables->find(name);
    if (t) restoreInto(*t, copy);
  }
}

}  // namespace vareru
