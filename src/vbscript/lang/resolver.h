#pragma once
// The resolver: binds every name of a parsed unit to what it means in its module: a slot of
// the procedure, a field or member of the class, a global slot of the module, an object of the
// host, a builtin function or constant (constants become literals). It declares the unit's
// globals, procedures and classes in the module (a procedure added again replaces the earlier
// one) and numbers the sites whose run-time findings each module instance keeps. Names it
// cannot bind yet are left for the interpreter to look up once, when first run.
#include "vbscript/lang/ast.h"

namespace vareru::vbs {

class GlobalScope;

// Binds `unit` in `scope`. With `explicitNames` undeclared names are not made variables, as
// under Option Explicit, even when the unit does not say so.
void resolve(Unit& unit, GlobalScope& scope, bool explicitNames = false);

// Binds a procedure of `unit` that is not declared in the module (an evaluated expression
// wrapped as a function); with a class, as code of that class (Me, its members).
void resolveDetached(Unit& unit, Procedure& proc, GlobalScope& scope, const ClassDecl* cls, bool explicitNames);

}  // namespace vareru::vbs
