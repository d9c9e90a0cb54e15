#pragma once
// The key of an Access view (a saved select query): a view over one table takes that table's
// key when it shows the key field; a view joining two tables takes the key of the side whose
// rows it repeats, found from the join's fields. Only updatable statements get a key.
#include <functional>
#include <string>

#include "schema/schema_target.h"

namespace vareru {

// `keyOf` gives the TblKey of a table of the database by exact name (empty when none);
// `viewHasField` whether the view has a field of exactly that name.
ViewKey findViewKey(const std::string& sql, const std::function<std::string(const std::string&)>& keyOf,
                    const std::function<bool(const std::string&)>& viewHasField);

// "[table].[field]" of a join side: both trimmed, the field's qualifier dropped, one pair of
// brackets removed from each.
std::string qualifiedJoinName(std::string_view table, std::string_view field);

}  // namespace vareru
