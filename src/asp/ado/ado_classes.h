#pragma once
// The ADO classes pages create by name: ADODB.Connection, ADODB.Recordset, ADODB.Command,
// ADODB.Stream (and ADODB.Parameter, ADODB.Error).
#include <vector>

#include "core/class_factory.h"

namespace vareru::asp {

std::vector<CreatableClass> adoClasses();

}  // namespace vareru::asp
