#pragma once
// Fixtures for generation runs: a project over the Chinook SQLite sample (tables and fields
// built through the model API from the database's own catalog), and a small template package
// and extension written by the test: control and language files, two table controls (one made
// of sessions), a field control, an other and a simple page, copy controls for files and a
// folder, and an extension that adds, changes and deletes controls.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "data/data_fixtures.h"
#include "model/diz.h"
#include "support/common_utils.h"
#include "test_env.h"
#include "zip_builder.h"

namespace vareru::test {

// While it lives, every file this process (and a child it starts) writes may hold `bytes` at
// most, and the signal that would end the process is ignored: writes fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit old_ {};
  void (*oldHandler_)(int) = nullptr;
};

// ADO type numbers for the declared types of Chinook's SQLite columns.
inline int16_t adoTypeOf(std::string declared) {
  for (char& c : declared) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (declared.rfind("INTEGER", 0) == 0) return 3;
  if (declared.rfind("NUMERIC", 0) == 0) return 131;
  if (declared.rfind("DATETIME", 0) == 0) return 135;
  return 202;
}

// A project "chinook" over the Chinook SQLite database, every table generated, each table's
// fields with their types, captions and script variables, keys from the primary keys.
inline Ref<DIZ> chinookProject(const std::filesystem::path& destination) {
  auto p = makeRef<DIZ>();
  p->AddProj("chinook");
  p->setDestination(destination.string());
  p->databases()->Add("DB");
  p->setCurrentDatabaseName("DB");
  Ref<DIZDatabase> db = p->db();
  db->setDBType("CONNECTIONSTRING");
  db->setDBConnstr("Provider=SQLite;Data Source=" + chinookSqlite());
  sqlite3* con = nullptr;
  sqlite3_open_v2(chinookSqlite().c_str(), &con, SQLITE_OPEN_READONLY, nullptr);
  std::vector<std::string> names;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(con, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
                     -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  Ref<DIZTables> tables = db->tables();
  for (const std::string& name : names) {
    tables->Add(name);
    DIZTable& t = *tables->find(name);
    t.setTblType("TABLE");
    t.LoadTableDefault();
    t.setTblGen(true);
    std::string key;
    sqlite3_prepare_v2(con, ("PRAGMA table_info(\"" + name + "\")").c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string col = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      t.Fields()->Add(col);
      DIZField& f = *t.Fields()->find(col);
      f.setFldName(col);
      f.setFldType(adoTypeOf(type));
      f.setFldCaption(NameToCaption(col));
      f.setFldVar("x_" + col);
      f.setFldGenerate(true);
      f.setFldList(true);
      if (sqlite3_column_int(st, 5) > 0) {
        f.setFldIsPrimaryKey(true);
        key += (key.empty() ? "" : ",") + col;
      }
    }
    sqlite3_finalize(st);
    t.setTblKey(key);
  }
  sqlite3_close(con);
  return p;
}

// ---- the template package ----

inline std::vector<ZipEntry> packageEntries(const std::string& version = "1.0", const std::string& listExtra = "") {
  return {
      {"control.xml",
       "<?xml version=\"1.0\"?>\n"
       "<Zoroduv date=\"2024/01/01\" version=\"" + version + "\" desc=\"test package\" author=\"tests\">\n"
       "  <control id=\"list\" type=\"table\" ifiles=\"list.asp\" ofile=\"list\" oext=\"*\"/>\n"
       "  <control id=\"view\" type=\"table\" ifiles=\"view.asp\" ofile=\"view\" oext=\"*\" ofolder=\"views\">\n"
       "    <session type=\"key\" value=\"head\"/>\n"
       "    <session type=\"key\" value=\"body\"/>\n"
       "    <session type=\"key\" value=\"csv\" cond=\"proj/ExportCsv/eq/True\"/>\n"
       "  </control>\n"
       "  <control id=\"namefield\" type=\"field\" ifiles=\"field.asp\" ofile=\"field\" oext=\"*\" "
       "cond=\"field/FldName/eq/Name\"/>\n"
       "  <control id=\"default\" type=\"other\" ifiles=\"default.asp\" ofile=\"default\" oext=\"*\" space=\"false\"/>\n"
       "  <control id=\"web\" type=\"simple\" ifiles=\"web.txt\" ofile=\"Web\" oext=\"config\"/>\n"
       "  <control id=\"files\" type=\"copy\" ifiles=\"js\\app.js,robots.txt\"/>\n"
       "  <control id=\"images\" type=\"copy\" ifolder=\"images\"/>\n"
       "</Zoroduv>\n"},
      {"lang.xml",
       "<?xml version=\"1.0\"?>\n<Zoroduv.language>\n"
       "  <phrase id=\"ListOf\" value=\"List of\"/>\n  <phrase id=\"Greeting\" value=\"Hello\"/>\n"
       "</Zoroduv.language>\n"},
      {"list.asp",
       "<html><head><title><!--##@ListOf##--> <!--##=TABLE.TblCaption##--></title></HEAD>\n"
       "<body>\n"
       "<!--##\n Dim i\n For i = 1 To TABLE.Fields.Count\n##-->\n"
       "<th><!--##=TABLE.Fields.Seq(i).FldCaption##--></th>\n"
       "<!--##\n Next\n##-->\n\n\n"
       "' a comment line\n" + listExtra + "</body></html>\n"},
      {"view.asp",
       "<!--##session head##-->\n<h1>View <!--##=TABLE.TblName##--></h1>\n<!--##/session##-->\n"
       "<!--##session body##-->\n<p>Key: <!--##=TABLE.TblKey##--></p>\n<!--##/session##-->\n"
       "<!--##session csv##-->\n<a>csv</a>\n<!--##/session##-->\n"},
      {"field.asp", "<p>Field <!--##=FIELD.FldName##--> of <!--##=TABLE.TblName##--></p>\n"},
      {"default.asp", "\r\n\r\n  <h1><!--##@Greeting##--> <!--##=PROJ.ProjName##--></h1>\r\n\r\n<p>end</p>\r\n"},
      {"web.txt", "<configuration/>\n"},
      {"js/app.js", "console.log('app');\n"},
      {"robots.txt", "User-agent: *\n"},
      {"images/", "", true},
      {"images/logo.gif", "GIF89a"},
      {"images/icons/add.gif", "GIF89a+"},
  };
}

// The extension "ext1": adds the page "extpage", gives "view" one more session from its own
// template, deletes the simple page "web", brings user code and a phrase.
inline std::vector<ZipEntry> extensionEntries() {
  return {
      {"control.xml",
       "<Zoroduv date=\"2024/01/01\" version=\"1.0\" desc=\"ext\" author=\"tests\">\n"
       "  <control id=\"extpage\" type=\"other\" ifiles=\"extpage.asp\" ofile=\"extpage\" oext=\"*\" action=\"add\"/>\n"
       "  <control id=\"view\" action=\"change\">\n"
       "    <session type=\"key\" value=\"extra\" ifile=\"extview.asp\" action=\"add\" location=\"body\"/>\n"
       "  </control>\n"
       "  <control id=\"web\" action=\"delete\"/>\n"
       "  <control id=\"nosuch\" action=\"change\"/>\n"
       "</Zoroduv>\n"},
      {"usercode.vbs", "Function ExtGreeting()\r\n  ExtGreeting = \"hello from ext\"\r\nEnd Function\r\n"},
      {"lang.xml", "<Zoroduv.language><phrase id=\"Greeting\" value=\"Howdy\"/></Zoroduv.language>"},
      {"extpage.asp", "<p><!--##=ExtGreeting()##--></p>\n"},
      {"extview.asp", "<!--##session extra##-->\n<p>extra for <!--##=TABLE.TblName##--></p>\n<!--##/session##-->\n"},
  };
}

// Gives a file a modification time `seconds` later than now, so that second-granular checks
// see it as changed without the test having to wait.
inline void touchLater(const std::filesystem::path& p, int seconds = 5) {
  std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

}  // namespace vareru::test
