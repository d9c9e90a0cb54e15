#include "schema/schema_outline.h"

#include <map>

#include "core/text.h"
#include "core/variant_convert.h"
#include "data/access/dao.h"
#include "data/dbms_kind.h"
#include "data/recordset.h"

namespace vareru::data {

namespace {

std::string text(const Ref<Recordset>& rs, const char* column) {
  Variant v = rs->FieldsOf()->Item(Variant(column))->Value();
  return v.isNull() ? std::string() : toString(v);
}

bool flag(const Ref<Recordset>& rs, const char* column) {
  Variant v = rs->FieldsOf()->Item(Variant(column))->Value();
  return !v.isNull() && toBool(v);
}

Variant restrictTable(const OutlineTable& t, size_t tablePosition) {
  std::vector<Variant> r(tablePosition + 1);
  if (!t.schema.empty()) r[1] = Variant(t.schema);
  r[tablePosition] = Variant(t.name);
  return Variant(SafeArray::fromValues(std::move(r)));
}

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

void readTable(Connection& c, const std::string& dbms, OutlineTable& t) {
  std::string from = (t.schema.empty() ? "" : quoteIdentifier(dbms, t.schema) + ".") + quoteIdentifier(dbms, t.name);
  auto rs = makeRef<Recordset>();
  rs->Open(Variant("SELECT * FROM " + from + " WHERE 0=1"), Variant(Ref<Connection>(&c)), -1, -1, -1);
  auto fields = rs->FieldsOf();
  for (int32_t i = 0; i < fields->Count(); ++i) {
    auto f = fields->Item(Variant(i));
    OutlineColumn col;
    col.name = f->Name();
    col.type = f->Type();
    col.size = f->DefinedSize();
    col.nullable = (f->Attributes() & ado::FldIsNullable) != 0;
    col.autoIncrement = toBool(f->PropertiesOf()->Item(Variant("ISAUTOINCREMENT"))->Value());
    t.columns.push_back(std::move(col));
  }
  rs->Close();
  if (t.type != "TABLE") return;
  // The catalog's nullability is the one the readers use; drivers do not all report it on
  // result columns.
  std::map<std::string, bool> nullable;
  for (auto r = c.OpenSchema(ado::SchemaColumns, restrictTable(t, 2), Variant::missing()); !r->EOF_(); r->MoveNext())
    nullable[text(r, "COLUMN_NAME")] = flag(r, "IS_NULLABLE");
  for (auto& col : t.columns)
    if (auto it = nullable.find(col.name); it != nullable.end()) col.nullable = it->second;
  for (auto r = c.OpenSchema(ado::SchemaPrimaryKeys, restrictTable(t, 2), Variant::missing()); !r->EOF_(); r->MoveNext())
    t.primaryKey.push_back(text(r, "COLUMN_NAME"));
  for (auto r = c.OpenSchema(ado::SchemaIndexes, restrictTable(t, 4), Variant::missing()); !r->EOF_(); r->MoveNext()) {
    std::string name = text(r, "INDEX_NAME");
    if (name.empty()) continue;
    if (t.indexes.empty() || t.indexes.back().name != name) {
      t.indexes.push_back({name, flag(r, "UNIQUE"), flag(r, "PRIMARY_KEY"), {}});
    }
    t.indexes.back().columns.push_back(text(r, "COLUMN_NAME"));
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
      bool view = std::find(views.begin(), views.end(), q->Name()) != views.end();
      out.queries.push_back({q->Name(), queryKind(q->Type()), view, q->SQL()});
    }
  }
  return out;
}

}  // namespace vareru::data
