#pragma once
// A column the database now spells in other letter case (amount -> Amount) is the same column:
// the field collection cannot hold both spellings, and a quoted identifier (PostgreSQL) must
// use the database's own, so synchronisation renames the field and keeps its settings.
#include <functional>
#include <string>

namespace vareru {

class DIZ;
class DIZFields;
class DIZField;
class DIZTable;

// The field of `fields` whose name differs from `name` only in letter case, provided the
// source being matched has no column of that field's own spelling (`sourceHas`); else null.
DIZField* FieldInOtherCase(DIZFields& fields, const std::string& name,
                           const std::function<bool(const std::string&)>& sourceHas);

// Renames the field `from` of `table` to `to` and makes the project's settings that name it
// follow: the table's key, its user id and detail fields, its file fields, lookups and master
// links of other tables that point at it, and the security table's fields.
void RespellField(DIZ& project, DIZTable& table, const std::string& from, const std::string& to);

}  // namespace vareru
