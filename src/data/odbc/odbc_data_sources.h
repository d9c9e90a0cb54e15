#pragma once
// What unixODBC knows about the configured data sources and drivers, read through the driver
// manager's own profile functions: a data source's entries come from the user's odbc.ini and
// then the system's, exactly as a connection to it would find them.
#include <string>
#include <vector>

namespace vareru::data {

// The value of `key` in the definition of data source `dsn` ("Server", "Database",
// "ServerName", ...); empty when the data source or the key is not defined.
std::string odbcDataSourceValue(const std::string& dsn, const std::string& key);
// The names of the installed drivers (the sections of odbcinst.ini).
std::vector<std::string> odbcInstalledDrivers();

}  // namespace vareru::data
