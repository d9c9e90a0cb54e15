#include "schema/ado_schema_reader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "core/engine_state.h"
#include "core/text.h"
#include "data/connection.h"
#include "data/data_types.h"
#include "data/provider.h"
#include "data/odbc/odbc_data_sources.h"
#include "data/recordset.h"
#include "model/db_context.h"
#include "schema/ado_error_report.h"
#include "schema/owner_schema.h"
#include "schema/schema_status.h"
#include "schema/schema_target.h"
#include "support/common_utils.h"
#include "support/diz_status.h"

namespace vareru {

namespace {

using data::Recordset;

std::string textOf(Recordset& rs, const char* column) {
  Variant v = rs.FieldsOf()->Item(Variant(column))->Value();
  return v.isNull() || v.isEmpty() ? std::string() : toString(v);
}

// A Boolean column; Null reads as nothing.
std::optional<bool> flagOf(Recordset& rs, const char* column) {
  Variant v = rs.FieldsOf()->Item(Variant(column))->Value();
  if (v.isNull() || v.isEmpty()) return std::nullopt;
  return toBool(v);
}

// Restrictions of a schema rowset: Empty (no restriction) everywhere but the table name.
Variant tableRestriction(size_t tablePosition, const std::string& table) {
  std::vector<Variant> r(tablePosition + 1);
  r[tablePosition] = Variant(table);
  return Variant(SafeArray::fromValues(std::move(r)));
}

constexpr size_t kTableOfKeys = 2, kTableOfColumns = 2, kTableOfIndexes = 4;

struct IndexRow {
  std::optional<std::string> indexName;  // Null rows carry no index
  bool unique = false;
  std::optional<bool> primaryKey;
  std::string column;
};

// A column as the catalog's column rowset describes it.
struct CatalogColumn {
  std::string schema, name;
  int32_t ordinal = 0;
  bool nullable = true;
  int32_t dataType = 0;
  std::optional<int32_t> maxLength, precision;  // texts; numerics
};

// A number column; Null, or what is no number that fits, reads as nothing.
std::optional<int32_t> numberOf(Recordset& rs, const char* column) {
  Variant v = rs.FieldsOf()->Item(Variant(column))->Value();
  if (v.isNull() || v.isEmpty()) return std::nullopt;
  try {
    return toLong(v);
  } catch (const AutoError&) {
    return std::nullopt;
  }
}

// The catalog's answers about primary keys, nullability and indexes, by table name. Asked per
// table, as the rowsets are meant to be used; or, in a full load, once for all tables with the
// rows grouped by table name, which gives each table the same rows in the same order without a
// round trip per table. A question the catalog cannot answer for all tables at once is asked
// per table after all.
class CatalogAnswers {
 public:
  CatalogAnswers(data::Connection& c, DBMSKind kind, bool allAtOnce, bool postgres)
      : c_(c), kind_(kind), allAtOnce_(allAtOnce), postgres_(postgres) {}

  // Nothing when the rowset could not be opened.
  std::optional<std::vector<std::string>> primaryKey(const std::string& table) {
    return answer(keys_, data::ado::SchemaPrimaryKeys, kTableOfKeys, table,
                  [](Recordset& rs) { return textOf(rs, "COLUMN_NAME"); });
  }

  std::optional<std::vector<std::string>> notNullColumns(const std::string& table) {
    auto rows = columnRows(table);
    if (!rows) return std::nullopt;
    std::vector<std::string> out;
    for (const CatalogColumn& c : *rows)
      if (!c.nullable) out.push_back(c.name);
    return out;
  }

