#include "data/odbc/odbc_data_sources.h"

#include <odbcinst.h>

#include <cstring>

namespace vareru::data {

std::string odbcDataSourceValue(const std::string& dsn, const std::string& key) {
  if (dsn.empty() || key.empty()) return "";
  char buf[4096] = {0};
  // Both the user's and the system's files are searched (ODBC_BOTH_DSN, the default mode).
  int n = SQLGetPrivateProfileString(dsn.c_str(), key.c_str(), "", buf, sizeof buf, "odbc.ini");
  if (n <= 0) return "";
  return std::string(buf, strnlen(buf, sizeof buf));
}

std::vector<std::string> odbcInstalledDrivers() {
  std::vector<char> buf(16384, '\0');
  WORD written = 0;
  std::vector<std::string> out;
  if (!SQLGetInstalledDrivers(buf.data(), static_cast<WORD>(buf.size() - 1), &written)) return out;
  // The names follow one another, each ended by a NUL, the list by a second NUL.
  for (size_t i = 0; i < buf.size() && buf[i] != '\0';) {
    std::string name(buf.data() + i);
    i += name.size() + 1;
    out.push_back(std::move(name));
  }
  return out;
}

}  // namespace vareru::data
