/*
 * Picks the Oracle owner schema. It walks the rows of a tables rowset whose TABLE_TYPE is TABLE
 * and compares their upper-cased TABLE_SCHEMA with the target. If no row matches, it falls back to
 * a dialog listing the distinct non-empty schemas in the order they were found.
 */
#include "schema/owner_schema.h"

#include <algorithm>
#include <vector>

#include "core/engine_state.h"
#include "core/text.h"
#include "data/recordset.h"
#include "support/dialogs.h"

namespace vareru {

namespace {

std::string textOf(data::Recordset& rs, const char* column) {
  Variant v = rs.FieldsOf()->Item(Variant(column))->Value();
  // Null and empty values both read as an empty string.
  return v.isNull() || v.isEmpty() ? std::string() : toString(v);
}

}  // namespace

std::string ChooseSchema(data::Recordset& tables, const std::string& current, const std::string& uid) {
  // Example: with current empty and uid scott, the target is SCOTT.
  const std::string target = current.empty() ? text::upper(uid) : current;
  if (tables.EOF_() && tables.BOF()) return current;
  bool matched = false;
  std::vector<std::string> schemas;  // in order of first appearance
  for (; !tables.EOF_(); tables.MoveNext()) {
    if (textOf(tables, "TABLE_TYPE") != "TABLE") continue;
    std::string schema = text::upper(textOf(tables, "TABLE_SCHEMA"));
    matched = matched || schema == target;
    if (!schema.empty() && std::find(schemas.begin(), schemas.end(), schema) == schemas.end())
      schemas.push_back(schema);
  }
  // The rowset is rewound so the caller can read the tables again from the first row. When the
  // dialog opens, the rewind has already happened.
  tables.MoveFirst();
  if (matched) return target;
  std::optional<std::string> chosen = currentDialogs()->chooseOne(
      "Please choose a schema for the Oracle ODBC Connection so that only a subset of tables will be loaded.",
      engine().ProductName, schemas);
  return chosen.value_or("");
}

}  // namespace vareru
