/*
 * Reads a database's schema into a SchemaOutline over an open connection. The tables rowset
 * supplies the tables and views, and readTable then fills each one from an empty SELECT (its
 * result columns) and from the columns, primary-key, index and foreign-key schema rowsets, each
 * restricted to that table. Where the catalog lists a column, its facts replace what the result
 * column said. A table whose reading raises AutoError keeps the message, and the remaining tables
 * are still read. For Access files, the saved queries come from DAO, and each is marked as a view
 * when the connection lists its name among its views.
 */
#include "schema/schema_outline.h"

#include <map>

#include "core/text.h"
#include "core/variant_convert.h"
#include "data/access/dao.h"
#include "data/dbms_kind.h"
#include "data/recordset.h"

namespace vareru::data {

namespace {

// A Null column reads as an empty string, so callers compare names and rules without testing for
// Null.
std::string text(const Ref<Recordset>& rs, const char* column) {
  Variant v = rs->FieldsOf()->Item(Variant(column))->Value();
  return v.isNull() ? std::string() : toString(v);
}

// Null counts as false: an unknown IS_NULLABLE or UNIQUE claims nothing.
bool flag(const Ref<Recordset>& rs, const char* column) {
  Variant v = rs->FieldsOf()->Item(Variant(column))->Value();
  return !v.isNull() && toBool(v);
}

// Builds a restriction array with the table name at `tablePosition` and the schema at position 1
// when there is one. All other positions stay unset. The columns and primary-key rowsets take the
// name at 2, and the indexes rowset takes it at 4.
Variant restrictTable(const OutlineTable& t, size_t tablePosition) {
  std::vector<Variant> r(tablePosition + 1);
  if (!t.schema.empty()) r[1] = Variant(t.schema);
  r[tablePosition] = Variant(t.name);
  return Variant(SafeArray::fromValues(std::move(r)));
}

// Maps the DAO QueryDef type number to the kind shown in OutlineQuery; any number not listed
// becomes "other".
std::string queryKind(int32_t daoType) {
  switch (daoType) {
    case 0: return "select";
    case 16: return "crosstab";
    case 32: return "delete";
    case 48: return "update";
    case 64: return "append";
    case 80: return "make-table";
    case 96: return "data-definition";
    case 112: return "pass-through";
    case 128: return "union";
    default: return "other";
  }
}

// A column of a rowset that may hold Null, as text; nothing for Null.
std::optional<std::string> optionalText(const Ref<Recordset>& rs, const char* column) {
  Variant v = rs->FieldsOf()->Item(Variant(column))->Value();
  if (v.isNull() || v.isEmpty()) return std::nullopt;
  return toString(v);
}

// Null and Empty both read as 0, so a missing precision or ordinal counts as unknown.
int32_t number(const Ref<Recordset>& rs, const char* column) {
  Variant v = rs->FieldsOf()->Item(Variant(column))->Value();
  return v.isNull() || v.isEmpty() ? 0 : toLong(v);
}

bool exactNumeric(int32_t adoType) {
  return adoType == ado::Numeric || adoType == ado::Decimal || adoType == ado::VarNumeric;
}

void readTable(Connection& c, const std::string& dbms, OutlineTable& t) {
  // The schema qualifies the name only when the table has one, and both parts are quoted in the
  // way the DBMS named by `dbms` expects.
  std::string from = (t.schema.empty() ? "" : quoteIdentifier(dbms, t.schema) + ".") + quoteIdentifier(dbms, t.name);
  auto rs = makeRef<Recordset>();
  // The always-false condition returns no rows, so only the result columns' metadata is fetched.
  rs->Open(Variant("SELECT * FROM " + from + " WHERE 0=1"), Variant(Ref<Connection>(&c)), -1, -1, -1);
  auto fields = rs->FieldsOf();
  for (int32_t i = 0; i < fields->Count(); ++i) {
    auto f = fields->Item(Variant(i));
    OutlineColumn col;
    col.name = f->Name();
    col.type = f->Type();
    col.size = f->DefinedSize();
    col.nullable = (f->Attributes() & ado::FldIsNullable) != 0;
    // A view computes its rows: its columns generate no values of their own, whatever the
    // columns they show do in their tables.
    col.autoIncrement = t.type == "TABLE" && toBool(f->PropertiesOf()->Item(Variant("ISAUTOINCREMENT"))->Value());
    t.columns.push_back(std::move(col));
  }
  rs->Close();
  // The catalog's nullability, default, precision and scale are the ones the database keeps;
  // drivers do not all report them on result columns.
  struct CatalogColumn {
    bool nullable = true;
    std::optional<std::string> defaultValue;
    int32_t precision = 0, scale = 0;
  };
  std::map<std::string, CatalogColumn> catalog;
  for (auto r = c.OpenSchema(ado::SchemaColumns, restrictTable(t, 2), Variant::missing()); !r->EOF_(); r->MoveNext()) {
    CatalogColumn k;
    k.nullable = flag(r, "IS_NULLABLE");
    if (flag(r, "COLUMN_HASDEFAULT")) k.defaultValue = optionalText(r, "COLUMN_DEFAULT");
    k.precision = number(r, "NUMERIC_PRECISION");
    k.scale = number(r, "NUMERIC_SCALE");
    catalog[text(r, "COLUMN_NAME")] = std::move(k);
  }
  // A column the catalog does not list keeps the result column's facts if it belongs to a table. A
  // view's column becomes nullable instead.
  for (auto& col : t.columns) {
    auto it = catalog.find(col.name);
    if (it == catalog.end()) {
      if (t.type != "TABLE") col.nullable = true;  // nothing known of it: nothing claimed
      continue;
    }
    col.nullable = it->second.nullable;
    col.defaultValue = it->second.defaultValue;
    // Precision and scale are taken only for the exact numeric types, and only when the catalog
    // gives a precision above 0. Otherwise both stay 0.
    if (exactNumeric(col.type) && it->second.precision > 0) {
      col.precision = it->second.precision;
      col.scale = it->second.scale;
    }
  }
  // Views stop here: keys and indexes are read for tables only.
  if (t.type != "TABLE") return;
  for (auto r = c.OpenSchema(ado::SchemaPrimaryKeys, restrictTable(t, 2), Variant::missing()); !r->EOF_(); r->MoveNext())
    t.primaryKey.push_back(text(r, "COLUMN_NAME"));
  // One row per key part. A new OutlineIndex begins when INDEX_NAME differs from the previous
  // row's, so the parts of one index must arrive consecutively. Rows with no index name are
  // skipped.
  for (auto r = c.OpenSchema(ado::SchemaIndexes, restrictTable(t, 4), Variant::missing()); !r->EOF_(); r->MoveNext()) {
    std::string name = text(r, "INDEX_NAME");
    if (name.empty()) continue;
    if (t.indexes.empty() || t.indexes.back().name != name) {
      OutlineIndex x;
      x.name = name;
      x.unique = flag(r, "UNIQUE");
      x.primaryKey = flag(r, "PRIMARY_KEY");
      x.where = text(r, "FILTER_CONDITION");
      t.indexes.push_back(std::move(x));
    }
    OutlineKeyPart part;
    part.column = text(r, "COLUMN_NAME");
    part.expression = text(r, "EXPRESSION");
    // A COLLATION of 2 marks the part as descending; anything else, including Null, counts as
    // ascending.
    part.descending = number(r, "COLLATION") == 2;
    t.indexes.back().keys.push_back(std::move(part));
  }
  // Foreign keys: rows of one key are consecutive and numbered from 1.
  std::vector<Variant> byTable(6);
  if (!t.schema.empty()) byTable[4] = Variant(t.schema);
  byTable[5] = Variant(t.name);
  // Positions 4 and 5 of the foreign-keys restriction are the referencing table's schema and name,
  // so only keys declared on `t` are listed.
  for (auto r = c.OpenSchema(ado::SchemaForeignKeys, Variant(SafeArray::fromValues(std::move(byTable))), Variant::missing());
       !r->EOF_(); r->MoveNext()) {
    std::string name = text(r, "FK_NAME"), table = text(r, "PK_TABLE_NAME");
    // A new key starts on an ORDINAL of 1 or less, or when the name or referenced table changes.
    // This separates unnamed keys: rows named "" to one table with ordinals 1, 2, 1 form two keys
    // of two and one columns.
    if (t.foreignKeys.empty() || number(r, "ORDINAL") <= 1 || t.foreignKeys.back().name != name ||
        t.foreignKeys.back().referencedTable != table) {
      OutlineForeignKey k;
      k.name = name;
      k.referencedSchema = text(r, "PK_TABLE_SCHEMA");
      k.referencedTable = table;
      k.onUpdate = text(r, "UPDATE_RULE");
      k.onDelete = text(r, "DELETE_RULE");
      t.foreignKeys.push_back(std::move(k));
    }
    t.foreignKeys.back().columns.push_back(text(r, "FK_COLUMN_NAME"));
    t.foreignKeys.back().referencedColumns.push_back(text(r, "PK_COLUMN_NAME"));
  }
}

}  // namespace

SchemaOutline readSchemaOutline(Connection& c, const std::string& accessPath) {
  SchemaOutline out;
  auto prop = [&](const char* name) { return toString(c.PropertiesOf()->Item(Variant(name))->Value()); };
  out.dbmsName = prop("DBMS Name");
  out.dbmsVersion = prop("DBMS Version");
  out.providerName = prop("Provider Name");
  out.providerVersion = prop("Provider Version");
  // Only TABLE and VIEW rows are kept; other table types in the rowset are skipped. Errors raised
  // while listing reach the caller.
  for (auto r = c.OpenSchema(ado::SchemaTables, Variant::missing(), Variant::missing()); !r->EOF_(); r->MoveNext()) {
    std::string type = text(r, "TABLE_TYPE");
    if (type != "TABLE" && type != "VIEW") continue;
    OutlineTable t;
    t.schema = text(r, "TABLE_SCHEMA");
    t.name = text(r, "TABLE_NAME");
    t.type = type;
    out.tables.push_back(std::move(t));
  }
  for (auto& t : out.tables) {
    // Each table is read on its own, so one unreadable table does not stop the rest.
    try {
      readTable(c, out.dbmsName, t);
    } catch (const AutoError& e) {
      t.error = e.description();
    }
  }
  if (!accessPath.empty()) {
    auto views = c.viewNames();
    auto db = makeRef<dao::DBEngine>()->OpenDatabase(accessPath, Variant::missing(), Variant::missing(), Variant::missing());
    for (auto& q : db->QueryDefsOf()->items()) {
      // A saved query is a view when its name appears in the connection's list of views.
      bool view = std::find(views.begin(), views.end(), q->Name()) != views.end();
      out.queries.push_back({q->Name(), queryKind(q->Type()), view, q->SQL()});
    }
  }
  return out;
}

}  // namespace vareru::data
