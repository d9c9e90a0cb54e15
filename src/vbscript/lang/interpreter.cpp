#include "vbscript/lang/interpreter.h"

#include <array>
#include <new>

#include "core/variant_convert.h"
#include "vbscript/lib/builtins.h"
#include "vbscript/lang/err_object.h"
#include "vbscript/lang/operators.h"
#include "vbscript/lang/runtime.h"
#include "vbscript/lang/script_object.h"

namespace vareru::vbs {

namespace {

enum class Flow : uint8_t { Normal, ExitDo, ExitFor, ExitProc };

struct Frame {
  Runtime& rt;
  Module& mod;
  const Procedure* proc = nullptr;
  Variant** slots = nullptr;
  Variant result;
  Ref<ScriptObject> me;
  const std::shared_ptr<const SourceText>* source = nullptr;
  bool resumeNext = false;
  std::vector<Variant> with;

  Frame(Runtime& r, Module& m) : rt(r), mod(m) {}
};

[[noreturn]] void raise(int32_t n) { throw AutoError(n); }

// Small argument lists live on the stack; calls never allocate for them.
template <class T, size_t N>
class SmallBuffer {
 public:
  explicit SmallBuffer(size_t n) : n_(n) {
    if (n > N) heap_.resize(n);
  }
  T* data() { return n_ > N ? heap_.data() : inline_.data(); }
  T& operator[](size_t i) { return data()[i]; }
  size_t size() const { return n_; }

 private:
  size_t n_;
  std::array<T, N> inline_{};
  std::vector<T> heap_;
};

// A value as a condition: Null counts as False.
bool truth(const Variant& v) {
  if (v.type() == VT::Boolean) return v.boolValue();
  if (v.isNull()) return false;
  return toBool(v);
}

// The value assigned by a Let: objects give their default property.
Variant letValue(Variant v) {
  if (v.isObject()) return valueOf(v);
  return v;
}

std::vector<int32_t> subscripts(std::span<Variant* const> args) {
  std::vector<int32_t> s;
  s.reserve(args.size());
  for (Variant* a : args) s.push_back(toLong(*a));
  return s;
}

// Calls a host object's member with the arguments copied into one array; arguments the
// member changed are written back to the caller's variables (by reference).
Variant invokeHost(AutoObject* obj, DispId id, uint8_t kind, std::span<Variant* const> args) {
  SmallBuffer<Variant, 8> vals(args.size());
  for (size_t i = 0; i < args.size(); ++i) vals[i] = *args[i];
  Variant r = obj->invoke(id, kind, std::span<Variant>(vals.data(), args.size()));
  for (size_t i = 0; i < args.size(); ++i)
    if (!vals[i].sameAs(*args[i])) *args[i] = std::move(vals[i]);
  return r;
}

// obj(args): an array element or the object's default member.
Variant indexValue(const Variant& v, std::span<Variant* const> args, uint8_t kind = kMethod | kGet) {
  if (v.isArray()) {
    auto s = subscripts(args);
    return v.arrayValue()->at(s.data(), s.size());
  }
  if (v.isObject()) {
    AutoObject* o = v.objectValue();
    if (!o) raise(err::ObjectVariableNotSet);
    if (auto* so = dynamic_cast<ScriptObject*>(o)) {
      if (so->cls().defaultMember < 0) raise(err::NotSupported);
      return invokeScriptMember(*so, so->cls().defaultMember, kind, args);
    }
    DispId id = o->memberId("");
    if (id == kDispUnknown) raise(err::NotSupported);
    return invokeHost(o, id, kind, args);
  }
  raise(err::TypeMismatch);
}

// container(args) = value, for arrays and default members.
void assignIndexed(Variant& container, std::span<Variant* const> args, Variant value, bool isSet) {
  if (container.isArray()) {
    auto s = subscripts(args);
    container.mutableArray().at(s.data(), s.size()) = std::move(value);
    return;
  }
  if (container.isObject()) {
    AutoObject* o = container.objectValue();
    if (!o) raise(err::ObjectVariableNotSet);
    SmallBuffer<Variant*, 8> all(args.size() + 1);
    for (size_t i = 0; i < args.size(); ++i) all[i] = args[i];
    all[args.size()] = &value;
    std::span<Variant* const> span(all.data(), all.size());
    if (auto* so = dynamic_cast<ScriptObject*>(o)) {
      if (so->cls().defaultMember < 0) raise(err::NotSupported);
      invokeScriptMember(*so, so->cls().defaultMember, isSet ? kSet : kLet, span);
      return;
    }
    DispId id = o->memberId("");
    if (id == kDispUnknown) raise(err::NotSupported);
    invokeHost(o, id, isSet ? kSet : kLet, span);
    return;
  }
  raise(err::TypeMismatch);
}

// More elements than this in one array is refused as "Out of memory": a hostile script must
// not make the process allocate and clear gigabytes.
constexpr size_t kMaxArrayElements = size_t{1} << 24;

std::vector<SafeArray::Bound> arrayBounds(const std::vector<int32_t>& upper) {
  std::vector<SafeArray::Bound> bounds;
  size_t total = 1;
  for (int32_t u : upper) {
    if (u < -1) raise(err::SubscriptOutOfRange);
    bounds.push_back({0, u + 1});
    total *= static_cast<size_t>(u + 1);
    if (total > kMaxArrayElements) raise(err::OutOfMemory);
  }
  return bounds;
}

Ref<SafeArray> newArray(const std::vector<int32_t>& upper, bool fixed) {
  std::vector<SafeArray::Bound> bounds = arrayBounds(upper);
  auto a = makeRef<SafeArray>(std::move(bounds));
  if (fixed) a->setFixed(true);
  return a;
}

class Exec {
 public:
  explicit Exec(Frame& f) : f_(f) {}

