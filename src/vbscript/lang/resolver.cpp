#include "vbscript/lang/resolver.h"

#include "vbscript/lib/builtins.h"
#include "vbscript/lang/compile_error.h"
#include "vbscript/lang/runtime.h"

namespace vareru::vbs {

namespace {

struct Scope {
  Procedure* proc = nullptr;
  ClassDecl* cls = nullptr;
  std::unordered_map<std::string, uint32_t, text::IHash, text::IEqual> locals;
  std::unordered_map<std::string, Variant, text::IHash, text::IEqual> consts;
};

class Resolver {
 public:
  Resolver(Unit& u, Module& m) : unit_(u), mod_(m), rt_(m.runtime()) {}

  void detached(Procedure& p, ClassDecl* cls) { procedure(p, cls); }

  void run() {
    declareGlobals();
    for (Ref<ClassDecl>& c : unit_.classes) buildClass(*c);
    for (Ref<ClassDecl>& c : unit_.classes)
      for (Ref<Procedure>& p : c->procs) procedure(*p, c.get());
    for (Ref<Procedure>& p : unit_.procs) procedure(*p, nullptr);
    Scope top;
    block(unit_.top, top);
  }

 private:
  // ---- declarations

  void declareGlobals() {
    for (GlobalDecl& g : unit_.globals) {
      int i = mod_.find(g.name);
      if (g.isConst) {
        uint32_t slot = i >= 0 ? static_cast<uint32_t>(i) : mod_.add(g.name, GlobalKind::Const);
        GlobalSlot& s = mod_.slot(slot);
        s.kind = GlobalKind::Const;
        s.value = g.constValue;
        continue;
      }
      if (i >= 0 && mod_.slot(static_cast<uint32_t>(i)).kind != GlobalKind::Variable)
        throw CompileError(cerr::NameRedefined, g.line, g.column);
      if (i < 0) {
        uint32_t slot = mod_.add(g.name, GlobalKind::Variable);
        arrayInit(slot, g);
      } else if (mod_.slot(static_cast<uint32_t>(i)).kind == GlobalKind::Variable && g.isArray &&
                 !mod_.slot(static_cast<uint32_t>(i)).value.isArray()) {
        arrayInit(static_cast<uint32_t>(i), g);
      }
    }
    for (Ref<Procedure>& p : unit_.procs) {
      int i = mod_.find(p->name);
      uint32_t slot = i >= 0 ? static_cast<uint32_t>(i) : mod_.add(p->name, GlobalKind::Procedure);
      GlobalSlot& s = mod_.slot(slot);
      s.kind = GlobalKind::Procedure;
      s.value = Variant();
      s.proc = p;
      mod_.noteProcedure(p->name);
    }
    for (Ref<ClassDecl>& c : unit_.classes) {
      int i = mod_.find(c->name);
      uint32_t slot = i >= 0 ? static_cast<uint32_t>(i) : mod_.add(c->name, GlobalKind::Class);
      GlobalSlot& s = mod_.slot(slot);
      s.kind = GlobalKind::Class;
      s.cls = c;
      c->module = Ref<Module>(&mod_);
    }
  }

  // Arrays declared with sizes at module level exist before the unit's statements run.
  void arrayInit(uint32_t slot, const GlobalDecl& g) {
    if (!g.isArray) return;
    std::vector<SafeArray::Bound> bounds;
    for (int32_t u : g.upper) {
      if (u < 0) throw CompileError(cerr::ExpectedInteger, g.line, g.column);
      bounds.push_back({0, u + 1});
    }
    auto a = makeRef<SafeArray>(std::move(bounds));
    if (!g.upper.empty()) a->setFixed(true);
    mod_.slot(slot).value = Variant(a);
  }