  // The columns of a table as an empty SELECT would describe them, from the catalog: in a full
  // load of PostgreSQL, where that SELECT costs two round trips per table (ours, and the
  // driver's own question about the columns it returns), while the catalog answers for every
  // table at once. The column rowset gives what the driver gives the SELECT (type, size,
  // nullability); one query adds what it does not: which columns count up by themselves
  // (a sequence default or an identity, as the driver tells) and whether the table may be read
  // at all. Nothing when any of that is not certain (another DBMS, a column whose size the
  // rowset does not give, a table this user may not read): the SELECT decides then.
  std::optional<std::vector<ColumnFacts>> columnFacts(const std::string& schema, const std::string& table) {
    if (!allAtOnce_ || !postgres_) return std::nullopt;
    if (!postgresAsked_) askPostgres();
    auto extra = postgresColumns_.find(schema + '\x1f' + table);
    if (extra == postgresColumns_.end()) return std::nullopt;
    auto rows = columnRows(table);
    if (!rows || !columns_.answered) return std::nullopt;
    std::vector<CatalogColumn> own;
    for (const CatalogColumn& c : *rows)
      if (c.schema == schema) own.push_back(c);
    std::stable_sort(own.begin(), own.end(),
                     [](const CatalogColumn& a, const CatalogColumn& b) { return a.ordinal < b.ordinal; });
    const std::vector<std::pair<std::string, std::optional<bool>>>& counted = extra->second;
    if (own.empty() || own.size() != counted.size()) return std::nullopt;
    std::vector<ColumnFacts> out;
    for (size_t i = 0; i < own.size(); ++i) {
      const CatalogColumn& c = own[i];
      if (c.name != counted[i].first || !counted[i].second) return std::nullopt;
      data::ColumnInfo info;
      info.type = c.dataType;
      if (int32_t fixed = data::adoFixedSize(c.dataType)) {
        info.definedSize = fixed;
      } else if (c.maxLength) {
        info.definedSize = *c.maxLength;
      } else if (c.dataType == data::ado::Numeric && c.precision) {
        info.definedSize = *c.precision;
      } else {
        return std::nullopt;
      }
      info.nullable = c.nullable;
      info.autoIncrement = *counted[i].second;
      info.updatable = !info.autoIncrement;
      ColumnFacts f;
      f.name = c.name;
      f.type = info.type;
      f.size = info.definedSize;
      f.attributes = info.attributes();
      f.autoIncrement = info.autoIncrement;
      out.push_back(std::move(f));
    }
    return out;
  }

  std::optional<std::vector<IndexRow>> indexRows(const std::string& table) {
    auto read = [](Recordset& rs) {
      IndexRow r;
      Variant name = rs.FieldsOf()->Item(Variant("INDEX_NAME"))->Value();
      if (!name.isNull() && !name.isEmpty()) r.indexName = toString(name);
      r.unique = flagOf(rs, "UNIQUE").value_or(false);
      r.primaryKey = flagOf(rs, "PRIMARY_KEY");
      r.column = textOf(rs, "COLUMN_NAME");
      return r;
    };
    auto rows = answer(indexes_, data::ado::SchemaIndexes, kTableOfIndexes, table, read);
    if (!rows && kind_ == DBMSKind::MySql) {
      // MySQL's own provider wants the table name quoted here.
      try {
        return perTable(data::ado::SchemaIndexes, kTableOfIndexes, QuoteName(table), read);
      } catch (const std::exception&) {
        return std::nullopt;
      }
    }
    return rows;
  }

 private:
  std::optional<std::vector<CatalogColumn>> columnRows(const std::string& table) {
    return answer(columns_, data::ado::SchemaColumns, kTableOfColumns, table, [](Recordset& rs) {
      CatalogColumn c;
      c.schema = textOf(rs, "TABLE_SCHEMA");
      c.name = textOf(rs, "COLUMN_NAME");
      c.ordinal = numberOf(rs, "ORDINAL_POSITION").value_or(0);
      std::optional<bool> nullable = flagOf(rs, "IS_NULLABLE");
      c.nullable = !nullable || *nullable;
      c.dataType = numberOf(rs, "DATA_TYPE").value_or(0);
      c.maxLength = numberOf(rs, "CHARACTER_MAXIMUM_LENGTH");
      c.precision = numberOf(rs, "NUMERIC_PRECISION");
      return c;
    });
  }