  Flow block(const Block& b);

 private:
  Flow stmt(const Stmt& s);
  Variant eval(const Expr& e);

  Binding binding(const Expr& name);
  // The module slot of a name bound to one. Slots never move, so a name bound when compiled
  // keeps the slot's address.
  GlobalSlot& global(const Expr& e, const Binding& b) {
    if (e.bind.kind != BindKind::Global) return f_.mod.slot(b.index);
    if (!e.globalSlot) e.globalSlot = &f_.mod.slot(b.index);
    return *static_cast<GlobalSlot*>(e.globalSlot);
  }
  Variant* address(const Expr& name, bool forWrite);
  Variant readName(const Expr& e);
  Variant callName(const Expr& callee, const std::vector<ExprPtr>& args);
  Variant callMember(const Expr& member, const std::vector<ExprPtr>& args, uint8_t kind);
  AutoObject* memberObject(const Expr& member, Variant& holder);
  Variant invokeMember(const Expr& member, AutoObject* o, uint8_t kind, std::span<Variant* const> args);
  Variant evalCall(const Expr& e);
  Variant objectOf(const Expr& member);
  void assign(const Expr& target, Variant value, bool isSet);
  void assignName(const Expr& target, Variant value, bool isSet);
  Variant newObject(const Expr& e);

  bool condition(const Expr& e);
  Flow forLoop(const Stmt& s);
  Flow forEach(const Stmt& s);
  Flow doLoop(const Stmt& s);
  void redim(const Stmt& s);
  void erase(const Stmt& s);
  bool tryAppend(const Stmt& s);

  // Argument lists: addresses of variables passed by reference, values otherwise.
  struct Args {
    SmallBuffer<Variant, 8> temps;
    SmallBuffer<Variant*, 8> ptrs;
    // Array elements passed by reference are copied in and written back after the call.
    struct Element {
      const Expr* array;
      std::vector<int32_t> subs;
      size_t arg;
    };
    std::vector<Element> elements;
    explicit Args(size_t n) : temps(n), ptrs(n) {}
    std::span<Variant* const> span() { return std::span<Variant* const>(ptrs.data(), ptrs.size()); }
  };
  void prepare(Args& a, const std::vector<ExprPtr>& exprs);
  void writeBack(Args& a);

  Variant callProc(const Procedure& p, ScriptObject* me, Args& a) {
    Variant r = callProcedure(me ? *p.owner->module : f_.mod, p, me, a.span());
    writeBack(a);
    return r;
  }

  // Errors about a name carry the name, as "Variable is undefined: 'x'".
  [[noreturn]] void undefined(const Expr& e) { raiseNamed(err::VariableUndefined, e.name); }
  [[noreturn]] static void raiseNamed(int32_t n, const std::string& name) {
    throw AutoError(n, standardErrorText(n) + ": '" + name + "'", kRuntimeErrorSource);
  }

