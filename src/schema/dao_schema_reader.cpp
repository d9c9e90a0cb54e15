/*
 * Reads the tables and saved queries of an Access file through DAO and hands them to a
 * SchemaTarget, which decides what is listed and kept. readDaoSchema first gets the file's view
 * names from an ADO catalog, then opens the file with DAO and, on a full load, records the
 * connection settings. It walks the table definitions and then the saved queries, turning each
 * into TableFacts through factsOf and columnOf, adds primary and unique keys from readIndexes for
 * tables, and passes the facts to the target. A one-table load reads only an entry of that name
 * that the target already has. Errors from opening or walking the file end the read with 1 and a
 * message in ProjErr.
 */
#include "schema/dao_schema_reader.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/engine_state.h"
#include "data/access/dao.h"
#include "data/catalog.h"
#include "data/connection.h"
#include "model/db_context.h"
#include "schema/schema_target.h"
#include "support/common_utils.h"
#include "support/dialogs.h"
#include "support/diz_status.h"

namespace vareru {

namespace {

// The names of the file's views, from an ADO catalog over the Jet provider. Trouble here costs
// the views only: the user is told and the tables are still read.
std::vector<std::string> listViews(const DaoSource& s) {
  std::vector<std::string> names;
  try {
    // The password part is added only when a password is set. The same string is built by
    // CustomViewConnStr for Access databases.
    std::string cs = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + s.phyPath + ";";
    if (!s.pwd.empty()) cs += "Jet OLEDB:Database Password=" + s.pwd + ";";
    auto cnn = makeRef<data::Connection>();
    cnn->Open(Variant(cs), Variant::missing(), Variant::missing(), -1);
    auto catalog = makeRef<data::Catalog>();
    catalog->setActiveConnection(Variant(Ref<data::Connection>(cnn)));
    Ref<data::CatalogItems> views = catalog->Views();
    // The catalog's Item is indexed from 0, unlike the model collections, which count from 1.
    for (int32_t i = 0, n = views->Count(); i < n; ++i) names.push_back(views->Item(Variant(i))->Name());
    cnn->Close();
  } catch (const std::exception& e) {
    currentDialogs()->messageBox(std::string("Queries not loaded due to ADOX Error: ") + e.what(), 0,
                                 engine().ProductName);
    // Names gathered before the failure are dropped, so the list is all or nothing. With an empty
    // list, readDaoSchema takes no query as a view.
    names.clear();
  }
  return names;
}

// Takes the DAO field's type number as it is; the target converts it later.
ColumnFacts columnOf(data::dao::Field& f) {
  ColumnFacts c;
  c.name = f.Name();
  c.type = f.Type();
  c.size = f.Size();
  c.required = f.Required();
  // Auto-increment shows here only as a missing 4. For example, a fixed, auto-increment, required
  // field gives 16 alone.
  c.attributes = GetAttributesDAO(f.Attributes(), c.required);
  // Kept as its own flag because the ADO attribute bits above do not carry it directly.
  c.autoIncrement = (f.Attributes() & data::dao::AutoIncrField) != 0;
  c.defaultValue = Variant(f.DefaultValue());
  c.zeroLength = f.AllowZeroLength();
  // A field's Properties are made on request: hold them while reading the caption.
  Ref<data::Properties> properties = f.PropertiesOf();
  if (data::Property* caption = properties->find("Caption")) c.caption = toString(caption->Value());
  return c;
}

TableFacts factsOf(const std::string& name, const std::string& type, data::dao::Fields& fields, bool listedOnly) {
  TableFacts t;
  t.reader = TableFacts::Reader::Dao;
  t.name = name;
  t.type = type;
  t.listedOnly = listedOnly;
  // A listed-only fact carries the name and type only, and columnsRead stays false.
  if (listedOnly) return t;
  t.columnsRead = true;
  for (const auto& f : fields.items()) t.columns.push_back(columnOf(*f));
  return t;
}

// Builds each index's column list in the index's own field order. For example, an index over B
// then A gives names {B, A} and list "B,A", which SortCommaList turns into the key.
void readIndexes(data::dao::TableDef& def, TableFacts& t) {
  for (const auto& index : def.IndexesOf()->items()) {
    std::vector<std::string> names;
    std::string list;
    for (const auto& f : index->FieldsOf()->items()) {
      names.push_back(f->Name());
      list += (list.empty() ? "" : ",") + f->Name();
    }
    // Only the index named "PrimaryKey" supplies the key columns and key text.
    if (index->Name() == "PrimaryKey") {
      t.keyColumns = names;
      t.key = SortCommaList(Variant(list));
    }
    // A unique index over several columns marks no column as unique.
    if (names.size() == 1 && index->Unique()) t.uniqueColumns.push_back(names.front());
  }
}

// A table definition with any of these attribute bits set is skipped.
constexpr int32_t kSystemBits = static_cast<int32_t>(0x80000002u);
constexpr int32_t kHiddenBit = 1;

}  // namespace

// For example, a fixed, not auto-increment, optional field gives 16|4|32 = 52, while an
// auto-increment, required, variable field gives 0.
int32_t GetAttributesDAO(int32_t daoAttributes, bool required) {
  int32_t a = 0;
  if (daoAttributes & data::dao::FixedField) a |= 16;
  if (!(daoAttributes & data::dao::AutoIncrField)) a |= 4;
  if (!required) a |= 32;
  return a;
}

int16_t readDaoSchema(SchemaTarget& target, const DaoSource& s) {
  // A source without a file reads nothing and still reports success.
  if (s.phyPath.empty()) return 0;
  const bool full = s.tableName.empty();
  // Views are listed before DAO opens the file. Failures there are reported inside listViews and
  // do not end this read.
  const std::vector<std::string> views = listViews(s);
  DIZStatus& status = sharedStatus();
  try {
    if (full) status.DispStatus("Loading Database Tables...");
    auto engineObject = makeRef<data::dao::DBEngine>();
    Variant connect = s.pwd.empty() ? Variant::missing() : Variant("MS Access;PWD=" + s.pwd + ";");
    // Opened shared and read-only. The connect string is passed only when a password is set.
    Ref<data::dao::Database> db = engineObject->OpenDatabase(s.phyPath, Variant(false), Variant(true), connect);
    if (full) {
      target.setDatabaseSetting("DBType", Variant("ACCESS"));
      target.setDatabaseSetting("DBUseServerMapPath", Variant(s.useServerMapPath));
      target.setDatabaseSetting("DBPath", Variant(s.path));
      target.setDatabaseSetting("DBPhyPath", Variant(s.phyPath));
      target.setDatabaseSetting("DBUID", Variant(s.uid));
      target.setDatabaseSetting("DBPwd", Variant(s.pwd));
      target.setDatabaseSetting("DBADOVer", Variant(engineObject->Version()));
      target.setDatabaseSetting("DBDBMSName", Variant("ACCESS"));
      target.setDatabaseSetting("DBDBMSVer", Variant(db->Version()));
      target.setDatabaseSetting("DBOLEDBVer", Variant("N.A."));
      target.setDatabaseSetting("DBProviderName", Variant("N.A."));
      target.setDatabaseSetting("DBProviderVer", Variant("N.A."));
      DBContext& ctx = dbContext();
      // The DBMS name is read back from the target before SetQuoteChars, and the quote characters
      // it puts in the context are then stored as settings.
      ctx.DBMSName = target.databaseSetting("DBDBMSName");
      SetQuoteChars("ACCESS");
      target.setDatabaseSetting("DBQuoteS", Variant(ctx.QuoteStart));
      target.setDatabaseSetting("DBQuoteE", Variant(ctx.QuoteEnd));
    }
    const auto& tableDefs = db->TableDefsOf()->items();
    const auto& queryDefs = db->QueryDefsOf()->items();
    // Progress covers both loops. For example, with 3 tables and 2 queries, the first table shows
    // Percent(1, 5). done counts skipped definitions too, so the bar reaches the total.
    const int32_t total = static_cast<int32_t>(tableDefs.size() + queryDefs.size());
    int32_t done = 0;

    for (const auto& def : tableDefs) {
      const std::string name = def->Name();
      const bool taken = (def->Attributes() & kSystemBits) == 0 && (def->Attributes() & kHiddenBit) == 0 &&
                         name != "Switchboard Items" && (full || name == s.tableName);
      if (taken) {
        bool listed = true;
        if (full) {
          status.DispStatus("Loading Table " + name + "...");
          // listTable can decline a name, for example one the target already has. A declined table
          // gets no facts.
          listed = target.listTable(name, "TABLE");
        }
        // A damaged definition costs its own table only: it stays listed, without fields.
        std::optional<TableFacts> t;
        try {
          // Tables without fields are not read. A one-table load reads only a table the target
          // already lists.
          if (listed && def->FieldsOf()->Count() > 0 && (full || target.hasTable(name))) {
            t = factsOf(name, "TABLE", *def->FieldsOf(), !target.readsColumns(full));
            if (!t->listedOnly) readIndexes(*def, *t);
          }
        } catch (const AutoError&) {
          // Only AutoError is absorbed here. Any other exception reaches the outer handler and
          // ends the whole read.
          t.reset();
        }
        if (t) target.applyTable(*t);
      }
      if (full) status.SetStatus(Variant(Percent(++done, total)));
    }

    if (full) status.DispStatus("Loading Database Views...");
    for (const auto& query : queryDefs) {
      const std::string name = query->Name();
      // Only queries that the catalog listed as views are read.
      if (std::find(views.begin(), views.end(), name) != views.end() && (full || name == s.tableName)) {
        bool read = false;
        if (full) {
          status.DispStatus("Loading View " + name + "...");
          read = target.listTable(name, "VIEW");
        } else {
          read = target.hasTable(name);
        }
        std::optional<TableFacts> t;
        try {
          if (read) t = factsOf(name, "VIEW", *query->FieldsOf(), !target.readsColumns(full));
        } catch (const AutoError&) {
          t.reset();
        }
        if (t) target.applyTable(*t);
        // The SQL is applied whenever the target has the view, even when its facts failed or
        // listTable declined it.
        if (target.hasTable(name)) target.applyViewSql(name, query->SQL());
      }
      if (full) status.SetStatus(Variant(Percent(++done, total)));
    }
    return 0;
  } catch (const AutoError& e) {
    // DAO errors keep their own number and source in the message.
    engine().ProjErr = "\r\nError # " + std::to_string(e.number()) + "\r\nGenerated by " + e.source() +
                       "\r\nDescription  " + e.description() + "\r\n";
    return 1;
  } catch (const std::exception& e) {
    // Other failures are reported under the generic failure code and the product name.
    engine().ProjErr = "\r\nError # " + std::to_string(data::hr::Fail) + "\r\nGenerated by " + engine().ProductName +
                       "\r\nDescription  " + e.what() + "\r\n";
    return 1;
  }
}

}  // namespace vareru
