#pragma once
// Comparing a project with its database: CheckDB reads a fresh snapshot and counts what
// differs in the tables and views, the custom views and the reports. Each count can also list
// the differences it found, one line each, for a person to read (vareru sync --check).
#include <cstdint>
#include <string>
#include <vector>

namespace vareru {

class DIZ;
class DIZField;
class DIZSchema;
class DIZTable;
struct AGSchemaField;
struct DatabaseSource;

// -1 when the database cannot be read (the reason in ProjErr), else the number of differences.
int16_t CheckDB(DIZ& project);
// The same, with the differences listed into `listing` (which may be null).
int16_t CheckDB(DIZ& project, std::vector<std::string>* listing);

// The three counts of a check; each appends its findings to `listing` when given.
int32_t CheckTablesViews(DIZ& project, const DIZSchema& snapshot, std::vector<std::string>* listing);
int32_t CheckCustomViews(DIZ& project, std::vector<std::string>* listing);
int32_t CheckReports(DIZ& project, std::vector<std::string>* listing);

// Whether a field differs from the database's (or a report field from its source's): type,
// size, unique index, zero length, required, auto-increment or attributes.
bool FieldChanged(const AGSchemaField& schema, const DIZField& field);
bool FieldChanged(const DIZField& source, const DIZField& field);

// The database the project holds, as LoadDB takes it (its settings).
DatabaseSource attachedSource(DIZ& project);

}  // namespace vareru
