/*
 * Connects the schema readers to the project model. ModelSchemaTarget implements SchemaTarget over
 * one DIZDatabase, so readAdoSchema and readDaoSchema list tables and fill their fields, keys and
 * view SQL through its overrides. LoadADODB and LoadDAODB build a target for the one call and hand
 * it to the reader. listTable creates an entry that is not yet loaded. applyTable and applyViewSql
 * look an entry up by name and ignore a name that was never listed. The field loaders set the
 * schema facts first and call LoadFldDefault last.
 */
#include "schema/model_schema_target.h"

#include "core/engine_state.h"
#include "model/db_context.h"
#include "model/diz_database.h"
#include "model/table_keys.h"
#include "schema/schema_status.h"
#include "schema/schema_target.h"
#include "schema/view_key.h"
#include "support/diz_status.h"

namespace vareru {

namespace {

class ModelSchemaTarget final : public SchemaTarget {
 public:
  // The table collection is fetched once and held for the target's lifetime.
  explicit ModelSchemaTarget(DIZDatabase& db) : db_(db), tables_(db.tables()) {}

  void setDatabaseSetting(const char* name, const Variant& value) override { db_.putVariant(name, value); }
  std::string databaseSetting(const char* name) const override { return db_.getString(name); }

  bool listTable(const std::string& name, const std::string& type) override {
    try {
      // A false Add leaves the existing entry and its settings untouched.
      if (!tables_->Add(name)) return false;
    } catch (const AutoError&) {
      // The table collection keys names without regard to letter case: a second table whose
      // name differs from a listed one only in case cannot be kept beside it.
      sharedStatus().DispStatus("Table " + name + " skipped: another table has the same name in other letter case");
      return false;
    }
    DIZTable* t = tables_->find(name);
    t->setTblType(type);
    t->setTblLoaded(false);
    return true;
  }

  bool hasTable(const std::string& name) const override { return tables_->find(name) != nullptr; }

  // Example: a full load with DynamicLoad set gives false. Every other combination gives true.
  bool readsColumns(bool fullLoad) const override { return !(fullLoad && dbContext().DynamicLoad); }

  void applyTable(const TableFacts& facts) override {
    DIZTable* t = tables_->find(facts.name);
    if (!t) return;
    t->setTblName(facts.name);
    t->setTblType(facts.type);
    // A listed-only entry is switched off for generation and left unloaded. Its fields are not
    // touched.
    if (facts.listedOnly) {
      t->setTblGen(false);
      t->setTblLoaded(false);
      return;
    }
    // What goes wrong inside one table's reading costs that table only.
    try {
      if (facts.reader == TableFacts::Reader::Ado) addAdoFields(*t, facts);
      else addDaoFields(*t, facts);
      markKeys(*t, facts);
    } catch (const std::exception&) {
    }
    // Defaults are applied even when reading the fields threw above, so a partly read table still
    // gets them. Only the DAO path marks the table loaded here. The ADO path marks it in
    // addAdoFields, and only when columns were read.
    try {
      t->LoadTableDefault();
      if (facts.reader == TableFacts::Reader::Dao) t->setTblLoaded(true);
    } catch (const std::exception&) {
    }
  }

  void applyViewSql(const std::string& name, const std::string& sql) override {
    DIZTable* view = tables_->find(name);
    if (!view) return;
    view->setTblSQL(sql);
    // The key is derived from the SQL with two lookups: a table's key by name (empty for an
    // unknown table), and whether the view has a field of a given name.
    ViewKey k = findViewKey(
        sql,
        [&](const std::string& table) {
          DIZTable* x = tables_->find(table);
          return x ? x->TblKey() : std::string();
        },
        [&](const std::string& field) { return view->Fields()->find(field) != nullptr; });
    view->setTblUpdatable(k.updatable);
    if (k.key) {
      view->setTblKey(*k.key);
      // The project file keeps a table's key in its fields' key flags (loading rebuilds TblKey
      // from them): a view key without flagged fields would be lost on the next load.
      MarkKeyFields(*view);
      // A key found through a join also sets TblView on the entry.
      if (k.fromJoin) view->setTblView(true);
    }
  }