  void buildClass(ClassDecl& c) {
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
      if (c.findMember(c.fields[i].name) >= 0) throw CompileError(cerr::NameRedefined, c.line, 1);
      add(c.fields[i].name, c.fields[i].isPublic).field = static_cast<int>(i);
    }
    for (Ref<Procedure>& p : c.procs) {
      if (text::iequals(p->name, "Class_Initialize") || text::iequals(p->name, "Class_Terminate")) {
        if (p->kind != ProcKind::Sub) throw CompileError(cerr::ExpectedSub, p->line, p->column);
        if (!p->params.empty()) throw CompileError(cerr::InitTerminateArgs, p->line, p->column);
        (text::iequals(p->name, "Class_Initialize") ? c.initialize : c.terminate) = p;
      }
      ClassMember& m = add(p->name, p->isPublic);
      if (m.field >= 0) throw CompileError(cerr::NameRedefined, p->line, p->column);
      Ref<Procedure>* place = nullptr;
      switch (p->kind) {
        case ProcKind::Sub: case ProcKind::Function: place = &m.method; break;
        case ProcKind::PropertyGet: place = &m.get; break;
        case ProcKind::PropertyLet: place = &m.let; break;
        case ProcKind::PropertySet: place = &m.set; break;
      }
      bool isProperty = p->kind != ProcKind::Sub && p->kind != ProcKind::Function;
      if (*place || (isProperty && m.method) || (!isProperty && (m.get || m.let || m.set)))
        throw CompileError(cerr::NameRedefined, p->line, p->column);
      *place = p;
      if (p->isPublic) m.isPublic = true;
      if (p->isDefault) {
        if (c.defaultMember >= 0 && c.defaultMember != c.findMember(p->name))
          throw CompileError(cerr::MultipleDefaults, p->line, p->column);
        c.defaultMember = c.findMember(p->name);
      }
    }
  }

  // ---- procedures

  void procedure(Procedure& p, ClassDecl* cls) {
    Scope sc;
    sc.proc = &p;
    sc.cls = cls;
    uint32_t n = 0;
    for (const Param& prm : p.params) {
      if (!sc.locals.emplace(prm.name, n).second) throw CompileError(cerr::NameRedefined, p.line, p.column);
      p.slotNames.push_back({prm.name, false});
      ++n;
    }
    p.slotCount = n;
    declareLocals(p.body, sc);
    block(p.body, sc);
  }

  uint32_t newLocal(Scope& sc, const std::string& name) {
    uint32_t slot = sc.proc->slotCount++;
    if (!name.empty()) sc.locals.emplace(name, slot);
    sc.proc->slotNames.push_back({name, false});
    return slot;
  }

  // Dim and Const anywhere in a procedure declare for the whole procedure.
  void declareLocals(const Block& b, Scope& sc) {
    for (const StmtPtr& s : b) {
      if (s->kind == StmtKind::Dim) {
        for (const DimItem& item : s->items) {
          if (item.bind.kind == BindKind::Const) {
            sc.consts[item.name] = item.bounds[0]->value;
            continue;
          }
          if (sc.locals.count(item.name)) throw CompileError(cerr::NameRedefined, item.line, item.column);
          uint32_t slot = newLocal(sc, item.name);
          if (item.isArray) {
            LocalArray la;
            la.slot = slot;
            for (const ExprPtr& e : item.bounds) la.upper.push_back(e->value.longValue());
            sc.proc->arrays.push_back(std::move(la));
          }
        }
      }
      for (const Block& inner : s->blocks) declareLocals(inner, sc);
    }
  }

  // ---- names

