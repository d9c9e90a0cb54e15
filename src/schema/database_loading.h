#pragma once
// Attaching a project's database and reading it: LoadDB, LoadTable, UnLoadTable, UnLoadDB,
// CustomViewConnStr, and the extensions registered for every new database. Outcomes are
// reported in ProjErr (empty on success).
#include <string>

#include "model/project_operations.h"

namespace vareru {

class DIZ;
class DIZTable;

void LoadDB(DIZ& project, const DatabaseSource& source);
void LoadTable(DIZ& project, const std::string& tableName);
void UnLoadTable(DIZ& project, const std::string& tableName);
void UnLoadDB(DIZ& project);
// The connection string custom views and the schema checks open; empty for a project without
// database or of an unknown type.
std::string CustomViewConnStr(DIZ& project);

// Copies the project's quoting style ("SQLQuote") and date format ("defaultDateFormat", 0 when
// not a number) into the database context, which the readers and field defaults use.
void refreshDbContext(DIZ& project);
// The project's "defaultDateFormat" as a number; 0 when it is not one.
int16_t projectDateFormat(DIZ& project);

// The table of exactly that name in the current database; null, with "Database not loaded!" or
// "Table <name> not found!" in ProjErr, when there is none.
DIZTable* listedTable(DIZ& project, const std::string& name);

// Adds the extensions of the user's registry (name and template) to the project.
void LoadRegistryExtensions(DIZ& project);

// The file name of a path: the text after its last "\" or "/", or the whole text.
std::string fileNamePart(const std::string& path);

}  // namespace vareru
