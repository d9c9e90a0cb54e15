#pragma once
// Reports (table entries of type "REPORT" that copy the fields of a loaded table) and charts
// (entries of a table's chart collection).
#include <string>

namespace vareru {

class DIZ;

bool LoadReport(DIZ& project, const std::string& tableName, const std::string& fromTableName);
bool LoadChart(DIZ& project, const std::string& chartName, const std::string& tableName);
bool CopyChart(DIZ& project, const std::string& oldChartName, const std::string& newChartName,
               const std::string& tableName);

}  // namespace vareru
