#pragma once
// Bringing a project up to date with its database while keeping the user's work: tables and
// views matched by name and kind, fields by name and type; only what the database dictates is
// overwritten (types, sizes, keys, nullability), every other setting survives on what matched.
// A synchronisation that stops with an error puts the project back as it was.
#include <string>

namespace vareru {

struct AGSchemaField;
struct AGSchemaTable;
class DIZ;
class DIZField;
class DIZSchema;
class DIZTable;

// The whole project against a fresh snapshot of its database; ProjErr holds the reader's
// message when the database cannot be read (and nothing changes).
void SynchronizeDB(DIZ& project);
// One custom view (its SQL read again) and one report (against its source table).
void SyncCustom(DIZ& project, const std::string& tableName);
void SyncReport(DIZ& project, const std::string& tableName);

// The synchronisation a project loaded with AutoSync runs: compare, ask keep or update when
// anything differs, and update when so answered. False when the database could not be read:
// the user was warned, ProjErr holds the reason and the project stays as its file has it.
bool AutoSynchronize(DIZ& project);

// The passes, against a snapshot already read.
void SyncTablesViews(DIZ& project, DIZSchema& snapshot);
void SyncCustomViews(DIZ& project);
void SyncReports(DIZ& project);

void UpdateTableFromSchema(DIZTable& table, const AGSchemaTable& record, bool isNew);
void UpdateFieldFromSchema(DIZField& field, const AGSchemaField& record, bool isNew);
void UpdateTableFromTable(DIZTable& table, DIZTable& source);
void UpdateFieldFromField(DIZField& field, DIZField& source, bool isNew);

}  // namespace vareru