  Frame& f_;
};

// ---- names

Binding Exec::binding(const Expr& e) {
  if (e.bind.kind != BindKind::Dynamic) return e.bind;
  // Names unknown when the code was compiled: globals added later, objects of the host, or an
  // implicit local. The answer holds until the module or the host objects change.
  uint32_t version = f_.mod.version();
  DispId objects = static_cast<DispId>(f_.rt.objectCount());
  if (e.cachedVersion == version && e.memberId == objects) return e.cached;
  Binding b;
  int g = f_.mod.find(e.name);
  if (g >= 0) {
    b.kind = BindKind::Global;
    b.index = static_cast<uint32_t>(g);
  } else if (int o = f_.rt.findObject(e.name); o >= 0) {
    b.kind = BindKind::NamedObject;
    b.index = static_cast<uint32_t>(o);
  } else {
    b.kind = BindKind::Unresolved;
    for (size_t i = 0; i < f_.rt.objectCount(); ++i) {
      const NamedObject& no = f_.rt.object(i);
      if (!no.addMembers || !no.object) continue;
      DispId id = no.object->memberId(e.name);
      if (id != kDispUnknown) {
        b.kind = BindKind::ObjectMember;
        b.index = static_cast<uint32_t>(i);
        b.extra = id;
        break;
      }
    }
    if (b.kind == BindKind::Unresolved && e.bind.extra >= 0) {
      b.kind = BindKind::Local;
      b.index = static_cast<uint32_t>(e.bind.extra);
    }
  }
  e.cached = b;
  e.cachedVersion = version;
  e.memberId = objects;
  return b;
}

// The storage of a variable name, or null when the name is not a variable.
Variant* Exec::address(const Expr& e, bool forWrite) {
  Binding b = binding(e);
  switch (b.kind) {
    case BindKind::Local: return f_.slots[b.index];
    case BindKind::RetVal: return &f_.result;
    case BindKind::Global: {
      GlobalSlot& g = global(e, b);
      if (g.kind == GlobalKind::Variable) return &g.value;
      if (forWrite && g.kind == GlobalKind::Const) raise(err::IllegalAssignment);
      return nullptr;
    }
    case BindKind::Field: return &f_.me->field(b.index);
    case BindKind::Const:
      if (forWrite) raise(err::IllegalAssignment);
      return nullptr;
    case BindKind::Unresolved: undefined(e);
    default: return nullptr;
  }
}

Variant Exec::readName(const Expr& e) {
  Binding b = binding(e);
  switch (b.kind) {
    case BindKind::Local: return *f_.slots[b.index];
    case BindKind::RetVal: return f_.result;
    case BindKind::Const: return e.value;
    case BindKind::Field: return f_.me->field(b.index);
    case BindKind::Global: {
      GlobalSlot& g = global(e, b);
      switch (g.kind) {
        case GlobalKind::Variable: case GlobalKind::Const: return g.value;
        case GlobalKind::Procedure: {
          if (!g.proc) raise(err::TypeMismatch);
          Ref<Procedure> keep = g.proc;
          Args a(0);
          return callProc(*keep, nullptr, a);
        }
        default: raise(err::TypeMismatch);
      }
    }
    case BindKind::Unresolved: undefined(e);
    default: {
      static const std::vector<ExprPtr> none;
      return callName(e, none);
    }
  }
}

void Exec::prepare(Args& a, const std::vector<ExprPtr>& exprs) {
  for (size_t i = 0; i < exprs.size(); ++i) {
    const Expr& x = *exprs[i];
    a.ptrs[i] = &a.temps[i];
    if (x.kind == ExprKind::Missing) {
      a.temps[i] = Variant::missing();
    } else if (x.kind == ExprKind::Name) {
      if (Variant* p = address(x, false)) a.ptrs[i] = p;
      else a.temps[i] = readName(x);
    } else if (x.kind == ExprKind::Call && x.a->kind == ExprKind::Name) {
      // An array element is passed by reference too.
      Variant* arr = address(*x.a, false);
      if (arr && arr->isArray()) {
        Args idx(x.args.size());
        for (size_t k = 0; k < x.args.size(); ++k) idx.temps[k] = eval(*x.args[k]);
        std::vector<int32_t> subs;
        for (size_t k = 0; k < x.args.size(); ++k) subs.push_back(toLong(idx.temps[k]));
        a.temps[i] = arr->arrayValue()->at(subs.data(), subs.size());
        a.elements.push_back({x.a.get(), std::move(subs), i});
      } else {
        a.temps[i] = eval(x);
      }
    } else {
      a.temps[i] = eval(x);
    }
  }
}

void Exec::writeBack(Args& a) {
  for (auto& el : a.elements) {
    Variant* arr = address(*el.array, false);
    if (!arr || !arr->isArray()) continue;
    try {
      arr->mutableArray().at(el.subs.data(), el.subs.size()) = a.temps[el.arg];
    } catch (const AutoError&) {
      // The array changed shape during the call: the element is gone.
    }
  }
}

Variant Exec::callName(const Expr& callee, const std::vector<ExprPtr>& argExprs) {
  Binding b = binding(callee);
  switch (b.kind) {
    case BindKind::Global: {
      GlobalSlot& g = global(callee, b);
      if (g.kind == GlobalKind::Procedure && g.proc) {
        Ref<Procedure> keep = g.proc;
        Args a(argExprs.size());
        prepare(a, argExprs);
        return callProc(*keep, nullptr, a);
      }
      if (g.kind == GlobalKind::Class) raise(err::TypeMismatch);
      break;
    }
    case BindKind::ClassMember: {
      Args a(argExprs.size());
      prepare(a, argExprs);
      Ref<ScriptObject> me = f_.me;
      Variant r = invokeScriptMember(*me, static_cast<int>(b.index), kMethod | kGet, a.span());
      writeBack(a);
      return r;
    }
    case BindKind::Builtin: {
      const BuiltinDef& d = builtin(static_cast<int>(b.index));
      if (argExprs.size() < d.minArgs || argExprs.size() > d.maxArgs) raise(err::WrongArgCount);
      SmallBuffer<Variant, 8> vals(argExprs.size());
      for (size_t i = 0; i < argExprs.size(); ++i)
        vals[i] = argExprs[i]->kind == ExprKind::Missing ? Variant::missing() : eval(*argExprs[i]);
      CallContext ctx{f_.rt, &f_.mod, f_.proc, f_.slots, f_.me.get()};
      return d.fn(ctx, std::span<Variant>(vals.data(), argExprs.size()));
    }
    case BindKind::NamedObject: {
      Variant obj(f_.rt.object(b.index).object);
      if (argExprs.empty()) return obj;
      Args a(argExprs.size());
      prepare(a, argExprs);
      Variant r = indexValue(obj, a.span());
      writeBack(a);
      return r;
    }
    case BindKind::ObjectMember: {
      Ref<AutoObject> obj = f_.rt.object(b.index).object;
      Args a(argExprs.size());
      prepare(a, argExprs);
      Variant r = invokeHost(obj.get(), b.extra, kMethod | kGet, a.span());
      writeBack(a);
      return r;
    }
    case BindKind::Unresolved: undefined(callee);
    default: break;
  }
  // A variable: element of an array, or the default member of an object.
  Variant v = readName(callee);
  if (argExprs.empty()) return v;
  if (!v.isArray() && !v.isObject()) raiseNamed(err::TypeMismatch, callee.name);
  Args a(argExprs.size());
  prepare(a, argExprs);
  Variant r = indexValue(v, a.span());
  writeBack(a);
  return r;
}

// ---- members

Variant Exec::objectOf(const Expr& member) {
  if (!member.a) {
    if (f_.with.empty()) raise(err::ObjectRequired);
    return f_.with.back();
  }
  return eval(*member.a);
}

// The object a member expression applies to; `holder` keeps it alive.
AutoObject* Exec::memberObject(const Expr& member, Variant& holder) {
  holder = objectOf(member);
  if (!holder.isObject()) raise(err::ObjectRequired);
  AutoObject* o = holder.objectValue();
  if (!o) raise(err::ObjectVariableNotSet);
  return o;
}

// Invokes member `m.name` of `o`: script objects directly (their private members through Me
// only), host objects late-bound with the member id cached at the call site.
Variant Exec::invokeMember(const Expr& m, AutoObject* o, uint8_t kind, std::span<Variant* const> args) {
  if (auto* so = dynamic_cast<ScriptObject*>(o)) {
    int idx = so->cls().findMember(m.name);
    if (idx < 0 || (!so->cls().members[static_cast<size_t>(idx)].isPublic && so != f_.me.get()))
      raise(err::NotSupported);
    return invokeScriptMember(*so, idx, kind, args);
  }
  const void* key = o->memberTableKey();
  DispId id;
  if (key && key == m.memberKey) {
    id = m.memberId;
  } else {
    id = o->memberId(m.name);
    if (id == kDispUnknown) raise(err::NotSupported);
    m.memberKey = key;
    m.memberId = id;
  }
  try {
    return invokeHost(o, id, kind, args);
  } catch (const AutoError& e) {
    // obj.List(i) where List takes no index: read List, then index what it gave.
    if (e.number() != err::WrongArgCount || args.empty() || (kind & (kLet | kSet))) throw;
    return indexValue(invokeHost(o, id, kind, {}), args);
  }
}

Variant Exec::callMember(const Expr& m, const std::vector<ExprPtr>& argExprs, uint8_t kind) {
  Variant holder;
  AutoObject* o = memberObject(m, holder);
  Args a(argExprs.size());
  prepare(a, argExprs);
  Variant r = invokeMember(m, o, kind, a.span());
  writeBack(a);
  return r;
}

Variant Exec::evalCall(const Expr& e) {
  const Expr& callee = *e.a;
  switch (callee.kind) {
    case ExprKind::Name: return callName(callee, e.args);
    case ExprKind::Member: return callMember(callee, e.args, kMethod | kGet);
    default: {
      Variant v = eval(callee);
      if (e.args.empty() && !v.isObject()) return v;
      Args a(e.args.size());
      prepare(a, e.args);
      Variant r = indexValue(v, a.span());
      writeBack(a);
      return r;
    }
  }
}

Variant Exec::newObject(const Expr& e) {
  int g = f_.mod.find(e.name);
  if (g < 0 || f_.mod.slot(static_cast<uint32_t>(g)).kind != GlobalKind::Class || !f_.mod.slot(g).cls) {
    if (const BuiltinClassDef* c = findBuiltinClass(e.name)) return Variant(c->create());
    raiseNamed(err::ClassNotDefined, e.name);
  }
  Ref<ClassDecl> cls = f_.mod.slot(static_cast<uint32_t>(g)).cls;
  return Variant(Ref<AutoObject>(ScriptObject::create(cls)));
}

// ---- expressions

Variant Exec::eval(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Literal: return e.value;
    case ExprKind::Name: return readName(e);
    case ExprKind::Binary: {
      switch (e.op) {
        case Op::Add: return opAdd(eval(*e.a), eval(*e.b));
        case Op::Sub: return opSub(eval(*e.a), eval(*e.b));
        case Op::Mul: return opMul(eval(*e.a), eval(*e.b));
        case Op::Mod: return opMod(eval(*e.a), eval(*e.b));
        case Op::Concat: {
          Variant l = eval(*e.a);
          Variant r = eval(*e.b);
          if (l.isString() && !r.isObject() && !r.isNull()) {
            // The left text is often a fresh temporary: append to it in place.
            appendText(l, r);
            return l;
          }
          return opConcat(l, r);
        }
        default: {
          Variant l = eval(*e.a);
          Variant r = eval(*e.b);
          return binaryOp(e.op, l, r);
        }
      }
    }
    case ExprKind::Unary: return e.op == Op::Neg ? opNeg(eval(*e.a)) : opNot(eval(*e.a));
    case ExprKind::Paren: return eval(*e.a);
    case ExprKind::Call: return evalCall(e);
    case ExprKind::Member: {
      static const std::vector<ExprPtr> none;
      return callMember(e, none, kMethod | kGet);
    }
    case ExprKind::Me:
      if (!f_.me) raise(err::ObjectRequired);
      return Variant(Ref<AutoObject>(f_.me));
    case ExprKind::New: return newObject(e);
    case ExprKind::Missing: return Variant::missing();
  }
  return Variant();
}

// ---- assignment

void Exec::assignName(const Expr& target, Variant value, bool isSet) {
  Binding b = binding(target);
  if (Variant* p = address(target, true)) {
    *p = std::move(value);
    return;
  }
  switch (b.kind) {
    case BindKind::ClassMember: {
      Variant* args[1] = {&value};
      Ref<ScriptObject> me = f_.me;
      invokeScriptMember(*me, static_cast<int>(b.index), isSet ? kSet : kLet, args);
      return;
    }
    case BindKind::ObjectMember: {
      Variant* args[1] = {&value};
      invokeHost(f_.rt.object(b.index).object.get(), b.extra, isSet ? kSet : kLet, args);
      return;
    }
    default: raise(err::IllegalAssignment);
  }
}

void Exec::assign(const Expr& target, Variant value, bool isSet) {
  if (isSet) {
    if (!value.isObject()) raise(err::ObjectRequired);
  } else {
    value = letValue(std::move(value));
  }
  switch (target.kind) {
    case ExprKind::Name: assignName(target, std::move(value), isSet); return;
    case ExprKind::Member: {
      Variant holder;
      AutoObject* o = memberObject(target, holder);
      Variant* args[1] = {&value};
      invokeMember(target, o, isSet ? kSet : kLet, args);
      return;
    }
    case ExprKind::Call: {
      const Expr& callee = *target.a;
      Args a(target.args.size() + 1);
      prepare(a, target.args);
      a.temps[target.args.size()] = std::move(value);
      a.ptrs[target.args.size()] = &a.temps[target.args.size()];
      std::span<Variant* const> all = a.span();
      std::span<Variant* const> idx = all.first(target.args.size());
      uint8_t kind = isSet ? kSet : kLet;
      if (callee.kind == ExprKind::Name) {
        Binding b = binding(callee);
        if (Variant* p = address(callee, true)) {
          assignIndexed(*p, idx, std::move(*all.back()), isSet);
          return;
        }
        if (b.kind == BindKind::ClassMember) {
          Ref<ScriptObject> me = f_.me;
          invokeScriptMember(*me, static_cast<int>(b.index), kind, all);
          return;
        }
        if (b.kind == BindKind::ObjectMember) {
          invokeHost(f_.rt.object(b.index).object.get(), b.extra, kind, all);
          return;
        }
        Variant holder = readName(callee);
        assignIndexed(holder, idx, std::move(*all.back()), isSet);
        return;
      }
      if (callee.kind == ExprKind::Member) {
        Variant holder;
        AutoObject* o = memberObject(callee, holder);
        invokeMember(callee, o, kind, all);
        return;
      }
      Variant holder = eval(callee);
      assignIndexed(holder, idx, std::move(*all.back()), isSet);
      return;
    }
    default: raise(err::IllegalAssignment);
  }
}

// s = s & piece [& piece...]: append in place, so building a text in a loop takes time in
// proportion to its length, not to its square.
bool Exec::tryAppend(const Stmt& s) {
  const Expr* v = s.value.get();
  if (v->kind != ExprKind::Binary || v->op != Op::Concat || s.target->kind != ExprKind::Name) return false;
  std::array<const Expr*, 32> pieces;
  size_t n = 0;
  while (v->kind == ExprKind::Binary && v->op == Op::Concat) {
    if (n == pieces.size()) return false;
    pieces[n++] = v->b.get();
    v = v->a.get();
  }
  if (v->kind != ExprKind::Name || !text::iequals(v->name, s.target->name)) return false;
  Variant* slot = address(*s.target, true);
  if (!slot || !slot->isString()) return false;
  // Evaluate every piece before touching the text: a piece may read the variable.
  std::array<Variant, 32> vals;
  for (size_t i = 0; i < n; ++i) vals[i] = eval(*pieces[n - 1 - i]);
  slot = address(*s.target, true);
  if (!slot || !slot->isString()) {
    Variant acc = slot ? *slot : readName(*s.target);
    for (size_t i = 0; i < n; ++i) acc = opConcat(acc, vals[i]);
    assign(*s.target, std::move(acc), false);
    return true;
  }
  for (size_t i = 0; i < n; ++i) appendText(*slot, vals[i]);
  return true;
}

// ---- statements

Flow Exec::block(const Block& b) {
  for (const StmtPtr& sp : b) {
    const Stmt& s = *sp;
    Flow fl;
    try {
      fl = stmt(s);
    } catch (const ScriptAbort&) {
      throw;
    } catch (const ScriptError& e) {
      if (!f_.resumeNext) throw;
      f_.rt.err().capture(e);
      continue;
    } catch (const AutoError& e) {
      if (!f_.resumeNext) throw ScriptError(e, s.line, s.column, f_.source ? *f_.source : nullptr);
      f_.rt.err().capture(e);
      continue;
    } catch (const std::bad_alloc&) {
      AutoError e(err::OutOfMemory);
      if (!f_.resumeNext) throw ScriptError(e, s.line, s.column, f_.source ? *f_.source : nullptr);
      f_.rt.err().capture(e);
      continue;
    } catch (const std::exception& x) {
      // A host object failed in a way of its own: the script sees an automation error.
      AutoError e(440, std::string("Automation error: ") + x.what(), kRuntimeErrorSource);
      if (!f_.resumeNext) throw ScriptError(e, s.line, s.column, f_.source ? *f_.source : nullptr);
      f_.rt.err().capture(e);
      continue;
    }
    if (fl != Flow::Normal) return fl;
  }
  return Flow::Normal;
}

Flow Exec::stmt(const Stmt& s) {
  switch (s.kind) {
    case StmtKind::Assign: {
      if (s.target->kind == ExprKind::Name) {
        if (tryAppend(s)) return Flow::Normal;
        Variant v = eval(*s.value);
        if (!v.isObject()) {
          if (Variant* p = address(*s.target, true)) {
            *p = std::move(v);
            return Flow::Normal;
          }
        }
        assign(*s.target, std::move(v), false);
        return Flow::Normal;
      }
      assign(*s.target, eval(*s.value), false);
      return Flow::Normal;
    }
    case StmtKind::Set: assign(*s.target, eval(*s.value), true); return Flow::Normal;
    case StmtKind::Call: {
      const Expr& t = *s.target;
      if (t.kind == ExprKind::Call) {
        evalCall(t);
      } else if (t.kind == ExprKind::Name) {
        static const std::vector<ExprPtr> none;
        callName(t, none);
      } else {
        eval(t);
      }
      return Flow::Normal;
    }
    case StmtKind::If: {
      for (size_t i = 0; i < s.conds.size(); ++i)
        if (condition(*s.conds[i])) return block(s.blocks[i]);
      if (s.flag) return block(s.blocks.back());
      return Flow::Normal;
    }
    case StmtKind::Select: {
      Variant subject = eval(*s.value);
      for (size_t i = 0; i < s.cases.size(); ++i) {
        if (s.cases[i].empty()) return block(s.blocks[i]);  // Case Else
        for (const ExprPtr& c : s.cases[i]) {
          bool isNull;
          if (compareValues(subject, eval(*c), isNull) == 0 && !isNull) return block(s.blocks[i]);
        }
      }
      return Flow::Normal;
    }
    case StmtKind::For: return forLoop(s);
    case StmtKind::ForEach: return forEach(s);
    case StmtKind::Do: return doLoop(s);
    case StmtKind::While:
      while (truth(eval(*s.value))) {
        f_.rt.tick();
        Flow fl = block(s.blocks[0]);
        if (fl == Flow::ExitProc || fl == Flow::ExitFor || fl == Flow::ExitDo) return fl;
      }
      return Flow::Normal;
    case StmtKind::Exit:
      switch (s.exitKind) {
        case ExitKind::Do: return Flow::ExitDo;
        case ExitKind::For: return Flow::ExitFor;
        default: return Flow::ExitProc;
      }
    case StmtKind::With: {
      f_.with.push_back(eval(*s.target));
      struct Pop {
        std::vector<Variant>& w;
        ~Pop() { w.pop_back(); }
      } pop{f_.with};
      return block(s.blocks[0]);
    }
    case StmtKind::OnErrorResumeNext:
      f_.resumeNext = true;
      f_.rt.err().clear();
      return Flow::Normal;
    case StmtKind::OnErrorGoto0:
      f_.resumeNext = false;
      f_.rt.err().clear();
      return Flow::Normal;
    case StmtKind::ReDim: redim(s); return Flow::Normal;
    case StmtKind::Erase: erase(s); return Flow::Normal;
    case StmtKind::Randomize:
      if (s.from) {
        Variant seed = eval(*s.from);
        randomize(f_.rt, &seed);
      } else {
        randomize(f_.rt, nullptr);
      }
      return Flow::Normal;
    case StmtKind::Dim: case StmtKind::Nop: return Flow::Normal;
  }
  return Flow::Normal;
}

// An If condition. Under On Error Resume Next a failing condition goes on with the next
// statement, which is the first one of its branch.
bool Exec::condition(const Expr& e) {
  if (!f_.resumeNext) return truth(eval(e));
  try {
    return truth(eval(e));
  } catch (const ScriptAbort&) {
    throw;
  } catch (const AutoError& err) {
    f_.rt.err().capture(err);
    return true;
  }
}

Flow Exec::forLoop(const Stmt& s) {
  Variant* var = address(*s.target, true);
  if (!var) raise(err::TypeMismatch);
  Variant start = letValue(eval(*s.from));
  Variant end = letValue(eval(*s.to));
  Variant step = s.step ? letValue(eval(*s.step)) : Variant(int16_t{1});
  if (start.isNull() || end.isNull() || step.isNull()) raise(err::InvalidUseOfNull);
  bool up = toDouble(step) >= 0;
  *var = start;
  for (;;) {
    f_.rt.tick();
    var = address(*s.target, true);
    bool isNull;
    int c = compareValues(*var, end, isNull);
    if (up ? c > 0 : c < 0) break;
    Flow fl = block(s.blocks[0]);
    if (fl == Flow::ExitFor) break;
    if (fl == Flow::ExitProc || fl == Flow::ExitDo) return fl;
    var = address(*s.target, true);
    *var = opAdd(*var, step);
  }
  return Flow::Normal;
}

Flow Exec::forEach(const Stmt& s) {
  Variant coll = eval(*s.value);
  auto assignItem = [&](Variant item) {
    Variant* var = address(*s.target, true);
    bool isObject = item.isObject();
    if (var) *var = std::move(item);
    else assign(*s.target, std::move(item), isObject);
  };
  if (coll.isArray()) {
    Ref<SafeArray> arr(coll.arrayValue());  // the loop walks the array as it was
    for (size_t i = 0; i < arr->size(); ++i) {
      f_.rt.tick();
      assignItem(arr->data()[i]);
      Flow fl = block(s.blocks[0]);
      if (fl == Flow::ExitFor) break;
      if (fl == Flow::ExitProc || fl == Flow::ExitDo) return fl;
    }
    return Flow::Normal;
  }
  if (!coll.isObject()) raise(err::NotACollection);
  if (!coll.objectValue()) raise(err::ObjectVariableNotSet);
  Ref<AutoEnumerator> en = coll.objectValue()->newEnum();
  if (!en) raise(err::NotACollection);
  Variant item;
  while (en->next(item)) {
    f_.rt.tick();
    assignItem(std::move(item));
    item = Variant();
    Flow fl = block(s.blocks[0]);
    if (fl == Flow::ExitFor) break;
    if (fl == Flow::ExitProc || fl == Flow::ExitDo) return fl;
  }
  return Flow::Normal;
}

Flow Exec::doLoop(const Stmt& s) {
  for (;;) {
    f_.rt.tick();
    if (s.hasCondition && !s.testAtEnd) {
      bool t = truth(eval(*s.value));
      if (s.flag ? t : !t) break;
    }
    Flow fl = block(s.blocks[0]);
    if (fl == Flow::ExitDo) break;
    if (fl == Flow::ExitProc || fl == Flow::ExitFor) return fl;
    if (s.hasCondition && s.testAtEnd) {
      bool t = truth(eval(*s.value));
      if (s.flag ? t : !t) break;
    }
  }
  return Flow::Normal;
}

void Exec::redim(const Stmt& s) {
  for (const DimItem& item : s.items) {
    std::vector<int32_t> upper;
    for (const ExprPtr& b : item.bounds) upper.push_back(toLong(eval(*b)));
    Variant* var = nullptr;
    switch (item.bind.kind) {
      case BindKind::Local: var = f_.slots[item.bind.index]; break;
      case BindKind::Global: var = &f_.mod.slot(item.bind.index).value; break;
      case BindKind::Field: var = &f_.me->field(item.bind.index); break;
      case BindKind::RetVal: var = &f_.result; break;
      default: raise(err::TypeMismatch);
    }
    if (var->isArray() && var->arrayValue()->fixed()) raise(err::ArrayFixedOrLocked);
    if (s.flag && var->isArray()) {
      var->mutableArray().redim(arrayBounds(upper), true);
    } else {
      *var = Variant(newArray(upper, false));
    }
  }
}

void Exec::erase(const Stmt& s) {
  for (const DimItem& item : s.items) {
    Expr name(ExprKind::Name, item.line, item.column);
    name.name = item.name;
    name.bind = item.bind;
    Variant* var = address(name, true);
    if (!var || !var->isArray()) raise(err::TypeMismatch);
    if (var->arrayValue()->fixed()) {
      for (Variant& v : var->mutableArray().data()) v = Variant();
    } else {
      *var = Variant(makeRef<SafeArray>());
    }
  }
}

void initArrays(Frame& f, const Procedure& p) {
  for (const LocalArray& la : p.arrays) *f.slots[la.slot] = Variant(newArray(la.upper, !la.upper.empty()));
}

}  // namespace