  // Every column of every table, partitioned table and foreign table in one query: whether it
  // counts up by itself and whether its table may be read. A server that cannot answer (before
  // identity columns, version 10) leaves every table to its SELECT.
  void askPostgres() {
    postgresAsked_ = true;
    // The driver's answers were compared with these, type by type; a column of another type
    // (a domain, an enum, an array, bit, oid ...), or one counting up that is not an integer
    // or bigint, leaves its table to the SELECT (a Null here).
    static constexpr const char* kSql =
        "SELECT n.nspname, c.relname, a.attname,"
        " CASE WHEN a.atttypid NOT IN (16, 18, 19, 20, 21, 23, 25, 114, 142, 700, 701, 790, 869, 1042, 1043, 1082,"
        " 1083, 1114, 1184, 1186, 1700, 2950, 3802) THEN NULL"
        " WHEN a.attidentity <> '' OR pg_catalog.pg_get_expr(d.adbin, d.adrelid) ILIKE 'nextval(%'"
        " THEN CASE WHEN a.atttypid IN (20, 23) THEN a.attidentity <> '' OR a.attnotnull END"
        " ELSE false END,"
        " pg_catalog.has_table_privilege(c.oid, 'SELECT')"
        " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
        " JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
        " LEFT JOIN pg_catalog.pg_attrdef d ON a.atthasdef AND d.adrelid = a.attrelid AND d.adnum = a.attnum"
        " WHERE c.relkind IN ('r', 'p', 'f') AND n.nspname NOT IN ('pg_catalog', 'information_schema')"
        " ORDER BY n.nspname, c.relname, a.attnum";
    std::map<std::string, std::vector<std::pair<std::string, std::optional<bool>>>> found;
    std::map<std::string, bool> readable;
    try {
      Variant affected;
      Ref<Recordset> rs = c_.Execute(kSql, affected, -1);
      for (; !rs->EOF_(); rs->MoveNext()) {
        auto at = [&](int32_t i) { return rs->FieldsOf()->Item(Variant(i))->Value(); };
        std::string key = toString(at(0)) + '\x1f' + toString(at(1));
        Variant counts = at(3);
        found[key].emplace_back(toString(at(2)), counts.isNull() ? std::nullopt : std::optional<bool>(toBool(counts)));
        readable[key] = toBool(at(4));
      }
      rs->Close();
    } catch (const std::exception&) {
      return;
    }
    for (auto& [key, columns] : found)
      if (readable[key]) postgresColumns_.emplace(key, std::move(columns));
  }

  template <class Row>
  struct Grouped {
    bool asked = false;
    bool answered = false;
    std::map<std::string, std::vector<Row>> byTable;
  };