 private:
  // A new field of that name, or null when the name is taken (also in other letter case,
  // which the field collection cannot keep beside it).
  static DIZField* addField(DIZFields& fields, const std::string& name) {
    try {
      return fields.Add(name) ? fields.find(name) : nullptr;
    } catch (const AutoError&) {
      return nullptr;
    }
  }

  static void addAdoFields(DIZTable& t, const TableFacts& facts) {
    if (!facts.columnsRead) return;
    Ref<DIZFields> fields = t.Fields();
    for (const ColumnFacts& c : facts.columns) {
      // A column whose name the table already has, or that cannot be added, is not loaded. The
      // table records the duplicate message and the loop goes on, so TblError names the last
      // duplicate.
      DIZField* f = fields->find(c.name) ? nullptr : addField(*fields, c.name);
      if (!f) {
        t.setTblError(duplicateColumnMessage(c.name));
        continue;
      }
      LoadFld_ADO(*f, c);
    }
    // The ADO path marks the table loaded only after its columns were read.
    t.setTblLoaded(true);
  }

  static void addDaoFields(DIZTable& t, const TableFacts& facts) {
    Ref<DIZFields> fields = t.Fields();
    // Unlike the ADO path, a column that cannot be added is skipped without any message.
    for (const ColumnFacts& c : facts.columns)
      if (DIZField* f = addField(*fields, c.name)) LoadFld_DAO(*f, c);
  }

  static void markKeys(DIZTable& t, const TableFacts& facts) {
    Ref<DIZFields> fields = t.Fields();
    // Key flags are set only on columns that exist as fields. TblKey takes the reader's key text
    // as it is given.
    if (facts.key) {
      for (const std::string& k : facts.keyColumns)
        if (DIZField* f = fields->find(k)) f->setFldIsPrimaryKey(true);
      t.setTblKey(*facts.key);
    }
    for (const std::string& r : facts.requiredColumns) {
      if (DIZField* f = fields->find(r)) {
        // Both required settings are set together.
        f->setFldReq(true);
        f->setFldRequired(true);
      }
    }
    for (const std::string& u : facts.uniqueColumns)
      if (DIZField* f = fields->find(u)) f->setFldUniqueIdx(true);
  }

  DIZDatabase& db_;
  Ref<DIZTables> tables_;
};

}  // namespace

std::string duplicateColumnMessage(const std::string& column) {
  return titled("Duplicate Column Name - " + column +
                " found! ASP scripts may not be generated correctly! Please rename duplicated field names to ensure "
                "correct generation!");
}

int16_t LoadADODB(DIZDatabase& db, const AdoSource& source) {
  ModelSchemaTarget target(db);
  return readAdoSchema(target, source);
}

int16_t LoadDAODB(DIZDatabase& db, const DaoSource& source) {
  ModelSchemaTarget target(db);
  return readDaoSchema(target, source);
}

// The ADO path does not take required or zero-length from the column. Each field starts as
// allowing zero length and not required, and unique is cleared.
void LoadFld_ADO(DIZField& f, const ColumnFacts& c) {
  f.setFldName(c.name);
  SetFldTypeADO(f, c.type);
  f.setFldSize(c.size);
  f.setFldZeroLen(true);
  f.setFldReq(false);
  f.setFldUniqueIdx(false);
  f.setFldAttribute(c.attributes);
  f.setFldAutoIncrement(c.autoIncrement);
  f.LoadFldDefault();
}

// The DAO path takes the default value, zero length, required and caption from the column. An
// empty caption leaves the field's caption as it was.
void LoadFld_DAO(DIZField& f, const ColumnFacts& c) {
  f.setFldName(c.name);
  SetFldTypeDAO(f, c.type);
  f.setFldSize(c.size);
  f.setFldUniqueIdx(false);
  f.setFldAttribute(c.attributes);
  f.setFldAutoIncrement(c.autoIncrement);
  f.setFldDefault(c.defaultValue);
  f.setFldZeroLen(c.zeroLength);
  f.setFldReq(c.required);
  if (!c.caption.empty()) f.setFldCaption(c.caption);
  f.LoadFldDefault();
}

}  // namespace vareru
