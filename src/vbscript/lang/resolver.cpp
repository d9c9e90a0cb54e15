/*
 * Binds the names of a parsed unit in a pass over its declarations and then its code. run first
 * registers the unit's globals, procedures and classes in the GlobalScope, then builds each
 * class's member table. It then walks every class procedure, every module procedure and finally
 * the top-level block. Each procedure gets a Scope with its parameter and Dim slots and its local
 * constants. lookup tries that scope, the class, the module's globals, host objects, builtins and
 * builtin constants in that order; constants are folded into literal or text nodes, and names
 * still unknown become Dynamic with a numbered site for run-time lookup.
 */
#include "vbscript/lang/resolver.h"

#include "vbscript/lib/builtins.h"
#include "vbscript/lang/compile_error.h"
#include "vbscript/lang/program.h"

namespace vareru::vbs {

namespace {

// Lookup context of the code being bound. proc is null for module-level code and cls is null
// outside a class. locals maps a name to its frame slot, ignoring case, and consts holds the
// procedure's Const values, which lookup checks before locals.
struct Scope {
  Procedure* proc = nullptr;
  const ClassDecl* cls = nullptr;
  std::unordered_map<std::string, uint32_t, text::IHash, text::IEqual> locals;
  std::unordered_map<std::string, Variant, text::IHash, text::IEqual> consts;
};

// Calls f for each block directly inside a statement.
template <class F>
void forEachBlock(const Stmt& s, F&& f) {
  // Only nested bodies are visited, not conditions or other expressions. For If, elseBody is
  // passed after the arms without a check of its own.
  switch (s.kind) {
    case StmtKind::If:
      for (uint32_t i = 0; i < s.ifs.count; ++i) f(s.ifs.arms[i].body);
      f(s.ifs.elseBody);
      break;
    case StmtKind::Select:
      for (uint32_t i = 0; i < s.select.count; ++i) f(s.select.arms[i].body);
      break;
    case StmtKind::For: f(s.forLoop.body); break;
    case StmtKind::ForEach: f(s.forEach.body); break;
    case StmtKind::Do: f(s.doLoop.body); break;
    case StmtKind::While: f(s.whileLoop.body); break;
    case StmtKind::With: f(s.with.body); break;
    default: break;
  }
}

class Resolver {
 public:
  // explicit_ is set when the caller asks for it or the unit declared Option Explicit. It decides
  // whether lookup turns unknown names into globals or implicit locals.
  Resolver(Unit& u, GlobalScope& g, bool explicitNames)
      : unit_(u), g_(g), explicit_(explicitNames || u.optionExplicit) {}

  // Binds one procedure without declaring anything in the module; globals, classes and top-level
  // code are not touched.
  void detached(Procedure& p, const ClassDecl* cls) { procedure(p, cls); }

  void run() {
    // Globals are declared before any body is walked, so code can refer to a variable, procedure
    // or class that appears later in the source.
    declareGlobals();
    for (auto& c : unit_.classes) buildClass(*c);
    // Every class member table is complete before class bodies are bound, because lookup consults
    // findMember on the class.
    for (auto& c : unit_.classes)
      for (auto& p : c->procs) procedure(*p, c.get());
    for (auto& p : unit_.procs) procedure(*p, nullptr);
    // The top-level block uses an empty Scope: with proc null, lookup skips locals and may add
    // unknown names as globals.
    Scope top;
    block(unit_.top, top);
  }

 private:
  // Converts the source offset to a line and column through the unit's source text, then throws,
  // which ends the whole resolve.
  [[noreturn]] void failAt(int32_t number, SourcePos pos) const {
    SourceText::Place p = unit_.source->place(pos);
    throw CompileError(number, p.line, p.column);
  }

  // ---- declarations

