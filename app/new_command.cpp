// `vareru new <connection>`: creates a project from a database — attaches it, marks the chosen
// tables for generation, sets the template package and the output folders — and saves the
// project file, ready for `vareru generate` and `vareru serve` as it is. Every path it stores
// is absolute, so nothing depends on the folder it was run from.
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "core/engine_state.h"
#include "core/text.h"
#include "data/connection_string.h"
#include "library/library.h"

namespace vareru::app {

namespace {

namespace fs = std::filesystem;

struct NewOptions {
  std::string connection;
  std::string output;
  std::string name;
  std::string tables = "all";
  std::string templatePackage;
  std::string dest;
  std::string user, password, schema;
};

constexpr const char* kName = "vareru new: ";

std::string absolute(const std::string& path) { return fs::absolute(fs::path(path)).lexically_normal().string(); }

// The database LoadDB attaches for a connection: an Access file by its path, a data source by
// its name, anything else by its connection string. File paths become absolute.
bool databaseSourceOf(const NewOptions& o, DatabaseSource& s, std::string& error) {
  data::ConnectionString cs(data::expandConnectionShorthand(o.connection));
  switch (data::providerKindOf(cs)) {
    case data::ProviderKind::Access: {
      auto file = cs.getAny({"Data Source", "DBQ"});
      if (!file || file->empty()) {
        error = "the connection names no Access file (Data Source=...)";
        return false;
      }
      s.type = "ACCESS";
      s.phyPath = absolute(*file);
      // The generated pages open the file where it is.
      s.path = s.phyPath;
      s.uid = o.user;
      s.pwd = !o.password.empty() ? o.password : cs.get("Jet OLEDB:Database Password").value_or("");
      return true;
    }
    case data::ProviderKind::SQLite: {
      auto file = cs.getAny({"Data Source", "Database"});
      if (!file || file->empty()) {
        error = "the connection names no SQLite file (Data Source=...)";
        return false;
      }
      cs.remove("Database");
      cs.set("Data Source", absolute(*file));
      break;
    }
    case data::ProviderKind::Odbc: {
      // A data source named with at most a user and password is attached as one.
      bool dsnOnly = cs.has("DSN");
      for (const auto& [key, value] : cs.items())
        dsnOnly = dsnOnly && (text::iequals(key, "DSN") || text::iequals(key, "UID") || text::iequals(key, "PWD"));
      if (dsnOnly) {
        s.type = "ODBC";
        s.name = *cs.get("DSN");
        s.uid = !o.user.empty() ? o.user : cs.get("UID").value_or("");
        s.pwd = !o.password.empty() ? o.password : cs.get("PWD").value_or("");
        s.schema = o.schema;
        return true;
      }
      // The SQLite ODBC driver opens a file: the project keeps its absolute path.
      if (auto driver = cs.get("Driver"); driver && text::lower(*driver).find("sqlite") != std::string::npos)
        if (auto file = cs.get("Database"); file && !file->empty()) cs.set("Database", absolute(*file));
      if (!o.user.empty()) cs.set("UID", o.user);
      if (!o.password.empty()) cs.set("PWD", o.password);
      break;
    }
    case data::ProviderKind::Unknown:
      error = "cannot tell which database \"" + o.connection +
              "\" is: give a connection string, a SQLite or Access file, or dsn:NAME";
      return false;
  }
  s.type = "CONNECTIONSTRING";
  s.connStr = cs.text();
  s.schema = o.schema;
  return true;
}

// The pages that find one record by its key (view, edit, copy, delete, inline edit, and the
// multiple delete that goes through the delete page) are left off for a table or view without
// a key: the generation refuses a keyless table that asks for them, and a user who runs `new`
// on any database expects `generate` to work next. The list and search pages stay on; setting
// a key later lets the user turn the others on.
void keyPagesOff(DIZTable& t) {
  t.setTblView(false);
  t.setTblEdit(false);
  t.setTblCopy(false);
  t.setTblDelete(false);
  t.setTblInlineEdit(false);
  t.setTblMultiDelete(false);
}

// Marks the tables and views to generate: all of them, or those of the comma list.
bool markTables(DIZDatabase& db, const std::string& list, std::string& error) {
  Ref<DIZTables> tables = db.tables();
  const bool all = text::iequals(text::trimSpaces(list), "all");
  std::vector<std::string> chosen;
  if (!all) {
    for (const std::string& item : text::split(list, ",")) {
      std::string name(text::trimSpaces(item));
      if (name.empty()) continue;
      if (!tables->find(name)) {
        error = "the database has no table or view \"" + name + "\"";
        return false;
      }
      chosen.push_back(name);
    }
  }
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i) {
    DIZTable* t = tables->at(i);
    bool generate = all || std::find(chosen.begin(), chosen.end(), t->TblName()) != chosen.end();
    t->setTblGen(generate && t->TblLoaded());
    if (t->TblGen() && t->TblKey().empty()) keyPagesOff(*t);
  }
  return true;
}

void printSummary(DIZ& project, const fs::path& file) {
  DIZDatabase& db = *project.currentDatabase();
  Ref<DIZTables> tables = db.tables();
  int32_t tableCount = 0, viewCount = 0, fieldCount = 0, keyed = 0, generated = 0;
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i) {
    DIZTable* t = tables->at(i);
    (t->TblType() == "VIEW" ? viewCount : tableCount) += 1;
    fieldCount += t->Fields()->Count();
    if (!t->TblKey().empty()) ++keyed;
    if (t->TblGen()) ++generated;
  }
  std::cout << "Project " << project.ProjName() << " (" << db.DBDBMSName() << ")\n"
            << "  " << tableCount << " tables, " << viewCount << " views, " << fieldCount << " fields, " << keyed
            << " with a primary key; " << generated << " marked for generation\n";
  for (int32_t i = 1, n = tables->Count(); i <= n; ++i) {
    DIZTable* t = tables->at(i);
    std::cout << "  " << (t->TblGen() ? "+ " : "  ") << t->TblType() << ' ' << t->TblName() << " ("
              << t->Fields()->Count() << " fields" << (t->TblKey().empty() ? "" : ", key " + t->TblKey()) << ")\n";
  }
  std::cout << "Saved " << file.string() << "\nDestination " << project.Destination() << '\n';
}

