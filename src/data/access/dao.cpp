/*
 * Presents a read-only Access catalog as DAO automation objects. DBEngine::OpenDatabase opens an
 * AccessCatalog and builds a Database, which wraps each table object and saved query in a TableDef
 * or QueryDef that shares the catalog. Field and index collections are built from the catalog's
 * table definitions on first request and then cached. Provider errors from opening a file or
 * reading a definition are turned into DAO error numbers.
 */
#include "data/access/dao.h"

#include "data/data_types.h"
#include "data/item_lookup.h"
#include "data/provider.h"

namespace vareru::data::dao {

namespace {

constexpr const char* kSource = "DAO.Database";

// A provider failure as the DAO error a caller of OpenDatabase or TableDef.Fields expects.
[[noreturn]] void rethrowAsDao(const ProviderError& e) {
  // Checks the two message prefixes first, the ones mdb_file.cpp raises for a missing file and for
  // a file libmdb cannot open, then the NoSuchTable number raised for an unknown table. Anything
  // else becomes kCannotOpen, and the provider's description is kept as the message.
  const std::string& d = e.description();
  int32_t number = kCannotOpen;
  if (d.starts_with("Could not find file")) number = kFileNotFound;
  else if (d.starts_with("Unrecognized database format")) number = kUnrecognizedFormat;
  else if (e.number() == hr::NoSuchTable) number = kObjectNotFound;
  throw AutoError(number, d, kSource);
}

// True for "yes" or "true" in any case, or exactly "1". A missing key or any other text gives
// false, so an unset Required reads as false.
bool yes(const mdb::PropertyMap& p, const char* key) {
  auto it = p.find(key);
  return it != p.end() && (text::iequals(it->second, "yes") || it->second == "1" || text::iequals(it->second, "true"));
}

}  // namespace

void throwItemNotFound() { throw AutoError(kItemNotFound, "Item not found in this collection.", "DAO.Fields"); }

template <class T, const char* Name>
Ref<T> Collection<T, Name>::Item(const Variant& index) const {
  // When lookupItem finds nothing, this raises 3265 rather than returning an empty Ref.
  // throwItemNotFound never returns, so nothing follows it.
  if (auto i = lookupItem(items_, index)) return i;
  throwItemNotFound();
}

// Item is defined only in this file, so other files link against these four instantiations. A
// Collection of any other type or name would need its own line here.
template class Collection<Field, kFieldsName>;
template class Collection<Index, kIndexesName>;
template class Collection<TableDef, kTableDefsName>;
template class Collection<QueryDef, kQueryDefsName>;

// ---- Field ----

Field::Field(const mdb::Column& column, int32_t ordinal, std::string sourceTable, bool inTable)
    : column_(column), ordinal_(ordinal), sourceTable_(std::move(sourceTable)), inTable_(inTable) {}

int32_t Field::Type() const {
  switch (column_.type) {
    case mdb::kNumeric: return data::dao::Decimal;
    case mdb::kComplex: return 101;  // a multi-valued or attachment field
    default: return column_.type;
  }
}

// Text reports characters, not bytes: a Jet 4 text column of 100 bytes has length 50, so Size
// gives 50. Long-value types give 0, numeric 16 and boolean 1; the rest give their stored byte
// size.
int32_t Field::Size() const {
  switch (column_.type) {
    case mdb::kText: return column_.length;
    case mdb::kMemo: case mdb::kOle: case mdb::kComplex: return 0;
    case mdb::kNumeric: return 16;
    case mdb::kBool: return 1;
    default: return column_.size;
  }
}

// Counters get AutoIncrField and never UpdatableField. Other fields are updatable only when they
// belong to a table: QueryDef fields are built with inTable false.
int32_t Field::Attributes() const {
  int32_t a = column_.fixed ? data::dao::FixedField : data::dao::VariableField;
  if (column_.autoNumber) a |= data::dao::AutoIncrField;
  else if (inTable_) a |= data::dao::UpdatableField;
  return a;
}

std::string Field::DefaultValue() const {
  auto it = column_.properties.find("DefaultValue");
  return it == column_.properties.end() ? "" : it->second;
}

bool Field::AllowZeroLength() const { return yes(column_.properties, "AllowZeroLength"); }

bool Field::Required() const { return yes(column_.properties, "Required"); }

// Builds a fresh set on each call. The computed values go in first, so a stored property with the
// same name does not replace them. Asking for any absent name raises 3270.
Ref<data::Properties> Field::PropertiesOf() const {
  auto p = makeRef<data::Properties>();
  p->setNotFoundError(kPropertyNotFound, "Property not found.", "DAO.Field");
  p->put("Name", Variant(Name()));
  p->put("Type", Variant(Type()));
  p->put("Size", Variant(Size()));
  p->put("Attributes", Variant(Attributes()));
  p->put("OrdinalPosition", Variant(OrdinalPosition()));
  p->put("DefaultValue", Variant(DefaultValue()));
  p->put("AllowZeroLength", Variant(AllowZeroLength()));
  p->put("Required", Variant(Required()));
  p->put("SourceTable", Variant(SourceTable()));
  p->put("SourceField", Variant(SourceField()));
  // Properties the designer stored (Caption, Description, Format, ...) exist only when set.
  for (const auto& [k, v] : column_.properties)
    if (!p->find(k)) p->put(k, Variant(v));
  return p;
}

// ---- Index, TableDef, QueryDef ----

const mdb::Table& TableDef::definition() const {
  // A ProviderError from reading the definition leaves as a DAO error. rethrowAsDao never returns,
  // so no value follows the catch.
  try {
    return catalog_->table(object_.name);
  } catch (const ProviderError& e) {
    rethrowAsDao(e);
  }
}

int32_t TableDef::Attributes() const {
  // Keeps only the system bits of the catalog flags and maps 0x8 to DAO's hidden bit; every other
  // flag is dropped.
  int32_t a = object_.flags & data::dao::SystemObject;
  if (object_.flags & 0x8) a |= data::dao::HiddenObject;
  return a;
}

Ref<Fields> TableDef::FieldsOf() const {
  // Built on the first call and kept in the mutable member, so later calls return the same
  // collection without rereading. Ordinals count from 0 in column order.
  if (!fields_) {
    const mdb::Table& t = definition();
    std::vector<Ref<Field>> items;
    int32_t ordinal = 0;
    for (const auto& c : t.columns) items.push_back(makeRef<Field>(c, ordinal++, t.name, true));
    fields_ = makeRef<Fields>(std::move(items));
  }
  return fields_;
}

Ref<Indexes> TableDef::IndexesOf() const {
  if (!indexes_) {
    const mdb::Table& t = definition();
    std::vector<Ref<Index>> items;
    for (const auto& ix : t.indexes) {
      std::vector<Ref<Field>> fields;
      int32_t ordinal = 0;
      for (const auto& name : ix.columns) {
        mdb::Column c;
        // Finds the key column by name; if several columns share the name, the last one wins, and
        // a name that is not found leaves a default Column.
        for (const auto& col : t.columns)
          if (col.name == name) c = col;
        fields.push_back(makeRef<Field>(c, ordinal++, t.name, true));
      }
      items.push_back(makeRef<Index>(ix, makeRef<Fields>(std::move(fields))));
    }
    indexes_ = makeRef<Indexes>(std::move(items));
  }
  return indexes_;
}

// Name and Attributes go in first, then the table's stored properties under names not already
// present. Reading the definition may raise a DAO error.
Ref<data::Properties> TableDef::PropertiesOf() const {
  auto p = makeRef<data::Properties>();
  p->setNotFoundError(kPropertyNotFound, "Property not found.", "DAO.TableDef");
  p->put("Name", Variant(Name()));
  p->put("Attributes", Variant(Attributes()));
  for (const auto& [k, v] : definition().properties)
    if (!p->find(k)) p->put(k, Variant(v));
  return p;
}

int32_t QueryDef::Type() const {
  switch (query_.type) {
    case SavedQuery::Crosstab: return 16;
    case SavedQuery::Delete: return 32;
    case SavedQuery::Update: return 48;
    case SavedQuery::Append: return 64;
    case SavedQuery::MakeTable: return 80;
    case SavedQuery::DataDefinition: return 96;
    case SavedQuery::PassThrough: return 112;
    case SavedQuery::Union: return 128;
    default: return 0;
  }
}

// Cached like TableDef::FieldsOf. These fields carry no source table and are not marked updatable.
Ref<Fields> QueryDef::FieldsOf() const {
  if (!fields_) {
    std::vector<Ref<Field>> items;
    int32_t ordinal = 0;
    for (const auto& c : catalog_->queryColumns(query_.name)) items.push_back(makeRef<Field>(c, ordinal++, "", false));
    fields_ = makeRef<Fields>(std::move(items));
  }
  return fields_;
}

// ---- Database, DBEngine ----

Database::Database(std::shared_ptr<AccessCatalog> catalog) : catalog_(std::move(catalog)) {
  // Both collections are built once, here. Each TableDef and QueryDef holds the shared catalog, so
  // the catalog outlives the Database while any of them is alive.
  std::vector<Ref<TableDef>> tables;
  for (const auto& o : catalog_->tableObjects()) tables.push_back(makeRef<TableDef>(catalog_, o));
  tableDefs_ = makeRef<TableDefs>(std::move(tables));
  std::vector<Ref<QueryDef>> queries;
  for (const auto& q : catalog_->queries()) queries.push_back(makeRef<QueryDef>(catalog_, q));
  queryDefs_ = makeRef<QueryDefs>(std::move(queries));
}

Ref<Database> DBEngine::OpenDatabase(const std::string& name, const Variant&, const Variant&, const Variant&) {
  // The file is only read. A database password in the connect text is accepted as given:
  // the reader does not decrypt page data and so needs none.
  try {
    return makeRef<Database>(AccessCatalog::open(name));
  } catch (const ProviderError& e) {
    rethrowAsDao(e);
  }
}

// Each members() table is built on its first call and reused after that. The entry marked
// asDefault is the class's default member.
const MemberTable& Field::members() {
  static const MemberTable t("Field", {
      prop("Name", &Field::Name).asDefault(),
      prop("Type", &Field::Type),
      prop("Size", &Field::Size),
      prop("Attributes", &Field::Attributes),
      prop("DefaultValue", &Field::DefaultValue),
      prop("AllowZeroLength", &Field::AllowZeroLength),
      prop("Required", &Field::Required),
      prop("OrdinalPosition", &Field::OrdinalPosition),
      prop("SourceTable", &Field::SourceTable),
      prop("SourceField", &Field::SourceField),
      prop("Properties", &Field::PropertiesOf),
  });
  return t;
}

const MemberTable& Index::members() {
  static const MemberTable t("Index", {
      prop("Name", &Index::Name).asDefault(),
      prop("Unique", &Index::Unique),
      prop("Primary", &Index::Primary),
      prop("Required", &Index::Required),
      prop("IgnoreNulls", &Index::IgnoreNulls),
      prop("Foreign", &Index::Foreign),
      prop("Fields", &Index::FieldsOf),
  });
  return t;
}

const MemberTable& TableDef::members() {
  static const MemberTable t("TableDef", {
      prop("Name", &TableDef::Name).asDefault(),
      prop("Attributes", &TableDef::Attributes),
      prop("Fields", &TableDef::FieldsOf),
      prop("Indexes", &TableDef::IndexesOf),
      prop("Properties", &TableDef::PropertiesOf),
  });
  return t;
}

const MemberTable& QueryDef::members() {
  static const MemberTable t("QueryDef", {
      prop("Name", &QueryDef::Name).asDefault(),
      prop("SQL", &QueryDef::SQL),
      prop("Type", &QueryDef::Type),
      prop("Fields", &QueryDef::FieldsOf),
  });
  return t;
}

const MemberTable& Database::members() {
  static const MemberTable t("Database", {
      prop("Name", &Database::Name).asDefault(),
      prop("Version", &Database::Version),
      prop("Connect", &Database::Connect),
      prop("Updatable", &Database::Updatable),
      prop("TableDefs", &Database::TableDefsOf),
      prop("QueryDefs", &Database::QueryDefsOf),
      method("Close", &Database::Close),
  });
  return t;
}

const MemberTable& DBEngine::members() {
  static const MemberTable t("DBEngine", {
      prop("Version", &DBEngine::Version),
      method("OpenDatabase", &DBEngine::OpenDatabase, {Variant::missing(), Variant::missing(), Variant::missing()}),
  });
  return t;
}

}  // namespace vareru::data::dao
