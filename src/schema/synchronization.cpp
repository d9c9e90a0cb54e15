/*
 * Brings the project's model in line with a database snapshot. SyncTablesViews matches tables and
 * views by name and type, updates the database's facts while keeping the user's settings, adds new
 * entries and removes the ones the database no longer has. Custom views are reloaded through their
 * own SQL, and reports copy their source table. Each pass relies on the TblSync and FldSync flags:
 * they are cleared first, set on each entry that is matched or added, and the entries left unset
 * are deleted at the end. SynchronizeDB and AutoSynchronize run the passes inside allOrNothing, so
 * an error restores the tables from a DatabaseBackup.
 */
#include "schema/synchronization.h"

#include <functional>
#include <map>

#include "core/engine_state.h"
#include "core/text.h"
#include "model/db_context.h"
#include "model/diz.h"
#include "model/table_keys.h"
#include "schema/custom_views.h"
#include "schema/database_backup.h"
#include "schema/database_loading.h"
#include "schema/diz_schema.h"
#include "schema/field_respelling.h"
#include "schema/keep_or_update.h"
#include "schema/schema_check.h"
#include "schema/schema_status.h"
#include "support/common_utils.h"
#include "support/dialogs.h"

namespace vareru {

namespace {

bool isTableOrView(const std::string& type) { return type == "TABLE" || type == "VIEW"; }

// Empty, Null and "" count alike, so a default the user never set can be filled from the database.
bool emptyValue(const Variant& v) { return v.isEmpty() || v.isNull() || (v.isString() && v.stringValue().empty()); }

// The context the field and table defaults of new entries read.
void refreshSyncContext(DIZ& project) {
  DBContext& ctx = dbContext();
  ctx.DefaultDateFormat = projectDateFormat(project);
  // Without a current database, SecDefault stays as it was.
  if (DIZDatabase* db = project.currentDatabase()) ctx.SecDefault = db->SecDefault();
}

// A new field (or one whose name is free) in a table; null when it cannot be added.
DIZField* addField(DIZFields& fields, const std::string& name) {
  try {
    // Add reporting false returns null, and so does a name that clashes by letter case (below);
    // the caller then skips that field.
    return fields.Add(name) ? fields.find(name) : nullptr;
  } catch (const AutoError&) {
    return nullptr;  // a name that differs from a field's only in letter case
  }
}

// Renames the fields of `t` that the source (`sourceHas`, `eachName`) spells in other letter case.
template <class EachName>
void respellFields(DIZ& project, DIZTable& t, const std::function<bool(const std::string&)>& sourceHas,
                   EachName eachName) {
  Ref<DIZFields> fields = t.Fields();
  eachName([&](const std::string& name) {
    if (fields->find(name)) return;
    // Only names with no exact match are looked at. A field spelled in other letter case takes the
    // source's spelling, and `sourceHas` is passed through to FieldInOtherCase.
    if (DIZField* f = FieldInOtherCase(*fields, name, sourceHas)) RespellField(project, t, f->FldName(), name);
  });
}

void removeUnsyncedFields(DIZFields& fields) {
  // Walks backwards, so a deletion does not shift the positions still to be visited.
  for (int32_t i = fields.Count(); i >= 1; --i) {
    DIZField* f = fields.at(i);
    if (!f->FldSync()) fields.Delete(Variant(f->FldName()));
  }
}

void clearFieldSync(DIZFields& fields) {
  for (int32_t i = 1, n = fields.Count(); i <= n; ++i) fields.at(i)->setFldSync(false);
}

// Matches the fields of a table with a snapshot record: first the fields of the same name and
// type (updated, the user's settings kept), then the others (reset as new fields). A field the
// database now spells in other letter case takes the new spelling first; matched by exact name
// only, it could neither be kept (the column is gone) nor added again (the collection holds
// the old spelling), and would be lost with its settings.
void syncFields(DIZ& project, DIZTable& t, const AGSchemaTable& record) {
  Ref<DIZFields> fields = t.Fields();
  respellFields(project, t, [&](const std::string& n) { return record.field(n) != nullptr; },
                [&](auto each) {
                  for (const AGSchemaField& s : record.TblFields) each(s.FldName);
                });
  // Pass one: same name and type, updated with isNew false so the user's settings survive. The
  // FldSync test means a name repeated in the record is matched only once.
  for (const AGSchemaField& s : record.TblFields) {
    DIZField* f = fields->find(s.FldName);
    if (f && !f->FldSync() && f->FldType() == s.FldType) {
      f->setFldSync(true);
      UpdateFieldFromSchema(*f, s, false);
    }
  }
  for (const AGSchemaField& s : record.TblFields) {
    DIZField* f = fields->find(s.FldName);
    if (f && f->FldSync()) continue;
    // Reached with a field of that name whose type differs (reset as new in place), or with no
    // field (added; skipped when addField fails). Fields absent from the record keep FldSync false
    // for the caller to remove.
    if (f ? f->FldType() != s.FldType : (f = addField(*fields, s.FldName)) != nullptr) {
      f->setFldSync(true);
      UpdateFieldFromSchema(*f, s, true);
    }
  }
  fields->SetSeq(1);
}

// Runs `passes`; when one raises, the project's tables are put back as they were before and
// the error goes on to the caller.
template <class Passes>
void allOrNothing(DatabaseBackup& backup, Passes passes) {
  try {
    // The backup is restored before the error is rethrown, so the model is never left
    // half-synchronised.
    passes();
  } catch (...) {
    backup.restore();
    throw;
  }
}

void syncCustomView(DIZ& project, DIZTable& view) {
  EngineState& e = engine();
  auto snapshot = makeRef<DIZSchema>();
  // A result above 0 means the view's SQL could not be loaded. The view keeps the message, its
  // fields stay as they were, and ProjErr is cleared.
  if (snapshot->LoadADOCustomView(CustomViewConnStr(project), view.TblName(), view.TblCustomSQL()) > 0) {
    view.setTblCustomError(e.ProjErr);
    e.ProjErr.clear();
    return;
  }
  // The custom view's snapshot holds a single record, at position 1.
  const AGSchemaTable& record = snapshot->table(1);
  view.setTblCustomError("");
  Ref<DIZFields> fields = view.Fields();
  clearFieldSync(*fields);
  UpdateTableFromSchema(view, record, false);
  syncFields(project, view, record);
  removeUnsyncedFields(*fields);
  // Key fields are marked only when the view has a key.
  if (!view.TblKey().empty()) MarkKeyFields(view);
  ParseCustomSql(view);
  fields->SetSeq(1);
}

void syncReport(DIZ& project, DIZTable& report) {
  Ref<DIZTables> tables = project.currentDatabase()->tables();
  DIZTable* source = tables->find(report.TblRptSrc());
  // A source in error, or no source at all, leaves the report's fields untouched and records the
  // reason on the report.
  if (source && !source->TblCustomError().empty()) {
    report.setTblCustomError(titled("Source Table Error"));
    return;
  }
  if (!source) {
    report.setTblCustomError(titled("Source Table not found"));
    return;
  }
  UpdateTableFromTable(report, *source);
  Ref<DIZFields> from = source->Fields(), to = report.Fields();
  respellFields(project, report, [&](const std::string& n) { return from->find(n) != nullptr; },
                [&](auto each) {
                  for (int32_t i = 1, n = from->Count(); i <= n; ++i) each(from->at(i)->FldName());
                });
  clearFieldSync(*to);
  // The source's FldSync flags are reused as markers: a source field set in the first loop already
  // has its report field, so the second loop only handles the rest.
  clearFieldSync(*from);
  for (int32_t i = 1, n = from->Count(); i <= n; ++i) {
    DIZField& s = *from->at(i);
    DIZField* r = to->find(s.FldName());
    if (r && !r->FldSync() && r->FldType() == s.FldType()) {
      UpdateFieldFromField(*r, s, false);
      r->setFldSync(true);
      s.setFldSync(true);
    }
  }
  for (int32_t i = 1, n = from->Count(); i <= n; ++i) {
    DIZField& s = *from->at(i);
    if (s.FldSync()) continue;
    DIZField* r = to->find(s.FldName());
    // A report field of that name whose type differs is reset as new; a missing one is added.
    if (!r) r = addField(*to, s.FldName());
    if (r) {
      r->setFldSync(true);
      UpdateFieldFromField(*r, s, true);
    }
  }
  removeUnsyncedFields(*to);
  to->SetSeq(1);
  report.setTblCustomError("");
}

}  // namespace

// Every entry takes the updatable flag and SQL. A new entry also takes its type, its key and the
// table defaults. An existing entry takes the database's key only when it has none, so a key the
// user set is kept.
void UpdateTableFromSchema(DIZTable& t, const AGSchemaTable& r, bool isNew) {
  t.setTblUpdatable(r.TblUpdatable);
  t.setTblSQL(r.TblSQL);
  if (isNew) {
    t.setTblType(r.TblType);
    t.setTblKey(r.TblKey);
    t.setTblLoaded(true);
    t.LoadTableDefault();
  } else if (t.TblKey().empty()) {
    t.setTblKey(r.TblKey);
  }
}

void UpdateTableFromTable(DIZTable& t, DIZTable& source) {
  t.setTblUpdatable(source.TblUpdatable());
  t.setTblSQL(source.TblSQL());
  if (t.TblKey().empty()) t.setTblKey(source.TblKey());
}

// The database's facts are always copied. A new field also gets generate, required, default and
// caption, then its own defaults. An existing field keeps its default unless that is empty: a user
// default of "0" stays, while "" or Null is replaced.
void UpdateFieldFromSchema(DIZField& f, const AGSchemaField& r, bool isNew) {
  f.setFldType(r.FldType);
  f.setFldIsPrimaryKey(r.FldIsPrimaryKey);
  f.setFldAutoIncrement(r.FldAutoIncrement);
  f.setFldAttribute(r.FldAttribute);
  f.setFldReq(r.FldReq);
  f.setFldSize(r.FldSize);
  f.setFldSupport(r.FldSupport);
  f.setFldUniqueIdx(r.FldUniqueIdx);
  f.setFldZeroLen(r.FldZeroLen);
  f.setFldQuoteS(r.FldQuoteS);
  f.setFldQuoteE(r.FldQuoteE);
  if (isNew) {
    f.setFldGenerate(f.FldSupport());
    f.setFldRequired(f.FldReq());
    f.setFldDefault(r.FldDefault);
    f.setFldCaption(r.FldCaption);
    f.LoadFldDefault();
  } else if (emptyValue(f.FldDefault())) {
    f.setFldDefault(r.FldDefault);
  }
}

// The same rules as UpdateFieldFromSchema, with another field (a report's source) as the origin.
void UpdateFieldFromField(DIZField& f, DIZField& s, bool isNew) {
  f.setFldType(s.FldType());
  f.setFldIsPrimaryKey(s.FldIsPrimaryKey());
  f.setFldAutoIncrement(s.FldAutoIncrement());
  f.setFldAttribute(s.FldAttribute());
  f.setFldReq(s.FldReq());
  f.setFldSize(s.FldSize());
  f.setFldSupport(s.FldSupport());
  f.setFldUniqueIdx(s.FldUniqueIdx());
  f.setFldZeroLen(s.FldZeroLen());
  f.setFldQuoteS(s.FldQuoteS());
  f.setFldQuoteE(s.FldQuoteE());
  if (isNew) {
    f.setFldGenerate(f.FldSupport());
    f.setFldRequired(f.FldReq());
    f.setFldDefault(s.FldDefault());
    f.setFldCaption(s.FldCaption());
    f.LoadFldDefault();
  } else if (emptyValue(f.FldDefault())) {
    f.setFldDefault(s.FldDefault());
  }
}

void SyncTablesViews(DIZ& project, DIZSchema& snapshot) {
  refreshSyncContext(project);
  showWaitStatus(project.lhWnd, "Synchronizing Tables and Views...");
  StatusWindowGuard window;
  Ref<DIZTables> tables = project.currentDatabase()->tables();
  std::map<std::pair<std::string, std::string>, DIZTable*> byNameAndType;
  // Only TABLE and VIEW entries take part. Their flags are cleared so that the final pass can tell
  // which ones the database still has.
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i) {
    DIZTable* t = tables->at(i);
    const std::string type = t->TblType();
    if (!isTableOrView(type)) continue;
    t->setTblSync(false);
    clearFieldSync(*t->Fields());
    byNameAndType.emplace(std::make_pair(t->TblName(), type), t);
  }