  void declareGlobals() {
    for (GlobalDecl& g : unit_.globals) {
      int i = g_.findGlobal(g.name);
      // A Const reuses an existing slot of any kind and defines its value there. A variable may
      // reuse only a slot that is already a Variable, so a repeated Dim x passes but Dim of a
      // Const, procedure or class name fails.
      if (g.isConst) {
        uint32_t slot = i >= 0 ? static_cast<uint32_t>(i) : g_.addGlobal(g.name, GlobalKind::Const);
        g_.defineConst(slot, g.constValue);
        continue;
      }
      if (i >= 0 && g_.globalKind(static_cast<uint32_t>(i)) != GlobalKind::Variable) failAt(cerr::NameRedefined, g.pos);
      if (i < 0) g_.addGlobal(g.name, GlobalKind::Variable);
    }
    // Procedures and classes reuse any slot of the same name without a kind check and pass it to
    // defineProcedure or defineClass.
    for (auto& p : unit_.procs) {
      int i = g_.findGlobal(p->name);
      uint32_t slot = i >= 0 ? static_cast<uint32_t>(i) : g_.addGlobal(p->name, GlobalKind::Procedure);
      g_.defineProcedure(slot, *p);
    }
    for (auto& c : unit_.classes) {
      int i = g_.findGlobal(c->name);
      uint32_t slot = i >= 0 ? static_cast<uint32_t>(i) : g_.addGlobal(c->name, GlobalKind::Class);
      g_.defineClass(slot, *c);
    }
  }

  void buildClass(ClassDecl& c) {
    // Returns the existing member of that name or appends and indexes a new one, so Property Get,
    // Let and Set of one name share one ClassMember.
    auto add = [&](const std::string& name, bool isPublic) -> ClassMember& {
      int m = c.findMember(name);
      if (m >= 0) return c.members[static_cast<size_t>(m)];
      c.memberIndex.emplace(name, static_cast<uint32_t>(c.members.size()));
      ClassMember cm;
      cm.name = name;
      cm.isPublic = isPublic;
      c.members.push_back(std::move(cm));
      return c.members.back();
    };
    for (size_t i = 0; i < c.fields.size(); ++i) {
      // Fields are added before procedures, so this catches only two fields of one name; a
      // procedure clashing with a field is caught through m.field below.
      if (c.findMember(c.fields[i].name) >= 0) failAt(cerr::NameRedefined, c.pos);
      add(c.fields[i].name, c.fields[i].isPublic).field = static_cast<int>(i);
    }
    for (auto& owned : c.procs) {
      Procedure* p = owned.get();
      // Class_Initialize and Class_Terminate must be parameterless Subs. They are recorded as the
      // class hooks and are still added as ordinary members.
      if (text::iequals(p->name, "Class_Initialize") || text::iequals(p->name, "Class_Terminate")) {
        if (p->kind != ProcKind::Sub) failAt(cerr::ExpectedSub, p->pos);
        if (!p->params.empty()) failAt(cerr::InitTerminateArgs, p->pos);
        (text::iequals(p->name, "Class_Initialize") ? c.initialize : c.terminate) = p;
      }
      ClassMember& m = add(p->name, p->isPublic);
      if (m.field >= 0) failAt(cerr::NameRedefined, p->pos);
      const Procedure** place = nullptr;
      switch (p->kind) {
        case ProcKind::Sub: case ProcKind::Function: place = &m.method; break;
        case ProcKind::PropertyGet: place = &m.get; break;
        case ProcKind::PropertyLet: place = &m.let; break;
        case ProcKind::PropertySet: place = &m.set; break;
      }
      bool isProperty = p->kind != ProcKind::Sub && p->kind != ProcKind::Function;
      // Rejects a second procedure in the same place (two Property Get X), a property beside a Sub
      // or Function of that name, and a Sub or Function beside any accessor. Example: Property Get
      // X with Property Let X passes, while Property Get X with Function X fails.
      if (*place || (isProperty && m.method) || (!isProperty && (m.get || m.let || m.set)))
        failAt(cerr::NameRedefined, p->pos);
      *place = p;
      // A member becomes public as soon as any one of its accessors is public, even if an earlier
      // accessor was private.
      if (p->isPublic) m.isPublic = true;
      if (p->isDefault) {
        // Default may be repeated on accessors of one member, such as the Get and Let of a
        // property, but not on two different members.
        if (c.defaultMember >= 0 && c.defaultMember != c.findMember(p->name)) failAt(cerr::MultipleDefaults, p->pos);
        c.defaultMember = c.findMember(p->name);
      }
    }
  }

  // ---- procedures

  void procedure(Procedure& p, const ClassDecl* cls) {
    Scope sc;
    sc.proc = &p;
    sc.cls = cls;
    // Parameters take slots 0..n-1 in order and duplicate parameter names fail. declareLocals runs
    // before block, so every Dim in the body has a slot before any name is bound.
    uint32_t n = 0;
    for (const Param& prm : p.params) {
      if (!sc.locals.emplace(prm.name, n).second) failAt(cerr::NameRedefined, p.pos);
      p.slotNames.push_back({prm.name, false});
      ++n;
    }
    p.slotCount = n;
    for (const Procedure::LocalConst& c : p.constants) sc.consts[c.name] = c.value;
    declareLocals(p.body, sc);
    block(p.body, sc);
  }

