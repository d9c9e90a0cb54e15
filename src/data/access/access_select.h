#pragma once
// SELECT statements over an Access file (see access_select.cpp for what is supported).
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "data/access/access_catalog.h"
#include "data/provider.h"

namespace vareru::data {

// Runs a statement, the values of `params` standing for its "?" markers in the order they are
// written; raises ProviderError for a syntax error, an unknown table, a marker without a value
// (or a value without a marker), or a construct the evaluator does not run (joins, grouping,
// unions).
std::unique_ptr<RowSource> runAccessSelect(AccessCatalog& catalog, const std::string& sql,
                                           std::span<const BoundValue> params);

// The result columns of a table, as a recordset on it describes them.
std::vector<ColumnInfo> accessColumnInfo(const mdb::Table& table);

}  // namespace vareru::data