  // Tables and views of the same name and kind: the database's facts, the user's settings.
  for (const AGSchemaTable& s : snapshot.database().tables) {
    auto it = byNameAndType.find({s.TblName, s.TblType});
    // An entry already synced is skipped, so a name and type repeated in the snapshot is applied
    // once.
    if (it == byNameAndType.end() || it->second->TblSync()) continue;
    DIZTable& t = *it->second;
    t.setTblSync(true);
    // An entry listed but never loaded (dynamic loading) counts as present, but nothing is read
    // into it.
    if (!t.TblLoaded()) continue;
    UpdateTableFromSchema(t, s, false);
    syncFields(project, t, s);
    if (s.TblType == "TABLE" &&
        SortCommaList(Variant(t.TblKey())) != SortCommaList(Variant(s.TblKey))) {
      engine().KeepOldDefinition = false;
      if (!askKeepOrUpdate("Primary key for \"" + t.TblName() + "\" has been modified. Keep/Update primary Key?"))
        t.setTblKey(s.TblKey);
    }
    // Key fields are marked after the key is settled, whichever key was kept.
    MarkKeyFields(t);
  }

  // New tables and views, and entries of the same name that were something else.
  const bool listOnly = project.DynamicLoadDB();
  for (const AGSchemaTable& s : snapshot.database().tables) {
    DIZTable* t = tables->find(s.TblName);
    // Entries of the same name and type were handled above. An entry of the same name but another
    // type is emptied of fields and reused with the new type.
    if (t && t->TblType() == s.TblType) continue;
    if (t) {
      Ref<DIZFields> fields = t->Fields();
      while (fields->Count() > 0)
        if (!fields->Delete(Variant(fields->at(fields->Count())->FldName()))) break;
    } else {
      bool added = false;
      try {
        added = tables->Add(s.TblName);
      } catch (const AutoError&) {
        // Only a table the database no longer has can hold the name in other letter case (a
        // renamed table); it goes now instead of after the new ones are in.
        for (int32_t i = 1, n = tables->Count(); i <= n && !added; ++i) {
          DIZTable* clash = tables->at(i);
          if (!clash->TblSync() && isTableOrView(clash->TblType()) && text::iequals(clash->TblName(), s.TblName)) {
            tables->Delete(Variant(clash->TblName()));
            added = tables->Add(s.TblName);
          }
        }
        if (!added) throw;
      }
      // A name that still cannot be added is skipped.
      if (!added) continue;
      t = tables->find(s.TblName);
    }
    t->setTblSync(true);
    t->setTblType(s.TblType);
    // Dynamic loading lists a new table without reading or generating it.
    if (listOnly) {
      t->setTblLoaded(false);
      t->setTblGen(false);
      continue;
    }
    UpdateTableFromSchema(*t, s, true);
    Ref<DIZFields> fields = t->Fields();
    for (const AGSchemaField& f : s.TblFields) {
      if (DIZField* nf = addField(*fields, f.FldName)) {
        UpdateFieldFromSchema(*nf, f, true);
        nf->setFldSync(true);
      }
    }
  }