  Binding lookup(const std::string& name, Scope& sc, bool called, Variant* constValue) {
    Binding b;
    if (sc.proc) {
      auto c = sc.consts.find(name);
      if (c != sc.consts.end()) {
        *constValue = c->second;
        b.kind = BindKind::Const;
        return b;
      }
      auto l = sc.locals.find(name);
      if (l != sc.locals.end()) {
        b.kind = BindKind::Local;
        b.index = l->second;
        return b;
      }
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
    int g = mod_.find(name);
    if (g >= 0) {
      const GlobalSlot& s = mod_.slot(static_cast<uint32_t>(g));
      if (s.kind == GlobalKind::Const) {
        *constValue = s.value;
        b.kind = BindKind::Const;
        return b;
      }
      b.kind = BindKind::Global;
      b.index = static_cast<uint32_t>(g);
      return b;
    }
    int o = rt_.findObject(name);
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
      *constValue = *v;
      b.kind = BindKind::Const;
      return b;
    }
    // Unknown now. At module level without Option Explicit the name becomes a global.
    if (!sc.proc && !unit_.optionExplicit) {
      b.kind = BindKind::Global;
      b.index = mod_.add(name, GlobalKind::Variable);
      return b;
    }
    b.kind = BindKind::Dynamic;
    if (sc.proc && !unit_.optionExplicit) {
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
    e.bind = lookup(e.name, sc, called, &v);
    if (e.bind.kind == BindKind::Const) e.value = std::move(v);
  }

  void expr(Expr& e, Scope& sc) {
    switch (e.kind) {
      case ExprKind::Name: bindName(e, sc, false); return;
      case ExprKind::Call:
        if (e.a->kind == ExprKind::Name) bindName(*e.a, sc, !e.args.empty());
        else expr(*e.a, sc);
        for (ExprPtr& a : e.args) expr(*a, sc);
        return;
      case ExprKind::Me:
        if (!sc.cls) throw CompileError(cerr::InvalidMe, e.line, e.column);
        return;
      default:
        if (e.a) expr(*e.a, sc);
        if (e.b) expr(*e.b, sc);
        for (ExprPtr& a : e.args) expr(*a, sc);
        return;
    }
  }

  // ReDim may declare: a name that is not yet anything becomes a variable of the scope.
  void redimTarget(DimItem& item, Scope& sc) {
    Variant v;
    Binding b = lookup(item.name, sc, false, &v);
    if (b.kind == BindKind::Dynamic || b.kind == BindKind::Const || b.kind == BindKind::Builtin ||
        b.kind == BindKind::NamedObject || b.kind == BindKind::ClassMember || b.kind == BindKind::ObjectMember) {
      if (sc.proc) {
        b.kind = BindKind::Local;
        b.index = newLocal(sc, item.name);
      } else {
        int g = mod_.find(item.name);
        b.kind = BindKind::Global;
        b.index = g >= 0 ? static_cast<uint32_t>(g) : mod_.add(item.name, GlobalKind::Variable);
      }
    }
    if (b.kind == BindKind::Global && mod_.slot(b.index).kind != GlobalKind::Variable)
      throw CompileError(cerr::NameRedefined, item.line, item.column);
    item.bind = b;
  }

  void block(Block& b, Scope& sc) {
    for (StmtPtr& s : b) stmt(*s, sc);
  }

  void stmt(Stmt& s, Scope& sc) {
    if (s.target) {
      if (s.kind == StmtKind::For || s.kind == StmtKind::ForEach) bindName(*s.target, sc, false);
      else if (s.kind == StmtKind::Call && s.target->kind == ExprKind::Name) bindName(*s.target, sc, true);
      else expr(*s.target, sc);
    }
    if (s.value) expr(*s.value, sc);
    if (s.from) expr(*s.from, sc);
    if (s.to) expr(*s.to, sc);
    if (s.step) expr(*s.step, sc);
    for (ExprPtr& c : s.conds) expr(*c, sc);
    for (auto& list : s.cases)
      for (ExprPtr& c : list) expr(*c, sc);
    switch (s.kind) {
      case StmtKind::ReDim:
        for (DimItem& item : s.items) {
          for (ExprPtr& e : item.bounds) expr(*e, sc);
          redimTarget(item, sc);
        }
        break;
      case StmtKind::Erase:
        for (DimItem& item : s.items) {
          Variant v;
          item.bind = lookup(item.name, sc, false, &v);
        }
        break;
      default: break;
    }
    for (Block& inner : s.blocks) block(inner, sc);
  }

  Unit& unit_;
  Module& mod_;
  Runtime& rt_;
  std::unordered_map<std::string, uint32_t, text::IHash, text::IEqual> implicit_;
  const Procedure* implicitProc_ = nullptr;
};

}  // namespace

void resolve(Unit& unit, Module& module) { Resolver(unit, module).run(); }

void resolveDetached(Procedure& proc, Module& module, ClassDecl* cls) {
  Unit none;
  Resolver(none, module).detached(proc, cls);
}

}  // namespace vareru::vbs
