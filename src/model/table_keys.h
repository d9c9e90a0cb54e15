#pragma once
// Keeping a table's key list (TblKey, comma-separated field names) and its fields' key marks
// (FldIsPrimaryKey) in step.
#include <string>
#include <string_view>

namespace vareru {

class DIZ;
class DIZTable;

// The name without one pair of surrounding double quotes (doubled quotes inside undone), then
// without one pair of square brackets.
std::string UnquoteName(std::string_view name);
// Marks each field of the table that TblKey names.
void MarkKeyFields(DIZTable& table);
// Sets every table's TblKey from its fields' key marks, sorted.
void RebuildTableKeys(DIZ& project);

}  // namespace vareru