  // What the database no longer has.
  for (int32_t i = tables->Count(); i >= 1; --i) {
    DIZTable* t = tables->at(i);
    if (!isTableOrView(t->TblType())) continue;
    if (t->TblSync()) removeUnsyncedFields(*t->Fields());
    else tables->Delete(Variant(t->TblName()));
  }
  tables->SetSeq(1);
}

void SyncCustomViews(DIZ& project) {
  refreshSyncContext(project);
  showWaitStatus(project.lhWnd, "Synchronizing Custom Views...");
  StatusWindowGuard window;
  Ref<DIZTables> tables = project.currentDatabase()->tables();
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i)
    if (tables->at(i)->TblType() == "CUSTOMVIEW") syncCustomView(project, *tables->at(i));
  tables->SetSeq(1);
}

void SyncReports(DIZ& project) {
  refreshSyncContext(project);
  showWaitStatus(project.lhWnd, "Synchronizing Reports...");
  StatusWindowGuard window;
  Ref<DIZTables> tables = project.currentDatabase()->tables();
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i)
    if (tables->at(i)->TblType() == "REPORT") syncReport(project, *tables->at(i));
  tables->SetSeq(1);
}

void SynchronizeDB(DIZ& project) {
  EngineState& e = engine();
  // ProjErr is cleared so that only LoadDB's own failure can stop the synchronisation.
  e.ProjErr.clear();
  DIZDatabase* db = project.currentDatabase();
  if (!db) {
    e.ProjErr = titled("Database not loaded!");
    return;
  }
  auto snapshot = makeRef<DIZSchema>();
  snapshot->LoadDB(attachedSource(project));
  if (!e.ProjErr.empty()) return;
  DatabaseBackup backup(*db);
  // Tables and views go first, so that reports copy the updated source tables.
  allOrNothing(backup, [&] {
    SyncTablesViews(project, *snapshot);
    SyncCustomViews(project);
    SyncReports(project);
    RebuildTableKeys(project);
  });
}

