#pragma once
// Saved queries of an Access file. Access keeps a query not as text but as rows of the
// MSysQueries table (its tables, columns, joins, criteria, ...); the SQL text is rebuilt from
// those rows the way Access shows it in its SQL view.
#include <string>
#include <vector>

#include "data/access/mdb_file.h"

namespace vareru::data {

struct SavedQuery {
  enum Type { Select = 1, MakeTable = 2, Append = 3, Update = 4, Delete = 5, Crosstab = 6, DataDefinition = 7,
              PassThrough = 8, Union = 9 };
  struct Parameter {
    std::string name;
    int daoType = 0;
  };
  std::string name;
  int32_t id = 0;
  int type = Select;
  std::vector<Parameter> parameters;
  std::string sql;
  bool hidden = false;

  // A view in the ADOX sense: a query that returns rows and asks for no parameters (queries
  // named "~..." belong to forms and reports).
  bool isView() const { return (type == Select || type == Union) && parameters.empty() && !name.starts_with("~"); }
};

// Every saved query of the file, in catalog order. Queries whose rows cannot be read are
// left out; a file without MSysQueries has none.
std::vector<SavedQuery> readSavedQueries(mdb::File& file);

// One row of MSysQueries, as the rebuilder uses it (exposed for tests).
struct QueryRow {
  int attribute = 0;
  std::string name1, name2, expression;
  int flag = 0;
  bool hasFlag = false;
};

// The SQL text of a query from its rows.
std::string rebuildQuerySql(const std::vector<QueryRow>& rows, int& type, std::vector<SavedQuery::Parameter>& params);

}  // namespace vareru::data