Variant callProcedure(Module& module, const Procedure& proc, ScriptObject* me, std::span<Variant* const> args) {
  if (args.size() != proc.params.size()) raise(err::WrongArgCount);
  Runtime& rt = module.runtime();
  CallDepth depth(rt);
  Frame f(rt, module);
  f.proc = &proc;
  f.me = Ref<ScriptObject>(me);
  f.source = &proc.source;
  SmallBuffer<Variant, 12> storage(proc.slotCount);
  SmallBuffer<Variant*, 12> slots(proc.slotCount);
  for (size_t i = 0; i < proc.slotCount; ++i) slots[i] = &storage[i];
  for (size_t i = 0; i < args.size(); ++i) {
    if (proc.params[i].byVal) storage[i] = *args[i];
    else slots[i] = args[i];
  }
  f.slots = slots.data();
  initArrays(f, proc);
  Exec(f).block(proc.body);
  return std::move(f.result);
}

void runUnit(Module& module, const Unit& unit) {
  Runtime& rt = module.runtime();
  Frame f(rt, module);
  f.source = &unit.source;
  Exec(f).block(unit.top);
}

Variant invokeScriptMember(ScriptObject& obj, int member, uint8_t kind, std::span<Variant* const> args) {
  const ClassDecl& c = obj.cls();
  const ClassMember& m = c.members[static_cast<size_t>(member)];
  Module& mod = *c.module;
  Ref<ScriptObject> keep(&obj);
  if (m.field >= 0) {
    Variant& fld = obj.field(static_cast<uint32_t>(m.field));
    if (kind & (kLet | kSet)) {
      if (args.empty()) raise(err::WrongArgCount);
      Variant value = *args.back();
      if (kind & kSet) {
        if (!value.isObject()) raise(err::ObjectRequired);
      } else {
        value = letValue(std::move(value));
      }
      if (args.size() == 1) fld = std::move(value);
      else assignIndexed(fld, args.first(args.size() - 1), std::move(value), kind & kSet);
      return Variant();
    }
    if (args.empty()) return fld;
    return indexValue(fld, args);
  }
  if (kind & kSet) {
    if (m.set) return callProcedure(mod, *m.set, &obj, args);
    if (m.let) raise(err::ObjectRequired);
    raise(err::NotSupported);
  }
  if (kind & kLet) {
    if (m.let) return callProcedure(mod, *m.let, &obj, args);
    raise(err::NotSupported);
  }
  const Procedure* getter = m.get ? m.get.get() : m.method.get();
  if (!getter) raise(err::NotSupported);
  // obj.List(i) where List takes no arguments: index what List gives.
  if (getter->params.empty() && !args.empty()) return indexValue(callProcedure(mod, *getter, &obj, {}), args);
  return callProcedure(mod, *getter, &obj, args);
}

}  // namespace vareru::vbs
