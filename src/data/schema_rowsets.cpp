/*
 * Builds ADO schema rowsets from a provider's catalog answers. openSchemaRowset picks a builder by
 * query number, and any other number raises NotSupported. Each builder turns the positional
 * restriction array into a CatalogFilter and asks the provider. It then keeps only the entries
 * that match each restriction exactly, whatever the provider did with the filter, and lays them
 * out in the standard column order in a MemoryRowSource. Columns the catalog entries do not
 * describe (GUIDs, property IDs, dates, character sets) are Null.
 */
#include "data/schema_rowsets.h"

#include "core/variant_convert.h"

namespace vareru::data {

namespace {

// A size of 0 picks a default: 128 for VarWChar, 4 for anything else, e.g. col("ORDINAL",
// ado::UnsignedInt) gets 4.
ColumnInfo col(const char* name, int32_t type, int32_t size = 0) {
  ColumnInfo c;
  c.name = name;
  c.type = type;
  c.definedSize = size ? size : (type == ado::VarWChar ? 128 : 4);
  return c;
}

// An absent value becomes Null; a present empty string stays an empty text.
Variant textOrNull(const std::optional<std::string>& s) { return s ? Variant(*s) : Variant::null(); }

// The restriction at position i as text, or nothing when it restricts nothing.
std::optional<std::string> restriction(const std::vector<Variant>& r, size_t i) {
  // Past the end of the array, or Empty, Null or Missing, means no restriction: Array(Empty,
  // Empty, "Orders") restricts only the table.
  if (i >= r.size() || r[i].isEmpty() || r[i].isNull() || r[i].isMissing()) return std::nullopt;
  return toString(r[i]);
}

bool matches(const std::optional<std::string>& want, const std::optional<std::string>& have) {
  // No wanted value matches everything; a wanted value is compared exactly and never matches an
  // entry whose catalog or schema is null.
  return !want || (have && *have == *want);
}

std::unique_ptr<RowSource> tablesRowset(ProviderConnection& p, const std::vector<Variant>& r) {
  CatalogFilter f{restriction(r, 0), restriction(r, 1), restriction(r, 2)};
  // The fourth restriction is TABLE_TYPE, compared exactly with the entry's type, e.g. "VIEW".
  auto type = restriction(r, 3);
  std::vector<ColumnInfo> cols{col("TABLE_CATALOG", ado::VarWChar), col("TABLE_SCHEMA", ado::VarWChar),
                               col("TABLE_NAME", ado::VarWChar),    col("TABLE_TYPE", ado::VarWChar),
                               col("TABLE_GUID", ado::GUID, 16),    col("DESCRIPTION", ado::VarWChar),
                               col("TABLE_PROPID", ado::UnsignedInt), col("DATE_CREATED", ado::Date, 8),
                               col("DATE_MODIFIED", ado::Date, 8)};
  std::vector<std::vector<Variant>> rows;
  for (auto& t : p.tables(f)) {
    if (!matches(f.catalog, t.catalog) || !matches(f.schema, t.schema) || (f.table && *f.table != t.name) ||
        (type && *type != t.type))
      continue;
    // An empty description is reported as Null.
    rows.push_back({textOrNull(t.catalog), textOrNull(t.schema), Variant(t.name), Variant(t.type), Variant::null(),
                    t.description.empty() ? Variant::null() : Variant(t.description), Variant::null(),
                    Variant::null(), Variant::null()});
  }
  return std::make_unique<MemoryRowSource>(std::move(cols), std::move(rows));
}

std::unique_ptr<RowSource> columnsRowset(ProviderConnection& p, const std::vector<Variant>& r) {
  CatalogFilter f{restriction(r, 0), restriction(r, 1), restriction(r, 2)};
  // The fourth restriction is COLUMN_NAME.
  auto column = restriction(r, 3);
  std::vector<ColumnInfo> cols{
      col("TABLE_CATALOG", ado::VarWChar),   col("TABLE_SCHEMA", ado::VarWChar),
      col("TABLE_NAME", ado::VarWChar),      col("COLUMN_NAME", ado::VarWChar),
      col("COLUMN_GUID", ado::GUID, 16),     col("COLUMN_PROPID", ado::UnsignedInt),
      col("ORDINAL_POSITION", ado::UnsignedInt), col("COLUMN_HASDEFAULT", ado::Boolean, 2),
      col("COLUMN_DEFAULT", ado::VarWChar),  col("COLUMN_FLAGS", ado::UnsignedInt),
      col("IS_NULLABLE", ado::Boolean, 2),   col("DATA_TYPE", ado::UnsignedSmallInt, 2),
      col("TYPE_GUID", ado::GUID, 16),       col("CHARACTER_MAXIMUM_LENGTH", ado::UnsignedInt),
      col("CHARACTER_OCTET_LENGTH", ado::UnsignedInt), col("NUMERIC_PRECISION", ado::UnsignedSmallInt, 2),
      col("NUMERIC_SCALE", ado::SmallInt, 2), col("DATETIME_PRECISION", ado::UnsignedInt),
      col("CHARACTER_SET_CATALOG", ado::VarWChar), col("CHARACTER_SET_SCHEMA", ado::VarWChar),
      col("CHARACTER_SET_NAME", ado::VarWChar), col("COLLATION_CATALOG", ado::VarWChar),
      col("COLLATION_SCHEMA", ado::VarWChar), col("COLLATION_NAME", ado::VarWChar),
      col("DOMAIN_CATALOG", ado::VarWChar),  col("DOMAIN_SCHEMA", ado::VarWChar),
      col("DOMAIN_NAME", ado::VarWChar),     col("DESCRIPTION", ado::VarWChar)};
  std::vector<std::vector<Variant>> rows;
  for (auto& c : p.columns(f)) {
    if (!matches(f.catalog, c.catalog) || !matches(f.schema, c.schema) || (f.table && *f.table != c.table) ||
        (column && *column != c.name))
      continue;
    int32_t flags = 0;
    if (adoTypeIsFixed(c.dataType)) flags |= ado::FldFixed;
    if (c.nullable) flags |= ado::FldIsNullable | ado::FldMayBeNull;
    if (adoTypeIsLong(c.dataType)) flags |= ado::FldLong;
    // Auto-increment columns are the only ones left without the updatable flag.
    if (!c.autoIncrement) flags |= ado::FldUpdatable;
    // A positive maxLength marks a column with a length; for the others both length columns are
    // Null.
    bool isText = c.maxLength > 0;
    // The octet length is twice the character length (255 gives 510), except above 0x3fffffff,
    // where doubling would overflow int32, so the length is reported unchanged.
    std::vector<Variant> row{textOrNull(c.catalog), textOrNull(c.schema), Variant(c.table), Variant(c.name),
                             Variant::null(), Variant::null(), Variant(c.ordinal), Variant(c.defaultValue.has_value()),
                             textOrNull(c.defaultValue), Variant(flags), Variant(c.nullable),
                             Variant(static_cast<int32_t>(c.dataType)), Variant::null(),
                             isText ? Variant(c.maxLength) : Variant::null(),
                             isText ? Variant(c.maxLength > 0x3fffffff ? c.maxLength : c.maxLength * 2) : Variant::null(),
                             c.precision ? Variant(c.precision) : Variant::null(),
                             c.precision ? Variant(static_cast<int16_t>(c.scale)) : Variant::null(), Variant::null()};
    // The 18 values above end at DATETIME_PRECISION; Nulls pad the row to 27 entries so
    // DESCRIPTION lands in the 28th column.
    row.resize(cols.size() - 1, Variant::null());
    row.push_back(c.description.empty() ? Variant::null() : Variant(c.description));
    rows.push_back(std::move(row));
  }
  return std::make_unique<MemoryRowSource>(std::move(cols), std::move(rows));
}

std::unique_ptr<RowSource> primaryKeysRowset(ProviderConnection& p, const std::vector<Variant>& r) {
  // This rowset takes only the catalog, schema and table restrictions.
  CatalogFilter f{restriction(r, 0), restriction(r, 1), restriction(r, 2)};
  std::vector<ColumnInfo> cols{col("TABLE_CATALOG", ado::VarWChar), col("TABLE_SCHEMA", ado::VarWChar),
                               col("TABLE_NAME", ado::VarWChar),    col("COLUMN_NAME", ado::VarWChar),
                               col("COLUMN_GUID", ado::GUID, 16),   col("COLUMN_PROPID", ado::UnsignedInt),
                               col("ORDINAL", ado::UnsignedInt),    col("PK_NAME", ado::VarWChar)};
  std::vector<std::vector<Variant>> rows;
  for (auto& k : p.primaryKeys(f)) {
    if (!matches(f.catalog, k.catalog) || !matches(f.schema, k.schema) || (f.table && *f.table != k.table)) continue;
    rows.push_back({textOrNull(k.catalog), textOrNull(k.schema), Variant(k.table), Variant(k.column), Variant::null(),
                    Variant::null(), Variant(k.ordinal), k.keyName.empty() ? Variant::null() : Variant(k.keyName)});
  }
  return std::make_unique<MemoryRowSource>(std::move(cols), std::move(rows));
}

std::unique_ptr<RowSource> indexesRowset(ProviderConnection& p, const std::vector<Variant>& r) {
  // Restrictions: TABLE_CATALOG, TABLE_SCHEMA, INDEX_NAME, TYPE, TABLE_NAME.
  CatalogFilter f{restriction(r, 0), restriction(r, 1), restriction(r, 4)};
  // The index-name restriction is checked here only, after the provider has answered.
  auto index = restriction(r, 2);
  std::vector<ColumnInfo> cols{
      col("TABLE_CATALOG", ado::VarWChar), col("TABLE_SCHEMA", ado::VarWChar), col("TABLE_NAME", ado::VarWChar),
      col("INDEX_CATALOG", ado::VarWChar), col("INDEX_SCHEMA", ado::VarWChar), col("INDEX_NAME", ado::VarWChar),
      col("PRIMARY_KEY", ado::Boolean, 2), col("UNIQUE", ado::Boolean, 2),     col("CLUSTERED", ado::Boolean, 2),
      col("TYPE", ado::UnsignedSmallInt, 2), col("FILL_FACTOR", ado::Integer), col("INITIAL_SIZE", ado::Integer),
      col("NULLS", ado::Integer),          col("SORT_BOOKMARKS", ado::Boolean, 2), col("AUTO_UPDATE", ado::Boolean, 2),
      col("NULL_COLLATION", ado::Integer), col("ORDINAL_POSITION", ado::UnsignedInt),
      col("COLUMN_NAME", ado::VarWChar),   col("COLUMN_GUID", ado::GUID, 16), col("COLUMN_PROPID", ado::UnsignedInt),
      col("COLLATION", ado::SmallInt, 2),  col("CARDINALITY", ado::Numeric, 19), col("PAGES", ado::Integer),
      col("FILTER_CONDITION", ado::VarWChar), col("INTEGRATED", ado::Boolean, 2),
      // Ours, after the standard columns: the text of a key part that is an expression, whose
      // COLUMN_NAME is null.
      col("EXPRESSION", ado::VarWChar)};
  std::vector<std::vector<Variant>> rows;
  for (auto& x : p.indexes(f)) {
    if (!matches(f.catalog, x.catalog) || !matches(f.schema, x.schema) || (f.table && *f.table != x.table) ||
        (index && *index != x.indexName))
      continue;
    // The index catalog and schema repeat the table's. PRIMARY_KEY is Null when the provider
    // cannot tell. COLUMN_NAME is Null only for a key part with an expression; an empty column
    // without one stays an empty text.
    std::vector<Variant> row{textOrNull(x.catalog), textOrNull(x.schema), Variant(x.table), textOrNull(x.catalog),
                             textOrNull(x.schema), Variant(x.indexName),
                             x.primaryKey ? Variant(*x.primaryKey) : Variant::null(), Variant(x.unique),
                             Variant(false), Variant(int32_t(1)), Variant::null(), Variant::null(), Variant::null(),
                             Variant(false), Variant(true), Variant::null(), Variant(x.ordinal),
                             x.column.empty() && !x.expression.empty() ? Variant::null() : Variant(x.column)};
    // The row is padded to all 26 columns, then COLLATION (20), FILTER_CONDITION (23) and
    // EXPRESSION (25) are set by position.
    row.resize(cols.size(), Variant::null());
    // COLLATION: 1 ascending, 2 descending.
    row[20] = Variant(static_cast<int16_t>(x.descending ? 2 : 1));
    if (!x.filter.empty()) row[23] = Variant(x.filter);
    if (!x.expression.empty()) row[25] = Variant(x.expression);
    rows.push_back(std::move(row));
  }
  return std::make_unique<MemoryRowSource>(std::move(cols), std::move(rows));
}

std::unique_ptr<RowSource> foreignKeysRowset(ProviderConnection& p, const std::vector<Variant>& r) {
  // Restrictions: PK_TABLE_CATALOG, PK_TABLE_SCHEMA, PK_TABLE_NAME, FK_TABLE_CATALOG,
  // FK_TABLE_SCHEMA, FK_TABLE_NAME.
  auto pkCatalog = restriction(r, 0), pkSchema = restriction(r, 1), pkTable = restriction(r, 2);
  // The provider is asked about the referencing side (restrictions 3 to 5). The referenced-side
  // restrictions (0 to 2) are applied only in the check below.
  CatalogFilter f{restriction(r, 3), restriction(r, 4), restriction(r, 5)};
  std::vector<ColumnInfo> cols{
      col("PK_TABLE_CATALOG", ado::VarWChar), col("PK_TABLE_SCHEMA", ado::VarWChar), col("PK_TABLE_NAME", ado::VarWChar),
      col("PK_COLUMN_NAME", ado::VarWChar),   col("PK_COLUMN_GUID", ado::GUID, 16), col("PK_COLUMN_PROPID", ado::UnsignedInt),
      col("FK_TABLE_CATALOG", ado::VarWChar), col("FK_TABLE_SCHEMA", ado::VarWChar), col("FK_TABLE_NAME", ado::VarWChar),
      col("FK_COLUMN_NAME", ado::VarWChar),   col("FK_COLUMN_GUID", ado::GUID, 16), col("FK_COLUMN_PROPID", ado::UnsignedInt),
      col("ORDINAL", ado::UnsignedInt),       col("UPDATE_RULE", ado::VarWChar),    col("DELETE_RULE", ado::VarWChar),
      col("PK_NAME", ado::VarWChar),          col("FK_NAME", ado::VarWChar),        col("DEFERRABILITY", ado::SmallInt, 2)};
  std::vector<std::vector<Variant>> rows;
  for (auto& k : p.foreignKeys(f)) {
    if (!matches(f.catalog, k.fkCatalog) || !matches(f.schema, k.fkSchema) || (f.table && *f.table != k.fkTable) ||
        !matches(pkCatalog, k.pkCatalog) || !matches(pkSchema, k.pkSchema) || (pkTable && *pkTable != k.pkTable))
      continue;
    // Empty constraint names are reported as Null.
    auto nameOrNull = [](const std::string& s) { return s.empty() ? Variant::null() : Variant(s); };
    rows.push_back({textOrNull(k.pkCatalog), textOrNull(k.pkSchema), Variant(k.pkTable), Variant(k.pkColumn),
                    Variant::null(), Variant::null(), textOrNull(k.fkCatalog), textOrNull(k.fkSchema),
                    Variant(k.fkTable), Variant(k.fkColumn), Variant::null(), Variant::null(), Variant(k.ordinal),
                    Variant(k.updateRule), Variant(k.deleteRule), nameOrNull(k.pkName), nameOrNull(k.fkName),
                    Variant::null()});
  }
  return std::make_unique<MemoryRowSource>(std::move(cols), std::move(rows));
}

}  // namespace

std::unique_ptr<RowSource> openSchemaRowset(ProviderConnection& provider, int32_t query,
                                            const std::vector<Variant>& restrictions) {
  // Any other query number raises NotSupported, with the number in the message and
  // ADODB.Connection as the source.
  switch (query) {
    case ado::SchemaTables: return tablesRowset(provider, restrictions);
    case ado::SchemaColumns: return columnsRowset(provider, restrictions);
    case ado::SchemaPrimaryKeys: return primaryKeysRowset(provider, restrictions);
    case ado::SchemaIndexes: return indexesRowset(provider, restrictions);
    case ado::SchemaForeignKeys: return foreignKeysRowset(provider, restrictions);
    default:
      throw ProviderError(hr::NotSupported,
                          "Object or provider is not capable of performing requested operation (schema rowset " +
                              std::to_string(query) + ").",
                          "ADODB.Connection");
  }
}

}  // namespace vareru::data