  uint32_t newLocal(Scope& sc, const std::string& name) {
    // Appends a frame slot and returns its number. A slot with an empty name is kept out of
    // sc.locals, so it is reachable only by number, as implicit locals are.
    uint32_t slot = sc.proc->slotCount++;
    if (!name.empty()) sc.locals.emplace(name, slot);
    sc.proc->slotNames.push_back({name, false});
    return slot;
  }

  // Dim anywhere in a procedure declares for the whole procedure.
  void declareLocals(const Block& b, Scope& sc) {
    // Recurses through nested blocks, so a Dim inside a loop or If gets a slot for the whole
    // procedure. A Dim of a name already local, either a parameter or an earlier Dim, fails.
    for (Stmt* s : b) {
      if (s->kind == StmtKind::Dim) {
        for (DimItem& item : s->items()) {
          if (sc.locals.count(*item.id)) failAt(cerr::NameRedefined, item.pos);
          uint32_t slot = newLocal(sc, *item.id);
          item.bind = BindKind::Local;
          item.index = slot;
          if (item.isArray) {
            LocalArray la;
            la.slot = slot;
            // Each bound is read as a literal's long value and recorded with the slot in the
            // procedure's arrays.
            for (const Expr* e : item.bounds) la.upper.push_back(e->literal->longValue());
            sc.proc->arrays.push_back(std::move(la));
          }
        }
      }
      forEachBlock(*s, [&](const Block& inner) { declareLocals(inner, sc); });
    }
  }

  // ---- names

  Binding lookup(const std::string& name, Scope& sc, bool called, Variant* constValue) {
    Binding b;
    if (sc.proc) {
      auto c = sc.consts.find(name);
      if (c != sc.consts.end()) {
        *constValue = ownCopy(c->second);
        b.kind = BindKind::Const;
        return b;
      }
      auto l = sc.locals.find(name);
      if (l != sc.locals.end()) {
        b.kind = BindKind::Local;
        b.index = l->second;
        return b;
      }
      // In a procedure with a result, its bare name used as a value means the return value. When
      // it is called with arguments (called true), it falls through and binds as the procedure
      // itself.
      if (!called && sc.proc->hasResult() && text::iequals(name, sc.proc->name)) {
        b.kind = BindKind::RetVal;
        return b;
      }
    }
    if (sc.cls) {
      int m = sc.cls->findMember(name);
      if (m >= 0) {
        const ClassMember& cm = sc.cls->members[static_cast<size_t>(m)];
        if (cm.field >= 0) {
          b.kind = BindKind::Field;
          b.index = static_cast<uint32_t>(cm.field);
        } else {
          b.kind = BindKind::ClassMember;
          b.index = static_cast<uint32_t>(m);
        }
        return b;
      }
    }
    int g = g_.findGlobal(name);
    if (g >= 0) {
      if (g_.globalKind(static_cast<uint32_t>(g)) == GlobalKind::Const) {
        *constValue = g_.constValue(static_cast<uint32_t>(g));
        b.kind = BindKind::Const;
        return b;
      }
      b.kind = BindKind::Global;
      b.index = static_cast<uint32_t>(g);
      return b;
    }
    int o = g_.findObject(name);
    if (o >= 0) {
      b.kind = BindKind::NamedObject;
      b.index = static_cast<uint32_t>(o);
      return b;
    }
    int f = findBuiltin(name);
    if (f >= 0) {
      b.kind = BindKind::Builtin;
      b.index = static_cast<uint32_t>(f);
      return b;
    }
    if (const Variant* v = findConstant(name)) {
      *constValue = ownCopy(*v);
      b.kind = BindKind::Const;
      return b;
    }
    // Unknown now. At module level without Option Explicit the name becomes a global.
    if (!sc.proc && !explicit_) {
      b.kind = BindKind::Global;
      b.index = g_.addGlobal(name, GlobalKind::Variable);
      return b;
    }
    b.kind = BindKind::Dynamic;
    // implicit_ keeps one implicit slot per name for the procedure last seen. Moving to another
    // procedure clears it, so one name gets a separate slot in each procedure. The slot number
    // travels in b.extra.
    if (sc.proc && !explicit_) {
      // An implicit local in case no global of that name exists when the code runs.
      auto l = implicit_.find(name);
      if (l == implicit_.end() || implicitProc_ != sc.proc) {
        if (implicitProc_ != sc.proc) implicit_.clear();
        implicitProc_ = sc.proc;
        l = implicit_.emplace(name, newLocal(sc, std::string())).first;
        sc.proc->slotNames[l->second] = {name, true};
      }
      b.extra = static_cast<int32_t>(l->second);
    }
    return b;
  }

