// Code made while the script runs: Eval, Execute, ExecuteGlobal and GetRef.
//
// Eval and Execute see the names of the place they are called from. Inside a procedure the
// text is compiled as a procedure of its own whose parameters are the caller's local
// variables, passed by reference, so reading and assigning them works on the caller's
// variables; inside a class it is compiled as code of that class, so Me and the class's
// members are reachable too. At module level (and for ExecuteGlobal) the text is added to the
// module like any other code.
#include "core/variant_convert.h"
#include "vbscript/lib/builtin_args.h"
#include "vbscript/lib/builtins.h"
#include "vbscript/lang/compile_error.h"
#include "vbscript/lang/interpreter.h"
#include "vbscript/lang/parser.h"
#include "vbscript/lang/resolver.h"
#include "vbscript/lang/module.h"
#include "vbscript/lang/run_state.h"
#include "vbscript/lang/script_object.h"

namespace vareru::vbs {

namespace {

constexpr std::string_view kEvalName = "vareru_Eval";
constexpr std::string_view kExecuteName = "vareru_Execute";

std::string codeArg(const Variant& arg) {
  Variant v = plain(arg);
  if (v.isNull()) throw AutoError(err::TypeMismatch);
  return toString(v);
}

// The caller's local variables that the compiled text may use: declared ones always,
// implicit ones only while no global of that name hides them.
struct VisibleLocals {
  std::string params;        // "[a], [b]"
  std::vector<Variant*> at;  // the caller's variables, in parameter order
};

VisibleLocals visibleLocals(const CallContext& c) {
  VisibleLocals v;
  if (!c.proc) return v;
  const Procedure& p = *c.proc;
  for (size_t i = 0; i < p.slotNames.size() && i < p.slotCount; ++i) {
    const Procedure::SlotName& n = p.slotNames[i];
    if (n.name.empty() || (n.implicit && c.module->find(n.name) >= 0)) continue;
    if (!v.params.empty()) v.params += ", ";
    v.params += "[" + n.name + "]";
    v.at.push_back(c.slots[i]);
  }
  return v;
}

// Errors inside the compiled text are reported at the statement that called Eval or
// Execute: the place inside a text that was never a line of the script would mislead.
Variant reportedHere(CallContext& c) {
  c.run.fault().placed = false;
  c.run.fault().where.reset();
  return Variant();
}

// Compiles `body` as a procedure seeing the caller's locals and runs it.
Variant runInCaller(CallContext& c, ProcKind kind, std::string_view name, const std::string& body) {
  VisibleLocals locals = visibleLocals(c);
  const char* word = kind == ProcKind::Function ? "Function" : "Sub";
  std::string code = std::string(word) + " " + std::string(name) + "(" + locals.params + ")\n" + body + "\nEnd " + word + "\n";
  std::unique_ptr<Unit> unit = parse(code);
  if (unit->procs.size() != 1 || !unit->top.empty() || !unit->classes.empty())
    throw AutoError(cerr::Syntax, "Syntax error", "VBScript compilation error");
  Procedure& proc = *unit->procs[0];
  const ClassDecl* cls = c.me ? &c.me->cls() : nullptr;
  proc.owner = cls;
  resolveDetached(*unit, proc, *c.module, cls, c.run.optionExplicit);
  UnitState state;
  state.prepare(*unit);
  Variant result;
  if (!callProcedure(*c.module, proc, c.me, locals.at, result, &state)) return reportedHere(c);
  return result;
}

// Compiles code at module level and runs its statements.
Variant runInModule(CallContext& c, std::unique_ptr<Unit> unit) {
  return addToModule(*c.module, std::move(unit), c.run.optionExplicit) ? Variant() : reportedHere(c);
}

Variant fnEval(CallContext& c, std::span<Variant> a) {
  std::string expr = codeArg(a[0]);
  return runInCaller(c, ProcKind::Function, kEvalName, std::string(kEvalName) + " = " + expr);
}

Variant fnExecute(CallContext& c, std::span<Variant> a) {
  std::string code = codeArg(a[0]);
  std::unique_ptr<Unit> unit = parse(code);
  // Procedures and classes cannot sit inside a procedure: text that declares them goes to
  // the module, where such declarations belong.
  if ((c.proc || c.me) && unit->procs.empty() && unit->classes.empty())
    return runInCaller(c, ProcKind::Sub, kExecuteName, code);
  return runInModule(c, std::move(unit));
}

Variant fnExecuteGlobal(CallContext& c, std::span<Variant> a) { return runInModule(c, parse(codeArg(a[0]))); }

// A reference to a procedure: calling its default member calls the procedure.
class ProcedureRef : public AutoObject {
 public:
  ProcedureRef(Ref<Module> module, const Procedure& proc) : module_(std::move(module)), proc_(&proc) {}
  std::string typeName() const override { return "Object"; }
  DispId memberId(std::string_view name) const override { return name.empty() ? kDispDefault : kDispUnknown; }
  Variant invoke(DispId id, uint8_t kind, std::span<Variant> args) override {
    if (id != kDispDefault || (kind & (kLet | kSet))) throw AutoError(err::NotSupported);
    if (!module_->alive()) throw AutoError(err::InvalidProcedureCall);
    std::vector<Variant*> ptrs;
    ptrs.reserve(args.size());
    for (Variant& v : args) ptrs.push_back(&v);
    Variant result;
    if (!callProcedure(*module_, *proc_, nullptr, ptrs, result)) {
      RunState& rs = module_->run();
      rs.fault().placed = false;
      rs.throwFault();
    }
    return result;
  }

 private:
  Ref<Module> module_;
  const Procedure* proc_;
};

Variant fnGetRef(CallContext& c, std::span<Variant> a) {
  std::string name = codeArg(a[0]);
  int g = c.module->find(name);
  if (g < 0) throw AutoError(err::InvalidProcedureCall);
  const SlotState& s = c.module->slot(static_cast<uint32_t>(g));
  if (s.kind != GlobalKind::Procedure || !s.proc) throw AutoError(err::InvalidProcedureCall);
  return Variant(Ref<AutoObject>(makeRef<ProcedureRef>(Ref<Module>(c.module), *s.proc)));
}

const BuiltinDef kTable[] = {
    {"Eval", fnEval, 1, 1},
    {"Execute", fnExecute, 1, 1},
    {"ExecuteGlobal", fnExecuteGlobal, 1, 1},
    {"GetRef", fnGetRef, 1, 1},
};

}  // namespace

std::span<const BuiltinDef> dynamicBuiltins() { return kTable; }

}  // namespace vareru::vbs
