#pragma once
// The ADO classes pages create by name: ADODB.Connection, ADODB.Recordset, ADODB.Command,
// ADODB.Stream, ADODB.Parameter; and Scriptlet.TypeLib, which pages use for random GUIDs.
#include <vector>

#include "core/class_factory.h"

namespace vareru::asp {

std::vector<CreatableClass> adoClasses();

}  // namespace vareru::asp