  void bindName(Expr& e, Scope& sc, bool called) {
    Variant v;
    // A constant replaces the node in place: a string becomes Text with an index from constText,
    // and any other value becomes a Literal added to the unit. Other bindings are written into the
    // name, and each Dynamic binding takes a fresh site number.
    Binding b = lookup(*e.name.id, sc, called, &v);
    if (b.kind == BindKind::Const) {
      // A constant becomes its value.
      if (v.isString()) {
        e.kind = ExprKind::Text;
        e.text = constText(v.stringValue());
      } else {
        e.kind = ExprKind::Literal;
        e.literal = unit_.value(std::move(v));
      }
      return;
    }
    e.bind = b.kind;
    e.name.index = b.index;
    e.name.extra = b.extra;
    if (b.kind == BindKind::Dynamic) e.name.site = unit_.siteCount++;
  }

  uint32_t constText(const std::string& t) {
    // Matches strings exactly, with case, so repeated uses of one string constant share a single
    // text index of the unit.
    auto it = constTexts_.find(t);
    if (it != constTexts_.end()) return it->second;
    uint32_t i = unit_.addText(t);
    constTexts_.emplace(t, i);
    return i;
  }

  void expr(Expr& e, Scope& sc) {
    switch (e.kind) {
      case ExprKind::Name: bindName(e, sc, false); return;
      case ExprKind::Call:
        // A callee name with arguments is bound with called true, so inside a function f, f(1) is
        // a recursive call rather than the return value.
        if (e.call.callee->kind == ExprKind::Name) bindName(*e.call.callee, sc, e.call.count > 0);
        else expr(*e.call.callee, sc);
        for (Expr* a : e.args()) expr(*a, sc);
        return;
      case ExprKind::Me:
        if (!sc.cls) failAt(cerr::InvalidMe, e.pos);
        return;
      case ExprKind::Member:
        // Only the object expression is bound; the member name is left for run time and gets a
        // site of its own.
        if (e.member.object) expr(*e.member.object, sc);
        e.member.site = unit_.siteCount++;
        return;
      case ExprKind::New: e.newObject.site = unit_.siteCount++; return;
      // Unary and Paren nodes keep their operand in binary.left.
      case ExprKind::Unary: case ExprKind::Paren: expr(*e.binary.left, sc); return;
      case ExprKind::Binary:
        expr(*e.binary.left, sc);
        expr(*e.binary.right, sc);
        return;
      case ExprKind::Chain:
        expr(*e.chain.first, sc);
        for (uint32_t i = 0; i < e.chain.count; ++i) expr(*e.chain.links[i].operand, sc);
        return;
      default: return;
    }
  }

  // ReDim may declare: a name that is not yet anything becomes a variable of the scope.
  void redimTarget(DimItem& item, Scope& sc) {
    Variant v;
    Binding b = lookup(*item.id, sc, false, &v);
    // Bindings that cannot hold an array are replaced by a variable: a new local inside a
    // procedure, else the existing or a new global. Example: under explicit names, ReDim a(5) at
    // module level with a undeclared gives Dynamic, then a new global slot.
    if (b.kind == BindKind::Dynamic || b.kind == BindKind::Const || b.kind == BindKind::Builtin ||
        b.kind == BindKind::NamedObject || b.kind == BindKind::ClassMember || b.kind == BindKind::ObjectMember) {
      if (sc.proc) {
        b.kind = BindKind::Local;
        b.index = newLocal(sc, *item.id);
      } else {
        int g = g_.findGlobal(*item.id);
        b.kind = BindKind::Global;
        b.index = g >= 0 ? static_cast<uint32_t>(g) : g_.addGlobal(*item.id, GlobalKind::Variable);
      }
    }
    // A global Const, Procedure or Class cannot be redimensioned. For example, a module Const
    // bound first as Const is turned into its Global slot, and then it fails here.
    if (b.kind == BindKind::Global && g_.globalKind(b.index) != GlobalKind::Variable) failAt(cerr::NameRedefined, item.pos);
    item.bind = b.kind;
    item.index = b.index;
  }

