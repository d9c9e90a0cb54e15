#pragma once
// The resolver: binds every name of a parsed unit to what it means in its module: a slot of
// the procedure, a field or member of the class, a global slot of the module, an object of the
// host, a builtin function or constant. It declares the unit's globals, procedures and classes
// in the module (a procedure added again replaces the earlier one). Names it cannot bind yet
// are left for the interpreter to look up once, when first run.
#include "vbscript/lang/ast.h"

namespace vareru::vbs {

class Module;

void resolve(Unit& unit, Module& module);

}  // namespace vareru::vbs

namespace vareru::vbs {

// Binds the names of a procedure that is not declared in the module (an evaluated
// expression wrapped as a function); with a class, as code of that class (Me, its members).
void resolveDetached(Procedure& proc, Module& module, ClassDecl* cls = nullptr);

}  // namespace vareru::vbs
