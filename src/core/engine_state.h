#pragma once
// Engine-wide state: one copy per caller thread. Two project objects on one thread share it,
// as they share the last error text. Subsystems keep their shared objects here (created on
// first use) through typed accessors of their own, so this header depends on nothing above
// the core.
#include <cstdint>
#include <memory>
#include <string>

#include "core/auto_object.h"

namespace vareru {

// The database context: what the schema rules know about the database being worked on. The
// loaders, the project file reader, the table and field defaults and the generator share it.
struct DBContext {
  std::string SQLQuote;           // the project's identifier quoting style
  int16_t DefaultDateFormat = 0;  // 5, 6 and 7 choose the date formats of new date fields
  bool DynamicLoad = false;       // list tables without reading their fields
  std::string DBMSName;           // the database's DBMS name, input of the DBMS kind
  std::string QuoteStart;         // put before and after names in SQL text
  std::string QuoteEnd;
  std::string RowSchema;          // owner schema of the table being read
  std::string SecDefault;         // the database's default security, read by table defaults
};

// Registry key paths of the product's settings branch, below HKCU and HKLM.
struct RegistryKeyPaths {
  std::string general;          // ...\Settings\General
  std::string project;          // ...\Settings\Project
  std::string database;         // ...\Settings\Database
  std::string table;            // ...\Settings\Table
  std::string chart;            // ...\Settings\Chart
  std::string field;            // ...\Settings\Field
  std::string advancedFilters;  // ...\AdvancedFilters
  std::string extensions;       // ...\Extensions
  std::string dataSources = "Software\\ODBC\\ODBC.INI";
};

struct EngineState {
  // The text of the last failure of a public operation; empty after success.
  std::string ProjErr;

  // Product constants: the identifier in registry key paths and work folder names, the display
  // name that titles messages and prefixes error texts, the code handed to the project file
  // converter, the settings version, the oldest project file version read as current, and the
  // name of the generated pages' script language.
  std::string ProductId = "Zoroduv";
  std::string ProductName = "Vevuriv Avazu";
  std::string ProductCode = "QVR";
  std::string ProductVersion = "1.0";
  std::string MinimumFileVersion = "1.0";
  std::string ScriptLanguageName = "ASP";

  // The library's own four-part version.
  std::string LibraryVersion;

  // The user's documents folder, root of the template work folders.
  std::string documentsFolder;
  // The project's destination folder, read by the script host.
  std::string destination;
  // Time-out of script runs in milliseconds (registry value "ScriptEngineTimeout").
  int32_t ScriptTimeout = 0;

  // Type of the value most recently read by ReadRegistryValue.
  int32_t LastRegValueType = 0;

  // Shared objects of the support layer, created on first use.
  Ref<AutoObject> registry;  // cRegistry
  Ref<AutoObject> status;    // DIZStatus

  DBContext dbContext;
  RegistryKeyPaths regKeys;

  // The last answer to the keep-or-update question of the schema synchronisation; the
  // template-changed question of a generation run answers into the same flag. SyncMessage is
  // the question last asked.
  bool KeepOldDefinition = false;
  std::string SyncMessage;

  // Template folder that include expansion resolves against (set by the generation run).
  std::string templateFolder;

  // Shared objects of the template engine, created on first use: the language phrases
  // (DIZLanguage) and the advanced filters (DIZFilter).
  Ref<AutoObject> language;
  Ref<AutoObject> filters;

  // The generation run's work folders below the documents folder (generate/work_folders.h);
  // templateFolder above is the ScriptFolder among them.
  std::string templateFileName;
  std::string templateWorkFolder;
  std::string extensionsWorkFolder;
  std::string tempFolder;

  // What the data layer found when it checked Access files in a process of their own, so an
  // unchanged file is checked once per thread (its own type; the core does not know it).
  std::shared_ptr<void> accessFileVerdicts;

  // The script host of the generation run (AGScript, host/ag_script.h), or null. It holds the
  // project and the other objects scripts see, so it is declared last: it goes first when the
  // thread ends, while everything those objects use on their way out is still here.
  Ref<AutoObject> scriptHost;
};

// The calling thread's engine state.
EngineState& engine();

// Builds the registry key paths from ProductId and ProductVersion ("Software\\<id>\\<version>").
void buildRegistryKeyPaths(EngineState& state);

// Sets the folder of the unpacked template package, against which include directives of
// templates are resolved. A trailing "\" or "/" is dropped.
void setTemplateFolder(std::string_view folder);

}  // namespace vareru