  void block(const Block& b, Scope& sc) {
    for (Stmt* s : b) stmt(*s, sc);
  }

  void stmt(Stmt& s, Scope& sc) {
    switch (s.kind) {
      case StmtKind::Assign: case StmtKind::Set:
        expr(*s.assign.target, sc);
        expr(*s.assign.value, sc);
        break;
      case StmtKind::Call:
        // A Call statement always binds its target as called, so Call F inside function F means
        // the procedure, not the return value.
        if (s.call.target->kind == ExprKind::Name) bindName(*s.call.target, sc, true);
        else expr(*s.call.target, sc);
        break;
      case StmtKind::If:
        // If and Select bind only conditions and case values here; their bodies are walked by the
        // forEachBlock call at the end.
        for (uint32_t i = 0; i < s.ifs.count; ++i) expr(*s.ifs.arms[i].condition, sc);
        break;
      case StmtKind::Select:
        expr(*s.select.subject, sc);
        for (uint32_t i = 0; i < s.select.count; ++i)
          for (Expr* v : s.select.arms[i].values) expr(*v, sc);
        break;
      case StmtKind::For:
        bindName(*s.forLoop.var, sc, false);
        expr(*s.forLoop.from, sc);
        expr(*s.forLoop.to, sc);
        if (s.forLoop.step) expr(*s.forLoop.step, sc);
        break;
      case StmtKind::ForEach:
        bindName(*s.forEach.var, sc, false);
        expr(*s.forEach.collection, sc);
        break;
      case StmtKind::Do:
        if (s.doLoop.condition) expr(*s.doLoop.condition, sc);
        break;
      case StmtKind::While: expr(*s.whileLoop.condition, sc); break;
      case StmtKind::With: expr(*s.with.object, sc); break;
      case StmtKind::Dim:
        // Procedure Dims were already bound by declareLocals. A module-level item points at its
        // global if it is declared, otherwise it stays Unresolved with index 0.
        if (!sc.proc)
          for (DimItem& item : s.items()) {
            // Module-level arrays: made when the statement runs.
            int g = g_.findGlobal(*item.id);
            item.bind = g >= 0 ? BindKind::Global : BindKind::Unresolved;
            item.index = g >= 0 ? static_cast<uint32_t>(g) : 0;
          }
        break;
      case StmtKind::ReDim:
        for (DimItem& item : s.items()) {
          // Bounds are bound before redimTarget may create a new slot for the target.
          for (Expr* e : item.bounds) expr(*e, sc);
          redimTarget(item, sc);
        }
        break;
      case StmtKind::Erase:
        for (DimItem& item : s.items()) {
          Variant v;
          // Erase keeps whatever lookup returns, Dynamic or Const included, and never creates a
          // variable.
          Binding b = lookup(*item.id, sc, false, &v);
          item.bind = b.kind;
          item.index = b.index;
        }
        break;
      case StmtKind::Randomize:
        if (s.seed) expr(*s.seed, sc);
        break;
      default: break;
    }
    // Nested bodies are walked after the statement's own expressions, in the same scope.
    forEachBlock(s, [&](const Block& inner) { block(inner, sc); });
  }

  Unit& unit_;
  GlobalScope& g_;
  bool explicit_;
  // Implicit local slots by name, valid only for implicitProc_.
  std::unordered_map<std::string, uint32_t, text::IHash, text::IEqual> implicit_;
  const Procedure* implicitProc_ = nullptr;
  std::unordered_map<std::string, uint32_t> constTexts_;
};

}  // namespace

// Each call uses a fresh Resolver, so the implicit-local and constant-text caches never carry over
// between calls.
void resolve(Unit& unit, GlobalScope& scope, bool explicitNames) { Resolver(unit, scope, explicitNames).run(); }

void resolveDetached(Unit& unit, Procedure& proc, GlobalScope& scope, const ClassDecl* cls, bool explicitNames) {
  Resolver(unit, scope, explicitNames).detached(proc, cls);
}

}  // namespace vareru::vbs
