#pragma once
// Real databases for the data access tests: Chinook loaded into a fresh SQLite file, an ODBC
// configuration of our own (ODBCSYSINI/ODBCINI) that names the SQLite ODBC driver and the
// test servers, and the connection facts of the PostgreSQL and MariaDB servers that
// scripts/start-test-servers started.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "core/variant_convert.h"
#include "data/recordset.h"
#include "raised.h"
#include "test_env.h"

namespace vareru::test {

// A sample database file of the repository's data/ folder. A missing file stops the test
// program at once: a test must never read an empty database in its place.
inline std::filesystem::path sampleData(const std::string& relative) {
  std::filesystem::path p = std::filesystem::path(VARERU_SAMPLE_DATA) / relative;
  if (!std::filesystem::is_regular_file(p)) {
    fprintf(stderr, "sample data file missing: %s\n", p.c_str());
    std::abort();
  }
  return p;
}

// A folder for this test program's databases, made once.
inline std::filesystem::path dataDir() {
  static const std::filesystem::path dir = [] {
    auto p = std::filesystem::path(std::getenv("VARERU_DOCUMENTS")).parent_path() / "data";
    std::filesystem::create_directories(p);
    return p;
  }();
  return dir;
}

// Chinook as a SQLite database file, built from the shared script once per test program.
inline std::string chinookSqlite() {
  static const std::string path = [] {
    auto p = (dataDir() / "chinook.db").string();
    std::string script = readFile(sampleData("chinook/Chinook_Sqlite.sql"));
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    char* err = nullptr;
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &err);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) ADD_FAILURE() << "loading Chinook: " << (err ? err : "?");
    sqlite3_free(err);
    sqlite3_close(db);
    return p;
  }();
  return path;
}

// The facts scripts/start-test-servers wrote: KEY=VALUE lines (PG_HOST, PG_PORT, PG_USER,
// PG_PASSWORD, PG_DATABASE, MY_SOCKET, MY_PORT, ...). The file is $VARERU_TEST_SERVERS or
// /tmp/vareru-test-servers/servers.env.
inline const std::map<std::string, std::string>& serverFacts() {
  static const std::map<std::string, std::string> facts = [] {
    std::map<std::string, std::string> m;
    const char* env = std::getenv("VARERU_TEST_SERVERS");
    std::ifstream in(env ? env : "/tmp/vareru-test-servers/servers.env");
    std::string line;
    while (std::getline(in, line)) {
      auto eq = line.find('=');
      if (eq != std::string::npos && line[0] != '#') m[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return m;
  }();
  return facts;
}

inline std::optional<std::string> serverFact(const std::string& key) {
  auto it = serverFacts().find(key);
  if (it == serverFacts().end()) return std::nullopt;
  return it->second;
}

// Writes odbcinst.ini and odbc.ini into the test folder and points unixODBC at them, once.
// Data sources: vareru-chinook-sqlite, and vareru-chinook-pg / vareru-chinook-my when the
// servers are running.
inline void useTestOdbcConfig() {
  static const bool done = [] {
    auto dir = dataDir() / "odbc";
    std::filesystem::create_directories(dir);
    const std::string lib = "/usr/lib/x86_64-linux-gnu/odbc/";
    // DontDLClose keeps drivers loaded, so the leak checker can still name the library of
    // anything a driver keeps until the process ends.
    writeFile(dir / "odbcinst.ini",
              "[SQLite3]\nDriver=" + lib + "libsqlite3odbc.so\nDontDLClose=1\n\n"
              "[PostgreSQL Unicode]\nDriver=" + lib + "psqlodbcw.so\nDontDLClose=1\n\n"
              "[MariaDB Unicode]\nDriver=" + lib + "libmaodbc.so\nDontDLClose=1\n\n"
              // Named only: the schema tests replay SQL Server and Oracle catalogs behind
              // these data sources; the driver library itself is not there.
              "[FreeTDS]\nDriver=/nonexistent/libtdsodbc.so\n");
    std::string ini = "[vareru-chinook-sqlite]\nDriver=SQLite3\nDatabase=" + chinookSqlite() + "\n\n";
    ini += "[vareru-mssql]\nDriver=FreeTDS\nServer=sales.example\nDatabase=Sales\nTrusted_Connection=No\n\n";
    ini += "[vareru-oracle]\nDriver=Oracle\nServerName=ORCL.example\n\n";
    if (auto port = serverFact("PG_PORT"))
      ini += "[vareru-chinook-pg]\nDriver=PostgreSQL Unicode\nServername=" + serverFact("PG_HOST").value_or("127.0.0.1") +
             "\nPort=" + *port + "\nDatabase=" + serverFact("PG_DATABASE").value_or("chinook") + "\n\n";
    if (auto port = serverFact("MY_PORT"))
      ini += "[vareru-chinook-my]\nDriver=MariaDB Unicode\nServer=" + serverFact("MY_HOST").value_or("127.0.0.1") +
             "\nPort=" + *port + "\nDatabase=" + serverFact("MY_DATABASE").value_or("Chinook") + "\n\n";
    writeFile(dir / "odbc.ini", ini);
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
    return true;
  }();
  (void)done;
}

// The value of a named field in a recordset's current row.
inline Variant field(const Ref<data::Recordset>& rs, const char* name) {
  return rs->FieldsOf()->Item(Variant(name))->Value();
}

// The remaining rows of a recordset as "a|b|c" texts of the named columns ("NULL" for Null).
inline std::vector<std::string> rows(const Ref<data::Recordset>& rs, std::initializer_list<const char*> names) {
  std::vector<std::string> out;
  for (; !rs->EOF_(); rs->MoveNext()) {
    std::string line;
    for (const char* n : names) {
      Variant v = field(rs, n);
      line += (line.empty() ? "" : "|") + (v.isNull() ? std::string("NULL") : toString(v));
    }
    out.push_back(line);
  }
  return out;
}

// Skips the current test when a test server is not running.
#define VARERU_REQUIRE_SERVER(prefix, what)                                                          \
  if (!::vareru::test::serverFact(prefix "_PORT"))                                                   \
  GTEST_SKIP() << what " test server is not running (start it with scripts/start-test-servers; CI " \
                       "does this in .ci/run)"

}  // namespace vareru::test