void SyncCustom(DIZ& project, const std::string& tableName) {
  DIZTable* view = listedTable(project, tableName);
  if (!view) return;
  // The backup covers the database and this one view, for restoring if the pass raises.
  DatabaseBackup backup(*project.currentDatabase(), *view);
  allOrNothing(backup, [&] { syncCustomView(project, *view); });
}

void SyncReport(DIZ& project, const std::string& tableName) {
  DIZTable* report = listedTable(project, tableName);
  if (!report) return;
  DatabaseBackup backup(*project.currentDatabase(), *report);
  allOrNothing(backup, [&] { syncReport(project, *report); });
}

// Returns false only when the snapshot cannot be loaded. No database, no differences, a keep
// answer or a completed synchronisation all return true.
bool AutoSynchronize(DIZ& project) {
  EngineState& e = engine();
  DIZDatabase* db = project.currentDatabase();
  if (!db) return true;
  auto snapshot = makeRef<DIZSchema>();
  snapshot->LoadDB(attachedSource(project));
  if (!e.ProjErr.empty()) {
    currentDialogs()->messageBox("Unable to load database information! Reason: " + e.ProjErr +
                                     ". Please check if correct database is in use.",
                                 48 /* vbExclamation */, e.ProductName);
    return false;
  }
  // The counts are taken without listings; any difference asks the user before anything changes.
  int32_t differences = CheckTablesViews(project, *snapshot, nullptr);
  differences += CheckCustomViews(project, nullptr);
  differences += CheckReports(project, nullptr);
  if (differences < 1) {
    e.KeepOldDefinition = true;
    return true;
  }
  if (askKeepOrUpdate("Database has been modified since last change. Do you want to keep old definition or update "
                      "to new definition?"))
    return true;
  DatabaseBackup backup(*db);
  allOrNothing(backup, [&] {
    SyncTablesViews(project, *snapshot);
    SyncCustomViews(project);
    SyncReports(project);
  });
  return true;
}

}  // namespace vareru
