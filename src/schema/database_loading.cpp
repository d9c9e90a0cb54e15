/*
 * Attaches a project's database, reads its schema, and undoes both. LoadDB checks the source, adds
 * the database under a key derived from it, and reads it through readDatabase while the status
 * window is shown. LoadTable reads one listed table, rebuilding the source from the current
 * database's stored settings. UnLoadTable empties a table's fields, and UnLoadDB drops the
 * database, its extensions and the security settings. The operations clear ProjErr once their work
 * is done.
 */
#include "schema/database_loading.h"

#include "core/engine_state.h"
#include "model/db_context.h"
#include "model/diz.h"
#include "schema/model_schema_target.h"
#include "schema/schema_status.h"
#include "support/c_registry.h"
#include "support/common_utils.h"
#include "support/diz_status.h"

namespace vareru {

namespace {

// Reads the database (full load: empty table name) by its type; 0 for success.
int16_t readDatabase(DIZDatabase& db, const DatabaseSource& s, const std::string& tableName) {
  // Every table and field made here reads its defaults from the registry: one look at the
  // store file serves the whole read instead of a stat for each of those values.
  RegistryReadSession registryReads(sharedRegistry());
  // ACCESS is read through DAO. ODBC and CONNECTIONSTRING are read through ADO.
  if (s.type == "ACCESS") return LoadDAODB(db, {s.path, s.phyPath, s.useServerMapPath, s.uid, s.pwd, tableName});
  if (s.type == "ODBC" || s.type == "CONNECTIONSTRING")
    return LoadADODB(db, {s.type, s.name, s.uid, s.pwd, s.connStr, tableName, s.schema});
  // Other types read nothing and count as success.
  return 0;
}

}  // namespace

DIZTable* listedTable(DIZ& project, const std::string& name) {
  DIZDatabase* db = project.currentDatabase();
  if (!db) {
    engine().ProjErr = titled("Database not loaded!");
    return nullptr;
  }
  DIZTable* t = db->tables()->find(name);
  if (!t) engine().ProjErr = titled("Table " + name + " not found!");
  return t;
}

int16_t projectDateFormat(DIZ& project) {
  Variant fmt = project.bag().at("defaultDateFormat").Value();
  // A value that is not numeric, and a numeric value that toInteger rejects, both give 0.
  if (!isNumericValue(fmt)) return 0;
  try {
    return toInteger(fmt);
  } catch (const AutoError&) {
    return 0;
  }
}

void refreshDbContext(DIZ& project) {
  DBContext& ctx = dbContext();
  ctx.SQLQuote = project.sqlquote();
  ctx.DefaultDateFormat = projectDateFormat(project);
}

std::string fileNamePart(const std::string& path) {
  // For example, "C:\data\shop.mdb" gives "shop.mdb", and "a/b\c" gives "c".
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void LoadDB(DIZ& project, const DatabaseSource& s) {
  EngineState& e = engine();
  const std::string caption = statusCaption("Loading Database...");
  // A project holds at most one database, so a second load is refused.
  if (project.DBCnt() > 0) {
    e.ProjErr = "database already loaded!";
    return;
  }
  // A type that matches none of the three cases keeps the current database name as its key.
  std::string key = project.currentDatabaseName();
  if (s.type == "ACCESS") {
    if (s.phyPath.empty()) {
      e.ProjErr = "invalid database path!";
      return;
    }
    key = fileNamePart(s.phyPath);
  } else if (s.type == "ODBC") {
    if (s.name.empty()) {
      e.ProjErr = "invalid DBName specified!";
      return;
    }
    key = s.name;
  } else if (s.type == "CONNECTIONSTRING") {
    if (s.connStr.empty()) {
      e.ProjErr = "invalid connection string specified!";
      return;
    }
    // A connection-string database always gets the key "DB".
    key = "DB";
  }
  DIZStatus& status = sharedStatus();
  status.ShowStatus(project.lhWnd, caption);
  StatusWindowGuard window;
  // The database is added before reading, because readDatabase reads into databases()->at(1).
  project.databases()->Add(key);
  project.setCurrentDatabaseName(key);
  int16_t result = 1;
  // Whatever ends the load early, the project is left without a database rather than with a
  // half-read one.
  auto detach = [&] {
    // Index 1 is the only database, since a second load is refused above.
    if (project.DBCnt() > 0) project.databases()->Delete(Variant(int32_t(1)));
    project.setCurrentDatabaseName("");
  };
  try {
    // The context is refreshed before reading, because the readers and the field defaults use it.
    refreshDbContext(project);
    dbContext().DynamicLoad = project.DynamicLoadDB();
    result = readDatabase(*project.databases()->at(1), s, "");
    window.close();
  } catch (...) {
    detach();
    // The exception still propagates after the half-read database is detached.
    throw;
  }
  if (result != 0) {
    detach();
    // The generic message is used only when the reader left no message of its own.
    if (e.ProjErr.empty()) e.ProjErr = "Load Database failed!";
    return;
  }
  // Registry extensions are added only after a successful read.
  LoadRegistryExtensions(project);
  e.ProjErr.clear();
}

void LoadRegistryExtensions(DIZ& project) {
  const std::string& key = engine().regKeys.extensions;
  auto reg = makeRef<cRegistry>();
  reg->setClassKey(HKEY_CURRENT_USER);
  reg->setSectionKey(key);
  Variant names, count;
  // A failed enumeration, or names that are not an array, adds nothing.
  if (!reg->EnumerateValues(names, count)) return;
  SafeArray* a = names.arrayValue();
  if (!a) return;
  for (const Variant& n : a->data()) {
    std::string name = toString(n);
    Variant value = ReadRegistryValue("HKCU", key, name);
    try {
      project.AddExtension(name, toString(value));
    } catch (const AutoError&) {
      // One extension that cannot be added does not keep the others out.
    }
  }
}

void LoadTable(DIZ& project, const std::string& tableName) {
  EngineState& e = engine();
  DIZTable* t = listedTable(project, tableName);
  if (!t) return;
  // A table that is already loaded is refused rather than read twice.
  if (t->TblLoaded()) {
    e.ProjErr = titled("Table " + tableName + " already loaded!");
    return;
  }
  refreshDbContext(project);
  // The database exists, because listedTable found the table in it.
  DIZDatabase& db = *project.currentDatabase();
  DatabaseSource s;
  s.type = db.DBType();
  s.name = db.DBName();
  s.path = db.DBPath();
  s.phyPath = db.DBPhyPath();
  s.useServerMapPath = db.DBUseServerMapPath();
  s.uid = db.DBUID();
  s.pwd = db.DBPwd();
  s.connStr = db.DBConnstr();
  if (readDatabase(db, s, tableName) == 0) {
    e.ProjErr.clear();
  } else if (e.ProjErr.empty()) {
    e.ProjErr = "Load Database failed!";
  }
}

void UnLoadTable(DIZ& project, const std::string& tableName) {
  DIZTable* t = listedTable(project, tableName);
  if (!t) return;
  if (!t->TblLoaded()) {
    engine().ProjErr = titled("Table " + tableName + " not loaded!");
    return;
  }
  showWaitStatus(project.lhWnd, "Unloading " + tableName + "...");
  StatusWindowGuard window;
  Ref<DIZFields> fields = t->Fields();
  // Deletes the first field by name until none are left.
  while (fields->Count() > 0) {
    // A field renamed behind the collection's back cannot be found by name: stop, not loop.
    if (!fields->Delete(Variant(fields->at(1)->FldName()))) break;
  }
  // Both flags are cleared, so the table counts as unloaded and is not generated.
  t->setTblLoaded(false);
  t->setTblGen(false);
  window.close();
  engine().ProjErr.clear();
}

void UnLoadDB(DIZ& project) {
  if (project.DBCnt() == 0) return;
  project.databases()->Delete(Variant(int32_t(1)));
  project.setCurrentDatabaseName("");
  Ref<DIZExtensions> extensions = project.Extensions();
  // Deleted last first by position, so deleting does not shift the positions still to visit.
  for (int32_t i = extensions->Count(); i >= 1; --i) {
    Ref<DIZExtension> x = extensions->Seq(static_cast<int16_t>(i));
    if (x) project.DeleteExtension(x->Name());
  }
  engine().ProjErr.clear();
  // The security table and its login and password fields are cleared, because they named parts of
  // the dropped database.
  project.setSecTbl("");
  project.setSecLoginIDFld("");
  project.setSecPasswdFld("");
}

std::string CustomViewConnStr(DIZ& project) {
  DIZDatabase* db = project.currentDatabase();
  if (!db) return "";
  const std::string type = db->DBType();
  if (type == "ACCESS") {
    std::string cs = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + db->DBPhyPath() + ";";
    if (!db->DBPwd().empty()) cs += "Jet OLEDB:Database Password=" + db->DBPwd() + ";";
    return cs;
  }
  // The stored values are inserted as they are, without quoting.
  if (type == "ODBC") return "dsn=" + db->DBName() + ";uid=" + db->DBUID() + ";pwd=" + db->DBPwd();
  if (type == "CONNECTIONSTRING") return db->DBConnstr();
  return "";
}

}  // namespace vareru
