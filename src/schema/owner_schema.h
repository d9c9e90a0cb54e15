#pragma once
// The owner schema of an Oracle data source: only the tables of one schema are loaded. The
// user's own schema is taken when the database has tables in it; otherwise the user picks one
// of the schemas that own tables (the owner schema dialog).
#include <string>

namespace vareru::data {
class Recordset;
}

namespace vareru {

// Walks the tables rowset (and returns to its first row). Gives the schema to use: `current`
// when set and owning tables, else the user name in upper case when it owns tables, else the
// user's choice from the dialog; empty when the dialog was closed without one. An empty
// rowset changes nothing and gives `current`.
std::string ChooseSchema(data::Recordset& tables, const std::string& current, const std::string& uid);

}  // namespace vareru
