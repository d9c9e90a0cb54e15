#pragma once
// The condition language of control files. A control's or session's condition decides whether
// a page is generated or a session compiled in:
//
//   condition := term { "," term }          all terms must hold (an empty condition holds)
//   term      := [ "custom:" ] object "/" key "/" operator "/" value { "|" value }
//                                           one listed value must make the term hold
//
//   ctrl/ctrltype/eq/table                  a property of the current control
//   proj/OutputNameLCase/eq/True            a setting of the project, its database (db), the
//   table/TblRecPerPage/eq/%TblRecPerRow    current table or the current field ("%" names
//   field/FldHtmlTag/in/SELECT|RADIO        another setting of the same object)
//   custom:HasBlobs/Boolean/eq/True         the value of a system function of the script host
//
// Operators: eq ne gt ge lt le, in and ni (containment, letter case ignored); any other holds.
// Terms that are malformed or name unknown objects or keys are ignored, and any failure while
// evaluating (a setting that does not exist, no current field, a value that does not convert)
// makes the whole condition hold: a condition never stops a run.
#include <string>
#include <string_view>

#include "core/variant.h"

namespace vareru {

class AGProperties;
class GenerationContext;

// Whether cond holds for the project, its database, the current control of the control list
// and the current table and field of the context.
bool EvaluateCondition(GenerationContext& context, std::string_view cond);

// The value of a system function of the run's script host, as text; empty without a host and
// when the function fails (the host reports that in ProjErr).
std::string CallSystemFunction(std::string_view name);

// A listed value of a setting term, ready to compare with a setting of type typeName (the
// setting's DataType): a value beginning with "%" stands for the value of the setting it names
// in bag; the value is then converted to the type. Raises when the named setting does not
// exist or the value does not convert.
Variant ResolveConditionValue(const AGProperties& bag, std::string_view value, std::string_view typeName);

}  // namespace vareru
