// Reading the schema of a large database the way the schema readers do: a generated SQLite
// file with 1,000 tables of 20 columns (a key, an index per table), read through the
// connection interface — table list, one empty SELECT per table, and the columns, primary
// key and index rowsets per table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "data/connection.h"
#include "data/recordset.h"
#include "schema/schema_outline.h"

namespace {

const std::string& generatedDatabase() {
  static const std::string path = [] {
    auto p = (std::filesystem::temp_directory_path() / "vareru-bench-1000x20.db").string();
    std::filesystem::remove(p);
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    std::string sql = "PRAGMA journal_mode=OFF; BEGIN;";
    const char* types[] = {"INTEGER", "NVARCHAR(40)", "NUMERIC(10,2)", "DATETIME", "TEXT"};
    for (int t = 0; t < 1000; ++t) {
      std::string name = "T" + std::to_string(t);
      sql += "CREATE TABLE " + name + " (Id INTEGER PRIMARY KEY";
      for (int c = 1; c < 20; ++c) sql += ", C" + std::to_string(c) + " " + types[c % 5] + (c % 3 ? "" : " NOT NULL");
      sql += "); CREATE INDEX I" + std::to_string(t) + " ON " + name + " (C1, C2);";
    }
    sql += "COMMIT;";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return p;
  }();
  return path;
}

vareru::Ref<vareru::data::Connection> open() {
  auto c = vareru::makeRef<vareru::data::Connection>();
  c->Open(vareru::Variant("Provider=SQLite;Data Source=" + generatedDatabase()), vareru::Variant(), vareru::Variant(), -1);
  return c;
}

// The whole outline: what `vareru inspect` and a full schema load read.
void BM_ReadSchemaOf1000Tables(benchmark::State& state) {
  generatedDatabase();
  for (auto _ : state) {
    auto c = open();
    auto outline = vareru::data::readSchemaOutline(*c);
    benchmark::DoNotOptimize(outline.tables.size());
    if (outline.tables.size() != 1000 || outline.tables.back().columns.size() != 20) state.SkipWithError("wrong outline");
  }
  state.SetItemsProcessed(state.iterations() * 1000 * 20);
}
BENCHMARK(BM_ReadSchemaOf1000Tables)->Unit(benchmark::kMillisecond);

// The columns rowset of every table in one call.
void BM_ColumnsRowsetOf1000Tables(benchmark::State& state) {
  auto c = open();
  for (auto _ : state) {
    auto rs = c->OpenSchema(vareru::data::ado::SchemaColumns, vareru::Variant::missing(), vareru::Variant::missing());
    int32_t n = rs->RecordCount();
    if (n != 20000) state.SkipWithError("wrong column count");
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_ColumnsRowsetOf1000Tables)->Unit(benchmark::kMillisecond);

}  // namespace