int createProject(const NewOptions& o) {
  DatabaseSource source;
  std::string error;
  if (!databaseSourceOf(o, source, error)) {
    std::cerr << kName << error << '\n';
    return 2;
  }
  std::string name = o.name;
  if (name.empty() && !o.output.empty()) name = fs::path(o.output).stem().string();
  if (name.empty()) {
    name = source.type == "ACCESS" ? fs::path(source.phyPath).stem().string()
           : source.type == "ODBC" ? source.name
                                   : fs::path(data::ConnectionString(source.connStr).getAny({"Data Source", "Database"}).value_or("project")).stem().string();
  }
  if (name.empty()) name = "project";
  const fs::path file = absolute(o.output.empty() ? name + ".vpj" : o.output);
  const std::string dest = absolute(o.dest.empty() ? (file.parent_path() / name).string() : o.dest);

  Ref<DIZ> project = NewProject();
  project->AddProj(name);
  project->setDestination(dest);
  project->setAppRootFolder(dest);
  if (!o.templatePackage.empty()) project->setTemplate(absolute(o.templatePackage));
  project->LoadDB(source);
  if (!project->ProjErr().empty()) {
    std::cerr << kName << "cannot read the database: " << project->ProjErr() << '\n';
    return 1;
  }
  if (!markTables(*project->currentDatabase(), o.tables, error)) {
    std::cerr << kName << error << '\n';
    return 2;
  }
  std::error_code ec;
  if (fs::exists(file, ec)) {
    // Nothing is lost: the project it replaces stays beside it.
    fs::copy_file(file, fs::path(file.string() + ".bak"), fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::cerr << kName << "cannot keep a copy of the existing " << file.string() << ": " << ec.message() << '\n';
      return 1;
    }
    std::cout << "Replacing " << file.string() << " (the previous project is kept as " << file.string() << ".bak)\n";
  }
  try {
    fs::create_directories(file.parent_path());
    project->Save(file.string());
  } catch (const std::exception& e) {
    std::cerr << kName << "cannot save " << file.string() << ": " << e.what() << '\n';
    return 1;
  }
  printSummary(*project, file);
  return 0;
}

}  // namespace

void addNewCommand(CLI::App& app, ExitCode& exit) {
  auto opts = std::make_shared<NewOptions>();
  CLI::App* cmd = app.add_subcommand("new", "Create a project from a database and save it");
  cmd->add_option("connection", opts->connection,
                  "A connection string, a SQLite file (.db, .sqlite), an Access file (.mdb, .accdb) or dsn:NAME")
      ->required();
  cmd->add_option("-o,--output", opts->output, "The project file to write (default: NAME.vpj here)")
      ->type_name("PROJECT.vpj");
  cmd->add_option("--name", opts->name, "The project's name (default: the project file's or the database's)");
  cmd->add_option("--tables", opts->tables, "Tables and views to generate: all (the default) or a comma list")
      ->type_name("all|LIST");
  cmd->add_option("--template", opts->templatePackage, "The template package (default: the installed one)")
      ->type_name("PACKAGE.zip");
  cmd->add_option("--dest", opts->dest,
                  "Folder of the generated application (default: a folder named after the project beside it)")
      ->type_name("DIR");
  cmd->add_option("-u,--user", opts->user, "User name for the data source");
  cmd->add_option("-p,--password", opts->password, "Password for the data source");
  cmd->add_option("--schema", opts->schema, "Owner schema to read the tables of (Oracle)");
  cmd->callback([opts, &exit] { exit.value = createProject(*opts); });
}

}  // namespace vareru::app