  template <class Row, class Read>
  std::optional<std::vector<Row>> answer(Grouped<Row>& g, int32_t query, size_t tablePosition, const std::string& table,
                                         Read read) {
    if (allAtOnce_ && !g.asked) {
      g.asked = true;
      try {
        for (auto rs = c_.OpenSchema(query, Variant::missing(), Variant::missing()); !rs->EOF_(); rs->MoveNext())
          g.byTable[textOf(*rs, "TABLE_NAME")].push_back(read(*rs));
        g.answered = true;
      } catch (const std::exception&) {
        g.byTable.clear();
      }
    }
    if (g.answered) {
      auto it = g.byTable.find(table);
      return it == g.byTable.end() ? std::vector<Row>{} : it->second;
    }
    try {
      return perTable(query, tablePosition, table, read);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  template <class Read>
  auto perTable(int32_t query, size_t tablePosition, const std::string& table, Read read)
      -> std::vector<decltype(read(std::declval<Recordset&>()))> {
    std::vector<decltype(read(std::declval<Recordset&>()))> out;
    for (auto rs = c_.OpenSchema(query, tableRestriction(tablePosition, table), Variant::missing()); !rs->EOF_();
         rs->MoveNext())
      out.push_back(read(*rs));
    return out;
  }

  data::Connection& c_;
  DBMSKind kind_;
  bool allAtOnce_;
  bool postgres_;
  Grouped<std::string> keys_;
  Grouped<CatalogColumn> columns_;
  Grouped<IndexRow> indexes_;
  bool postgresAsked_ = false;
  // By schema and table name (joined by a unit separator): the columns in order, each with
  // whether it counts up by itself; tables this user may not read are left out.
  std::map<std::string, std::vector<std::pair<std::string, std::optional<bool>>>> postgresColumns_;
};

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : ",") + i;
  return out;
}

// The columns of a table or view, from an empty SELECT; false when it cannot be opened.
bool readColumns(data::Connection& c, const std::string& rowSchema, const std::string& table,
                 std::vector<ColumnFacts>& out) {
  std::string from = (rowSchema.empty() ? "" : QuoteName(rowSchema) + ".") + QuoteName(table);
  try {
    auto rs = makeRef<Recordset>();
    rs->Open(Variant("SELECT * FROM " + from + " WHERE 0=1"), Variant(Ref<data::Connection>(&c)), -1, -1, -1);
    Ref<data::Fields> fields = rs->FieldsOf();
    for (int32_t i = 0, n = fields->Count(); i < n; ++i) {
      out.push_back(adoColumnFacts(*fields->Item(Variant(i))));
    }
    rs->Close();
    return true;
  } catch (const std::exception&) {
    out.clear();
    return false;
  }
}

// Keys, nullability and unique indexes of one table (Load_ADO, steps 7 and 8).
void readKeys(CatalogAnswers& catalog, DBMSKind kind, TableFacts& t) {
  if (kind != DBMSKind::Access) {
    if (auto key = catalog.primaryKey(t.name)) {
      t.keyColumns = *key;
      t.key = SortCommaList(Variant(joined(*key)));
    }
    if (auto required = catalog.notNullColumns(t.name)) t.requiredColumns = *required;
  }
  auto rows = catalog.indexRows(t.name);
  if (!rows) return;
  // Rows of one index follow one another. An index marks its column unique when it is unique
  // and has exactly one distinct column; Access marks its primary key through its index.
  std::optional<std::string> previous;
  std::vector<std::string> columns;
  bool unique = false;
  std::vector<std::string> accessKey;
  auto closeIndex = [&] {
    if (previous && columns.size() == 1 && unique) t.uniqueColumns.push_back(columns.front());
  };
  for (const IndexRow& r : *rows) {
    if (!r.indexName) continue;
    if (!previous || *r.indexName != *previous) {
      closeIndex();
      previous = r.indexName;
      columns.clear();
      unique = false;
    }
    unique = r.unique;
    bool keyRow = r.primaryKey ? *r.primaryKey : (*r.indexName == "PrimaryKey" || *r.indexName == "PRIMARY");
    if (!r.column.empty() && std::find(columns.begin(), columns.end(), r.column) == columns.end())
      columns.push_back(r.column);
    if (kind == DBMSKind::Access && keyRow) accessKey.push_back(r.column);
  }
  closeIndex();
  if (kind == DBMSKind::Access && !accessKey.empty()) {
    t.keyColumns = accessKey;
    t.key = SortCommaList(Variant(joined(accessKey)));
  }
}

// The first installed ODBC driver that reaches SQL Server, or empty.
std::string sqlServerDriver() {
  for (const std::string& d : data::odbcInstalledDrivers()) {
    std::string lower = text::lower(d);
    if (lower.find("sql server") != std::string::npos || lower.find("freetds") != std::string::npos) return d;
  }
  return "";
}

// SQL Server behind a data source is read again through a SQL Server driver of its own (the
// server and database the data source names), which reports keys and indexes completely;
// when that cannot be opened the data source serves after all.
Ref<data::Connection> reopenSqlServer(Ref<data::Connection> first, const AdoSource& s, const std::string& dsnString,
                                      bool fullLoad) {
  std::string database, server, trusted;
  try {
    database = data::odbcDataSourceValue(s.dbName, "Database");
    server = data::odbcDataSourceValue(s.dbName, "Server");
    trusted = data::odbcDataSourceValue(s.dbName, "Trusted_Connection");
  } catch (const std::exception&) {
  }
  const std::string driver = sqlServerDriver();
  if (driver.empty()) {
    if (fullLoad) sharedStatus().DispStatus("No SQL Server driver installed: reading through the data source " + s.dbName);
    return first;
  }
  first->Close();
  auto c = makeRef<data::Connection>();
  std::string cs = "Driver={" + driver + "};Server=" + server + ";Database=" + database + ";";
  cs += text::iequals(trusted, "Yes") ? "Trusted_Connection=Yes;" : "UID=" + s.uid + ";PWD=" + s.pwd + ";";
  try {
    c->Open(Variant(cs), Variant::missing(), Variant::missing(), -1);
  } catch (const std::exception&) {
  }
  if (c->State() == data::ado::StateOpen) return c;
  c = makeRef<data::Connection>();
  c->Open(Variant(dsnString), Variant::missing(), Variant::missing(), -1);
  return c;
}

}  // namespace

ColumnFacts adoColumnFacts(data::Field& f) {
  ColumnFacts col;
  col.name = f.Name();
  col.type = f.Type();
  col.size = f.DefinedSize();
  col.attributes = f.Attributes();
  try {
    col.autoIncrement = toBool(f.PropertiesOf()->Item(Variant("ISAUTOINCREMENT"))->Value());
  } catch (const std::exception&) {
    col.autoIncrement = false;
  }
  return col;
}

int16_t readAdoSchema(SchemaTarget& target, const AdoSource& s) {
  const bool full = s.tableName.empty();
  DIZStatus& status = sharedStatus();
  DBContext& ctx = dbContext();
  Ref<data::Connection> cnn = makeRef<data::Connection>();
  try {
    if (full) status.DispStatus("Connecting to Data Source...");
    const std::string dsnString = "dsn=" + s.dbName + ";uid=" + s.uid + ";pwd=" + s.pwd;
    cnn->Open(Variant(s.dbType == "ODBC" ? dsnString : s.connStr), Variant::missing(), Variant::missing(), -1);
    if (cnn->State() != data::ado::StateOpen) return 1;

    if (full) {
      const bool odbc = s.dbType == "ODBC";
      target.setDatabaseSetting("DBType", Variant(s.dbType));
      target.setDatabaseSetting("DBPath", Variant(std::string()));
      target.setDatabaseSetting("DBUseServerMapPath", Variant(false));
      target.setDatabaseSetting("DBPhyPath", Variant(std::string()));
      if (odbc) {
        target.setDatabaseSetting("DBUID", Variant(s.uid));
        target.setDatabaseSetting("DBPwd", Variant(s.pwd));
      } else {
        target.setDatabaseSetting("DBConnstr", Variant(s.connStr));
      }
      target.setDatabaseSetting("DBADOVer", Variant(cnn->Version()));
      // A property the provider does not offer leaves its setting as it was.
      auto copy = [&](const char* setting, const char* property) {
        if (data::Property* p = cnn->PropertiesOf()->find(property)) {
          std::string v = toString(p->Value());
          if (std::string_view(setting) == "DBDBMSName" && text::lower(v).find("interbase") != std::string::npos)
            v = "Interbase Server";
          target.setDatabaseSetting(setting, Variant(v));
        }
      };
      copy("DBDBMSName", "DBMS Name");
      copy("DBDBMSVer", "DBMS Version");
      copy("DBOLEDBVer", "OLE DB Version");
      copy("DBProviderName", "Provider Name");
      copy("DBProviderVer", "Provider Version");
    }

    ctx.DBMSName = target.databaseSetting("DBDBMSName");
    const DBMSKind kind = GetDBMSKind(ctx.DBMSName);
    if (kind == DBMSKind::SqlServer && s.dbType == "ODBC") cnn = reopenSqlServer(cnn, s, dsnString, full);
    if (kind == DBMSKind::Oracle && s.dbType == "ODBC" && full) {
      std::string server = data::odbcDataSourceValue(s.dbName, "ServerName");
      if (server.empty()) server = data::odbcDataSourceValue(s.dbName, "Server");
      target.setDatabaseSetting("DBConnstrOra", Variant("Provider=OraOLEDB.Oracle.1;Password=" + s.pwd +
                                                        ";User ID=" + s.uid + ";Data Source=" + server + ";"));
    }
    if (full) {
      SetQuoteChars(ctx.DBMSName);
      target.setDatabaseSetting("DBQuoteS", Variant(ctx.QuoteStart));
      target.setDatabaseSetting("DBQuoteE", Variant(ctx.QuoteEnd));
      status.DispStatus("Loading Database Tables/Views...");
    }

    Ref<Recordset> rs = cnn->OpenSchema(data::ado::SchemaTables, Variant::missing(), Variant::missing());
    const int32_t count = rs->RecordCount();
    if (count > 0) rs->MoveFirst();

    std::string schema = target.databaseSetting("DBSchema");
    if (kind == DBMSKind::Oracle && full) {
      schema = !s.schema.empty() ? s.schema : ChooseSchema(*rs, "", s.uid);
      target.setDatabaseSetting("DBSchema", Variant(schema));
      if (schema.empty()) {
        engine().ProjErr = titled("No owner schema chosen: the Oracle data source " + s.dbName +
                                  " is read one schema at a time. Name the schema to load.");
        return 3;
      }
    }

    // Every table's keys, nullability and indexes at once, except for Oracle, whose catalog
    // spans every schema of the server while one schema is read.
    // PostgreSQL through its own ODBC driver, whose way of describing columns the catalog's
    // answers were matched with.
    const bool postgres = text::lower(ctx.DBMSName).find("postgres") != std::string::npos &&
                          text::lower(target.databaseSetting("DBProviderName")).find("psqlodbc") != std::string::npos;
    CatalogAnswers catalog(*cnn, kind, full && kind != DBMSKind::Oracle, postgres);
    int32_t done = 0;
    for (; !rs->EOF_(); rs->MoveNext()) {
      ctx.RowSchema = textOf(*rs, "TABLE_SCHEMA");
      const std::string name = textOf(*rs, "TABLE_NAME");
      const std::string type = textOf(*rs, "TABLE_TYPE");
      bool taken = (type == "TABLE" || type == "VIEW") && (kind != DBMSKind::Oracle || ctx.RowSchema == schema) &&
                   (full || name == s.tableName);
      if (taken) {
        if (full) {
          status.DispStatus("Loading " + type + " " + name + "...");
          target.listTable(name, type);
        }
        if (target.hasTable(name)) {
          TableFacts t;
          t.reader = TableFacts::Reader::Ado;
          t.name = name;
          t.type = type;
          if (!target.readsColumns(full)) {
            t.listedOnly = true;
          } else {
            auto known = type == "TABLE" ? catalog.columnFacts(ctx.RowSchema, name) : std::nullopt;
            if (known) {
              t.columns = std::move(*known);
              t.columnsRead = true;
            } else {
              t.columnsRead = readColumns(*cnn, ctx.RowSchema, name, t.columns);
            }
            if (type == "TABLE") readKeys(catalog, kind, t);
          }
          target.applyTable(t);
        }
      }
      if (full) status.SetStatus(Variant(Percent(++done, count)));
    }
    rs->Close();
    return 0;
  } catch (const std::exception& e) {
    return reportAdoError(cnn.get(), e, true);
  }
}

}  // namespace vareru
