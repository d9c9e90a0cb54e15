#pragma once
// Schema rowsets: the catalog answers of a provider laid out as the rows and named columns
// that ADO's OpenSchema gives (TABLE_NAME, TABLE_TYPE, COLUMN_NAME, IS_NULLABLE, INDEX_NAME,
// UNIQUE, PRIMARY_KEY, ...).
#include <memory>
#include <vector>

#include "data/provider.h"

namespace vareru::data {

// Rows of schema rowset `query` (20 tables, 4 columns, 28 primary keys, 12 indexes, 27 foreign
// keys) with the given restrictions (in the rowset's restriction order; Empty or Null restricts
// nothing).
// Raises for a rowset the interface does not offer.
std::unique_ptr<RowSource> openSchemaRowset(ProviderConnection& provider, int32_t query,
                                            const std::vector<Variant>& restrictions);

}  // namespace vareru::data
