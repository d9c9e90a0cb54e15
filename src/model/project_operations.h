#pragma once
// The members of DIZ whose work belongs to the layers above the model: the project file,
// schema loading and synchronisation, generation. The model declares them so that DIZ offers
// every member of the object model to C++ callers and to scripts; the library's composition
// root (src/library) supplies them when it creates a project. The model never includes the
// layers that do the work, and a project made without them (a test of the model alone) says
// so when such a member is called.
#include <cstdint>
#include <string>

#include "core/variant.h"

namespace vareru {

class DIZ;
class ClassFactory;

// The database LoadDB attaches: its type ("ACCESS", "ODBC", "CONNECTIONSTRING") and what
// reaches it.
struct DatabaseSource {
  std::string name;            // data source name ("ODBC")
  std::string type;
  std::string path;            // Access: the path as the generated pages reach the file
  std::string phyPath;         // Access: the file itself
  bool useServerMapPath = false;
  std::string uid, pwd;
  std::string connStr;         // "CONNECTIONSTRING"
  std::string schema;          // the owner schema to restrict the tables to (Oracle), or empty

  // From the arguments of LoadDB as a script passes them: Empty and Null read as "".
  static DatabaseSource fromArguments(const Variant& sDBName, const Variant& sDBType, const Variant& sPath,
                                      const Variant& sPhyPath, const Variant& bDBUseServerMapPath,
                                      const Variant& sUID, const Variant& sPwd, const Variant& sConnStr,
                                      const Variant& sSchema);
};

class ProjectOperations {
 public:
  virtual ~ProjectOperations() = default;

  // The project file.
  virtual void Save(DIZ& project, const std::string& projFile) const = 0;
  virtual void Load(DIZ& project, const std::string& projFile) const = 0;

  // Generation.
  virtual void GenScript(DIZ& project) const = 0;
  virtual int16_t GenCheck(DIZ& project) const = 0;

  // Schema loading: the database, single tables, custom views, reports and charts.
  virtual void LoadDB(DIZ& project, const DatabaseSource& source) const = 0;
  virtual void LoadTable(DIZ& project, const std::string& tableName) const = 0;
  virtual void UnLoadTable(DIZ& project, const std::string& tableName) const = 0;
  virtual void UnLoadDB(DIZ& project) const = 0;
  virtual std::string CustomViewConnStr(DIZ& project) const = 0;
  virtual void LoadCustomView(DIZ& project, const std::string& tableName, const std::string& sql,
                              bool copyFields) const = 0;
  virtual bool LoadReport(DIZ& project, const std::string& tableName, const std::string& fromTableName) const = 0;
  virtual bool LoadChart(DIZ& project, const std::string& chartName, const std::string& tableName) const = 0;
  virtual bool CopyChart(DIZ& project, const std::string& oldChartName, const std::string& newChartName,
                         const std::string& tableName) const = 0;
  virtual void ParseCustomSql(DIZ& project, const std::string& tableName) const = 0;

  // Comparing the project with its database and following its changes.
  virtual int16_t CheckDB(DIZ& project) const = 0;
  virtual void SynchronizeDB(DIZ& project) const = 0;
  virtual void SyncCustom(DIZ& project, const std::string& tableName) const = 0;
  virtual void SyncReport(DIZ& project, const std::string& tableName) const = 0;

  // The classes that scripts run for this project create by name (CreateObject).
  virtual const ClassFactory& classes() const = 0;
};

}  // namespace vareru
