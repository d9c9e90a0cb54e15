#pragma once
// Field types by what templates do with them: the class of an ADO data type number decides
// the search operators a field offers and how templates format and quote its values.
#include <cstdint>
#include <string>

namespace vareru {

enum FieldClass : int16_t {
  kFieldNumeric = 1,  // big, integer, small and tiny integers, single, double, numeric, currency
  kFieldDate = 2,     // date, database date, time and time stamp
  kFieldText = 3,     // char, varchar, long text and their wide forms
  kFieldBoolean = 4,
  kFieldGuid = 5,
  kFieldOther = 6,
};

// The class (1..6) of an ADO data type number.
int16_t FieldTypeClass(int32_t adoType);

// The search operators offered for a field type, one per line (CR LF between), after the
// line "USER SELECT".
std::string SearchOperators(int32_t adoType);

}  // namespace vareru
