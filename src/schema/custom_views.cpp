/*
 * Loads custom views, which are tables of type CUSTOMVIEW defined by a SQL statement.
 * LoadCustomView checks the database and the name, then calls LoadADOCustomView, which opens the
 * connection and adds the table. Load_ADOCustomView runs the statement, makes one field per
 * distinct column and has ParseCustomSql trace each field to its source table and field. When
 * copyFields is set, sync settings are then copied from loaded source tables. Failures travel
 * through engine().ProjErr, and the DBMS kind is read from dbContext().
 */
#include "schema/custom_views.h"

#include "core/engine_state.h"
#include "data/connection.h"
#include "data/recordset.h"
#include "data/sql/sql_column_source_parser.h"
#include "model/db_context.h"
#include "model/diz.h"
#include "schema/ado_error_report.h"
#include "schema/ado_schema_reader.h"
#include "schema/database_loading.h"
#include "schema/model_schema_target.h"
#include "schema/schema_status.h"
#include "schema/schema_target.h"
#include "schema/setting_copy.h"

namespace vareru {

namespace {

int16_t parserKind() {
  const auto k = static_cast<int16_t>(GetDBMSKind(dbContext().DBMSName));
  // A kind numbered outside 1 to 4 is passed as 1, so the parser only ever receives 1, 2, 3 or 4.
  return k >= 1 && k <= 4 ? k : 1;
}

// The user's settings of the fields a view shows, taken over from loaded tables.
void copySourceFieldSettings(DIZDatabase& db, DIZTable& view) {
  Ref<DIZFields> fields = view.Fields();
  Ref<DIZTables> tables = db.tables();
  for (int32_t i = 1, n = fields->Count(); i <= n; ++i) {
    DIZField* f = fields->at(i);
    const std::string table = f->FldSourceTable(), field = f->FldSourceField();
    // Fields with no traced source, and sources that are absent or not loaded, keep their own
    // settings.
    if (table.empty() || field.empty()) continue;
    DIZTable* source = tables->find(table);
    if (!source || !source->TblLoaded()) continue;
    if (DIZField* from = source->Fields()->find(field)) copySyncSettings(from->bag(), f->bag());
  }
}

}  // namespace

std::string oracleViewNameMessage(const std::string& name) {
  return titled("Oracle Table/View Name [" + name + "] contain spaces,table not loaded!");
}

void LoadCustomView(DIZ& project, const std::string& tableName, const std::string& sql, bool copyFields) {
  EngineState& e = engine();
  // Cleared first so that a message left by an earlier call is not taken as a failure of this one.
  e.ProjErr.clear();
  DIZDatabase* db = project.currentDatabase();
  if (!db) {
    e.ProjErr = titled("Database not loaded!");
    return;
  }
  // Refused before a connection is opened, so a duplicate name costs no round trip.
  if (db->tables()->find(tableName)) {
    e.ProjErr = titled("Table/View " + tableName + " already exists!");
    return;
  }
  showWaitStatus(project.lhWnd, "Loading " + tableName + "...");
  // The guard also closes the status window when a call below throws.
  StatusWindowGuard window;
  // Refreshes the shared context whose DBMS name Load_ADOCustomView and parserKind read.
  refreshDbContext(project);
  int16_t r = LoadADOCustomView(*db, CustomViewConnStr(project), tableName, sql);
  if (r == 0 && copyFields)
    if (DIZTable* view = db->tables()->find(tableName)) copySourceFieldSettings(*db, *view);
  window.close();
  // A failure that set no message of its own still gets a generic one.
  if (r == 0) e.ProjErr.clear();
  else if (e.ProjErr.empty()) e.ProjErr = "Load Database failed!";
}

int16_t LoadADOCustomView(DIZDatabase& db, const std::string& connStr, const std::string& tableName,
                          const std::string& sql) {
  auto cnn = makeRef<data::Connection>();
  try {
    cnn->Open(Variant(connStr), Variant::missing(), Variant::missing(), -1);
    if (cnn->State() != data::ado::StateOpen) return 1;
    Ref<DIZTables> tables = db.tables();
    bool added = false;
    try {
      added = tables->Add(tableName);
    } catch (const AutoError&) {
      // A name that differs from a listed one only in letter case cannot be kept beside it.
      engine().ProjErr = titled("Table/View " + tableName + " already exists!");
      added = false;
    }
    if (!added) return 1;
    Load_ADOCustomView(*tables->find(tableName), *cnn, tableName, sql);
    // A failed statement is reported only through ProjErr, so a nonempty ProjErr here means the
    // half-built table is removed again.
    if (!engine().ProjErr.empty()) {
      tables->Delete(Variant(tableName));
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    return reportAdoError(cnn.get(), e, false);
  }
}

void Load_ADOCustomView(DIZTable& t, data::Connection& cnn, const std::string& tableName, const std::string& sql) {
  // These are set before any check. The Oracle name check then records its error on the table
  // only, not in ProjErr, so the view is kept but marked not to be generated.
  t.setTblName(tableName);
  t.setTblType("CUSTOMVIEW");
  t.setTblCustomSQL(sql);
  t.setTblLoaded(true);
  if (GetDBMSKind(dbContext().DBMSName) == DBMSKind::Oracle && tableName.find(' ') != std::string::npos) {
    t.setTblCustomError(oracleViewNameMessage(tableName));
    t.setTblGen(false);
    return;
  }
  try {
    auto rs = makeRef<data::Recordset>();
    rs->Open(Variant(sql), Variant(Ref<data::Connection>(&cnn)), -1, -1, -1);
    Ref<data::Fields> columns = rs->FieldsOf();
    Ref<DIZFields> fields = t.Fields();
    for (int32_t i = 0, n = columns->Count(); i < n; ++i) {
      ColumnFacts c = adoColumnFacts(*columns->Item(Variant(i)));
      // A repeated column name keeps its first field, and later columns of that name are skipped.
      if (fields->find(c.name)) continue;
      bool added = false;
      try {
        added = fields->Add(c.name);
      } catch (const AutoError&) {
        added = false;
      }
      // A column whose name Add declines or throws on is dropped without a message.
      if (added) LoadFld_ADO(*fields->find(c.name), c);
    }
    rs->Close();
    // Parsed only after every column has its field, since the parse fills in each field's source.
    ParseCustomSql(t);
    t.setTblCustomError("");
  } catch (const std::exception& e) {
    // Setting ProjErr here is what makes LoadADOCustomView delete the table.
    t.setTblCustomError(e.what());
    engine().ProjErr = e.what();
  }
  // Defaults are loaded even after a failed statement, and their own errors are ignored.
  try {
    t.LoadTableDefault();
  } catch (const std::exception&) {
  }
}

void ParseCustomSql(DIZTable& t) {
  auto parser = makeRef<data::SqlColumnSourceParser>();
  // A statement that cannot be parsed leaves every field's earlier source entries as they were.
  if (!parser->Parse(t.TblCustomSQL(), parserKind())) return;
  Ref<DIZFields> fields = t.Fields();
  for (int32_t i = 1, n = fields->Count(); i <= n; ++i) {
    DIZField* f = fields->at(i);
    Variant name, table, field, alias;
    parser->GetColumnSource(f->FldName(), name, table, field, alias);
    f->setFldSourceName(toString(name));
    f->setFldSourceTable(toString(table));
    f->setFldSourceField(toString(field));
    f->setFldAlias(toBool(alias));
  }
}

void ParseCustomSql(DIZ& project, const std::string& tableName) {
  DIZDatabase* db = project.currentDatabase();
  if (!db) {
    engine().ProjErr = titled("Database not loaded!");
    return;
  }
  DIZTable* t = db->tables()->find(tableName);
  if (!t) {
    engine().ProjErr = titled("Table " + tableName + " not found!");
    return;
  }
  ParseCustomSql(*t);
}

}  // namespace vareru
