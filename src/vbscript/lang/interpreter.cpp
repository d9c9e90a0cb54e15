/*
 * Runs compiled script units by walking their statement and expression trees. callProcedure and
 * runUnit build a Frame (slot pointers, the unit's per-module tables, Me, the With chain, the On
 * Error Resume Next flag) and hand it to Exec, whose block and stmt walk statements while eval
 * walks expressions. Every Exec step returns true on success, or false once the RunState holds a
 * fault. block then passes that fault to trap, which either records it in Err and goes on, or
 * places it at the statement and returns Flow::Error upward. Names are bound at compile time or
 * through per-site caches, and arguments passed by reference reach the callee as addresses of the
 * caller's variables, with array elements copied in and written back.
 */
#include "vbscript/lang/interpreter.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "core/variant_convert.h"
#include "vbscript/lib/builtins.h"
#include "vbscript/lang/err_object.h"
#include "vbscript/lang/module.h"
#include "vbscript/lang/operators.h"
#include "vbscript/lang/compile_error.h"
#include "vbscript/lang/parser.h"
#include "vbscript/lang/resolver.h"
#include "vbscript/lang/run_state.h"
#include "vbscript/lang/script_object.h"
#include "vbscript/lang/stack_guard.h"

namespace vareru::vbs {

// Copies number, description and source from the automation error. Line and column are worked out
// from the source position only when a source text is given; otherwise they keep the values the
// class gives them.
ScriptError::ScriptError(const AutoError& e, SourcePos pos, std::shared_ptr<const SourceText> where)
    : AutoError(e.number(), e.description(), e.source()), pos_(pos), where_(std::move(where)) {
  if (where_) {
    SourceText::Place p = where_->place(pos);
    line_ = p.line;
    column_ = p.column;
  }
}

// For callers that already know line and column: no source position is looked up, and pos_ keeps
// its default.
ScriptError::ScriptError(const AutoError& e, int line, int column, std::shared_ptr<const SourceText> where)
    : AutoError(e.number(), e.description(), e.source()), line_(line), column_(column), where_(std::move(where)) {}

namespace {

// How a statement ended. ExitDo and ExitFor are consumed by the matching loop. ExitProc travels up
// through every block to callProcedure, which counts anything but Error as success. Error means
// the RunState holds a fault.
enum class Flow : uint8_t { Normal, ExitDo, ExitFor, ExitProc, Error };

// The object of a With statement, linked to the enclosing one.
struct WithScope {
  Variant object;
  // withStmt links a stack-allocated scope here and restores the outer one when its body ends, so
  // the chain only ever points at live scopes.
  WithScope* outer = nullptr;
};

// State of one running procedure or unit. invokeScriptMember also builds a bare Frame with no
// procedure, unit, state or slots, only to index or store into a field value.
struct Frame {
  Module& mod;
  RunState& rs;
  const Procedure* proc = nullptr;
  const Unit* unit = nullptr;
  UnitState* state = nullptr;  // the unit's tables in this module instance
  // One pointer per slot. For a ByRef parameter it points at the caller's variable; for everything
  // else it points into callProcedure's own storage.
  Variant** slots = nullptr;
  // The Function's return value, written through RetVal bindings and moved out by callProcedure
  // only when the body did not fail.
  Variant result;
  ScriptObject* me = nullptr;  // kept alive by the caller
  // Starts false in every new Frame, so On Error Resume Next in a caller does not trap errors
  // inside the procedures it calls.
  bool resumeNext = false;
  // The innermost With object, or null outside any With; a member expression with no object before
  // the dot uses it.
  WithScope* with = nullptr;

  Frame(Module& m, RunState& r) : mod(m), rs(r) {}
};

// Small lists live on the stack; calls never allocate for them. Only the elements in use are
// constructed.
template <class T, size_t N>
class SmallBuffer {
 public:
  // Up to N elements use the inline bytes, more go to the heap. Elements are value-constructed, so
  // Variants start Empty and pointers start null. For example n=3 with N=8 stays inline, while
  // n=10 allocates 10 elements.
  explicit SmallBuffer(size_t n) : n_(n) {
    data_ = n <= N ? reinterpret_cast<T*>(inline_) : static_cast<T*>(::operator new(n * sizeof(T)));
    std::uninitialized_value_construct_n(data_, n);
  }
  // Destroys exactly the n_ elements the constructor made, and frees memory only in the case (n_ >
  // N) where the constructor allocated it.
  ~SmallBuffer() {
    std::destroy_n(data_, n_);
    if (n_ > N) ::operator delete(data_);
  }
  SmallBuffer(const SmallBuffer&) = delete;
  SmallBuffer& operator=(const SmallBuffer&) = delete;
  T* data() { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  size_t size() const { return n_; }

 private:
  size_t n_;
  T* data_;
  // Raw bytes aligned for T, so that no T is constructed until the constructor decides how many
  // are needed.
  alignas(T) unsigned char inline_[N * sizeof(T)];
};

// Array elements passed by reference: copied in, and written back after the call. A call
// passes one or two at most, with few subscripts: those need no allocation.
class ByRefElements {
 public:
  // `array` is the callee name expression, looked up again at write-back. `arg` indexes the
  // argument temporaries. `first` and `count` select this element's run in the shared subscript
  // store.
  struct Element {
    const Expr* array;
    uint32_t arg;
    uint32_t first;  // first subscript
    uint32_t count;
  };
  // Stays inline while there are at most two elements and eight subscripts in total. On the first
  // overflow it moves everything already held into heap vectors, and every later element goes
  // there too, so each `first` offset stays valid in whichever store is in use. Example: three
  // one-subscript elements put the third in More with first=2.
  void add(const Expr* array, size_t arg, const int32_t* subs, size_t n) {
    Element e{array, static_cast<uint32_t>(arg), static_cast<uint32_t>(subCount_), static_cast<uint32_t>(n)};
    if (count_ < kElements && subCount_ + n <= kSubs && !more_) {
      inline_[count_] = e;
      std::copy(subs, subs + n, inlineSubs_ + subCount_);
    } else {
      if (!more_) {
        more_ = std::make_unique<More>();
        more_->elements.assign(inline_, inline_ + count_);
        more_->subs.assign(inlineSubs_, inlineSubs_ + subCount_);
      }
      more_->elements.push_back(e);
      more_->subs.insert(more_->subs.end(), subs, subs + n);
    }
    ++count_;
    subCount_ += n;
  }
  size_t size() const { return count_; }
  // Once more_ exists it holds every element, old and new, so its presence alone picks the store.
  const Element& operator[](size_t i) const { return more_ ? more_->elements[i] : inline_[i]; }
  const int32_t* subscripts(const Element& e) const { return (more_ ? more_->subs.data() : inlineSubs_) + e.first; }

 private:
  static constexpr size_t kElements = 2;
  static constexpr size_t kSubs = 8;
  struct More {
    std::vector<Element> elements;
    std::vector<int32_t> subs;
  };
  size_t count_ = 0;
  size_t subCount_ = 0;
  Element inline_[kElements];
  int32_t inlineSubs_[kSubs];
  std::unique_ptr<More> more_;
};

// Subscripts of one array access; up to four dimensions without allocating.
class Subscripts {
 public:
  // Up to four subscripts use the inline array. Only n > 4 sizes the vector, and data() picks the
  // vector only when it is non-empty.
  explicit Subscripts(size_t n) : n_(n) {
    if (n > inline_.size()) heap_.resize(n);
  }
  int32_t* data() { return heap_.empty() ? inline_.data() : heap_.data(); }
  int32_t& operator[](size_t i) { return data()[i]; }
  size_t size() const { return n_; }

 private:
  size_t n_;
  std::array<int32_t, 4> inline_{};
  std::vector<int32_t> heap_;
};

// A subscript's whole number; 0 or the error number.
int32_t subscriptOf(const Variant& v, int32_t& out) {
  switch (v.type()) {
    case VT::Integer: out = v.intValue(); return 0;
    case VT::Long: out = v.longValue(); return 0;
    case VT::Byte: out = v.byteValue(); return 0;
    case VT::Double: {
      double d = roundHalfEven(v.doubleValue());
      // The negated range test also rejects NaN, since every comparison with NaN is false.
      if (!(d >= -2147483648.0 && d <= 2147483647.0)) return err::Overflow;
      out = static_cast<int32_t>(d);
      return 0;
    }
    case VT::Null: return err::InvalidUseOfNull;
    case VT::Error: case VT::Array: return err::TypeMismatch;
    case VT::String:
      if (!parseNumber(v.stringValue())) return err::TypeMismatch;
      [[fallthrough]];
    default:
      try {
        out = toLong(v);
        return 0;
      } catch (const AutoError& e) {
        return e.number();
      }
  }
}

// The element at the subscripts, or null when they are out of range.
Variant* elementAt(SafeArray& a, const int32_t* subs, size_t n) {
  if (n != a.dims()) return nullptr;
  size_t off = 0, stride = 1;
  for (size_t d = 0; d < n; ++d) {
    const SafeArray::Bound& b = a.bound(d);
    int64_t i = static_cast<int64_t>(subs[d]) - b.lower;
    if (i < 0 || i >= b.count) return nullptr;
    off += static_cast<size_t>(i) * stride;
    stride *= static_cast<size_t>(b.count);
  }
  return &a.data()[off];
}

// A value as a condition: Null counts as False; texts say True or False or hold a number.
// 0 or the error number.
int32_t truthOf(const Variant& v, bool& out) {
  switch (v.type()) {
    case VT::Boolean: out = v.boolValue(); return 0;
    case VT::Null: case VT::Empty: out = false; return 0;
    case VT::Integer: out = v.intValue() != 0; return 0;
    case VT::Long: out = v.longValue() != 0; return 0;
    case VT::String: {
      const std::string& s = v.stringValue();
      if (auto b = parseBoolWord(s)) {
        out = *b;
        return 0;
      }
      auto d = parseNumber(s);
      if (!d) return err::TypeMismatch;
      out = *d != 0;
      return 0;
    }
    default:
      try {
        out = toBool(v);
        return 0;
      } catch (const AutoError& e) {
        return e.number();
      }
  }
}

// Integer and Long operands of the common operators, the arithmetic of loops and counters:
// worked out here, without the general rules. False leaves the case to binaryOp (other
// types, a zero divisor).
inline bool integerFastPath(Op op, const Variant& l, const Variant& r, Variant& out) {
  VT tl = l.type(), tr = r.type();
  if ((tl != VT::Integer && tl != VT::Long) || (tr != VT::Integer && tr != VT::Long)) return false;
  int64_t x = tl == VT::Integer ? l.intValue() : l.longValue();
  int64_t y = tr == VT::Integer ? r.intValue() : r.longValue();
  int64_t v;
  switch (op) {
    case Op::Add: v = x + y; break;
    case Op::Sub: v = x - y; break;
    case Op::Mul: v = x * y; break;
    case Op::Mod:
      // 32-bit division is several times faster than 64-bit; -1 would overflow it.
      if (y == 0) return false;
      // Any x Mod -1 is 0, which also avoids INT32_MIN % -1; both operands already fit in 32 bits
      // because they came from Integer or Long.
      v = y == -1 ? 0 : static_cast<int32_t>(x) % static_cast<int32_t>(y);
      break;
    case Op::Eq: out = Variant(x == y); return true;
    case Op::Ne: out = Variant(x != y); return true;
    case Op::Lt: out = Variant(x < y); return true;
    case Op::Le: out = Variant(x <= y); return true;
    case Op::Gt: out = Variant(x > y); return true;
    case Op::Ge: out = Variant(x >= y); return true;
    default: return false;
  }
  // The result keeps the wider operand type, growing to Long and Double when it must.
  if (tl == VT::Integer && tr == VT::Integer && v >= -32768 && v <= 32767) out = Variant(static_cast<int16_t>(v));
  else if (v >= INT32_MIN && v <= INT32_MAX) out = Variant(static_cast<int32_t>(v));
  else out = Variant(static_cast<double>(v));
  return true;
}

// More elements than this in one array is refused as "Out of memory": a hostile script must
// not make the process allocate and clear gigabytes.
constexpr size_t kMaxArrayElements = size_t{1} << 24;

// Bounds 0..upper of a new array; 0 or the error number.
int32_t arrayBounds(const int32_t* upper, size_t n, std::vector<SafeArray::Bound>& bounds) {
  size_t total = 1;
  for (size_t i = 0; i < n; ++i) {
    if (upper[i] < -1) return err::SubscriptOutOfRange;
    bounds.push_back({0, upper[i] + 1});
    total *= static_cast<size_t>(upper[i] + 1);
    if (total > kMaxArrayElements) return err::OutOfMemory;
  }
  return 0;
}

// The id of Err.Raise, which the interpreter calls without the exception the host's call
// raises.
DispId raiseId(ErrObject& err) {
  static const DispId id = err.memberId("Raise");
  return id;
}

// Walks statements and expressions for one Frame, holding references to the frame, its run state
// and its module. It is built for each block run, and briefly by invokeScriptMember to index or
// store into a field.
class Exec {
 public:
  explicit Exec(Frame& f) : f_(f), rs_(f.rs), mod_(f.mod) {}

  Flow block(const Block& b);
  // For a script object's field or property value indexed by the caller.
  bool index(const Variant& v, std::span<Variant* const> args, Variant& out) { return indexValue(v, args, out); }
  // Public entry points for invokeScriptMember, which reaches assignIndexed and indexValue through
  // a bare Frame.
  bool store(Variant& container, std::span<Variant* const> args, Variant value, bool isSet) {
    return assignIndexed(container, args, std::move(value), isSet);
  }

 private:
  // ---- errors

  bool fail(int32_t n) { return rs_.fail(n); }
  // Like fail, but the fault also carries the name it concerns.
  bool failNamed(int32_t n, std::string_view name) { return rs_.failNamed(n, name); }
  // Zero passes; any other code becomes the fault, so a step can end as `return check(code)`.
  bool check(int32_t code) { return code == 0 || fail(code); }
  // Runs code that may throw (the host's objects, the runtime library); what it throws
  // becomes the fault.
  template <class F>
  bool guarded(F&& f) {
    // ScriptAbort is caught first and marks the fault as an abort, which neither trap nor trapHead
    // will resume past. AutoError keeps its own number. bad_alloc becomes Out of memory. Any other
    // std::exception becomes error 440 carrying its message. Exceptions not derived from
    // std::exception are not caught here.
    try {
      f();
      return true;
    } catch (const ScriptAbort& a) {
      rs_.fail(a.error);
      rs_.fault().abort = true;
      return false;
    } catch (const AutoError& e) {
      return rs_.fail(e);
    } catch (const std::bad_alloc&) {
      return fail(err::OutOfMemory);
    } catch (const std::exception& x) {
      // A host object failed in a way of its own: the script sees an automation error.
      return rs_.fail(440, std::string("Automation error: ") + x.what());
    }
  }
  // A statement failed: On Error Resume Next traps the error and goes on with the next
  // statement; otherwise the error is placed at the statement and passed up.
  bool trap(const Stmt& s);
  // The head of a compound statement failed (a condition, a loop's bounds, a Case value):
  // trapped, execution goes on with the next statement, which is the first of the body.
  bool trapHead() {
    // An aborting fault is never trapped. Otherwise the fault is copied into Err and cleared, and
    // the caller runs the body that follows the failed head.
    if (!f_.resumeNext || rs_.fault().abort) return false;
    rs_.err().capture(rs_.fault());
    rs_.clearFault();
    return true;
  }
  // Checked before every nested expression node, so deep nesting or recursion fails as Out of
  // stack space instead of exhausting the native stack.
  bool deeper() { return !stackExhausted(rs_.stackLimit()) || fail(err::OutOfStackSpace); }

  // ---- statements

  Flow stmt(const Stmt& s);
  Flow body(const Block& b) {
    // The same native stack check, made before entering every nested block.
    if (stackExhausted(rs_.stackLimit())) {
      fail(err::OutOfStackSpace);
      return Flow::Error;
    }
    return block(b);
  }
  // The body of a loop whose head failed under On Error Resume Next: run once. `own` is the
  // loop's own exit (Exit For, Exit Do), which ends it; other exits go on up.
  Flow once(const Block& b, Flow own) {
    // For example, a While loop whose condition fails under Resume Next runs its body one time and
    // then goes on after the loop.
    Flow fl = body(b);
    return fl == own ? Flow::Normal : fl;
  }
  // An object value is reduced to its default value with valueOf before truthOf, so an object
  // whose default member is True counts as True.
  bool condition(const Expr& e, bool& out) {
    Variant v;
    if (!eval(e, v)) return false;
    if (v.isObject() && !guarded([&] { v = valueOf(v); })) return false;
    return check(truthOf(v, out));
  }
  Flow ifStmt(const Stmt& s);
  Flow selectStmt(const Stmt& s);
  Flow forLoop(const Stmt& s);
  Flow forEach(const Stmt& s);
  Flow doLoop(const Stmt& s);
  Flow whileLoop(const Stmt& s);
  Flow withStmt(const Stmt& s);
  bool assignStmt(const Stmt& s);
  bool callStmt(const Expr& t);
  bool dimStmt(const Stmt& s);
  bool redim(const Stmt& s);
  bool erase(const Stmt& s);
  enum class Append { NotHere, Done, Failed };
  Append tryAppend(const Stmt& s);

  // ---- names

  SiteCache& site(uint32_t i) { return f_.state->sites[i]; }
  // Compile-time bindings are returned as stored; only Dynamic ones go through the per-site cache.
  Binding binding(const Expr& e) {
    if (e.bind != BindKind::Dynamic) return e.binding();
    return dynamicBinding(e);
  }
  Binding dynamicBinding(const Expr& e);
  Binding lookupNow(std::string_view name, int32_t implicitSlot);
  // The storage of a variable name; null when the name is not a variable (a procedure, a
  // constant, an object of the host).
  bool address(const Expr& e, bool forWrite, Variant*& out);
  bool variableAt(const Binding& b, const Expr& e, bool forWrite, Variant*& out);
  [[gnu::noinline]] bool readName(const Expr& e, Variant& out);

  // ---- expressions

  bool eval(const Expr& e, Variant& out);
  // The unit's string constants are turned into Variants lazily, once per unit state; later
  // evaluations copy the cached Variant.
  const Variant& text(uint32_t i) {
    Variant& t = f_.state->texts[i];
    if (!t.isString()) t = Variant(f_.unit->texts[i]);
    return t;
  }
  // The Integer and Long fast path is tried first; everything it declines goes through the general
  // operators.
  bool apply(Op op, const Variant& l, const Variant& r, Variant& out) {
    return integerFastPath(op, l, r, out) || applyAny(op, l, r, out);
  }
  // The cases of eval that need more than a few instructions live in functions of their own,
  // so eval itself stays small: it runs for every node.
  [[gnu::noinline]] bool applyAny(Op op, const Variant& l, const Variant& r, Variant& out) {
    int32_t code = 0;
    if (!guarded([&] { code = binaryOp(op, l, r, out); })) return false;
    return check(code);
  }
  [[gnu::noinline]] bool binary(const Expr& e, Variant& out);
  [[gnu::noinline]] bool chain(const Expr& e, Variant& out);
  [[gnu::noinline]] bool unary(const Expr& e, Variant& out);
  // Let semantics: an object value becomes its default member's value; anything else is left
  // unchanged.
  bool letValue(Variant& v) {
    if (!v.isObject()) return true;
    return guarded([&] { v = valueOf(v); });
  }

  [[gnu::noinline]] bool evalCall(const Expr& e, Variant& out);
  bool callName(const Expr& callee, ExprList args, Variant& out);
  bool callBuiltin(uint32_t index, ExprList args, Variant& out);
  [[gnu::noinline]] bool callMember(const Expr& member, ExprList args, uint8_t kind, Variant& out);
  bool memberObject(const Expr& member, Variant& holder, AutoObject*& out);
  bool invokeMember(const Expr& member, AutoObject* o, uint8_t kind, std::span<Variant* const> args, Variant& out);
  bool invokeHost(AutoObject* obj, DispId id, uint8_t kind, std::span<Variant* const> args, Variant& out);
  bool indexValue(const Variant& v, std::span<Variant* const> args, Variant& out, uint8_t kind = kMethod | kGet);
  bool assignIndexed(Variant& container, std::span<Variant* const> args, Variant value, bool isSet);
  [[gnu::noinline]] bool newObject(const Expr& e, Variant& out);

  bool subscripts(ExprList args, Subscripts& subs);
  bool subscripts(std::span<Variant* const> args, Subscripts& subs);
  bool readElement(const Expr& callee, ExprList args, Variant& out, bool& done);

  bool assign(const Expr& target, Variant value, bool isSet);
  bool assignName(const Expr& target, Variant value, bool isSet);
  bool assignCall(const Expr& target, Variant value, bool isSet);

  // Argument lists: addresses of variables passed by reference, values otherwise.
  struct Args {
    // temps holds evaluated argument values. ptrs is what the callee sees: the address of a temp,
    // or a variable's own address for arguments passed by reference.
    SmallBuffer<Variant, 8> temps;
    SmallBuffer<Variant*, 8> ptrs;
    ByRefElements elements;
    explicit Args(size_t n) : temps(n), ptrs(n) {}
    std::span<Variant* const> span() { return std::span<Variant* const>(ptrs.data(), ptrs.size()); }
  };
  bool prepare(Args& a, ExprList exprs);
  void writeBack(Args& a);
  // A method of a script object runs in the object's own module. Array elements passed by
  // reference are written back only when the call succeeded.
  bool callProc(const Procedure& p, ScriptObject* me, Args& a, Variant& out) {
    bool ok = callProcedure(me ? me->module() : mod_, p, me, a.span(), out);
    if (ok) writeBack(a);
    return ok;
  }

  Frame& f_;
  RunState& rs_;
  Module& mod_;
};

// ---- errors

bool Exec::trap(const Stmt& s) {
  // Aborts are never trapped. Under Resume Next the fault goes into Err and is cleared, and true
  // lets block go on with the next statement. Otherwise only the first statement the fault passes
  // through places it: an error inside an If body keeps the position of the inner statement, not
  // of the If.
  Fault& ft = rs_.fault();
  if (ft.abort) return false;
  if (f_.resumeNext) {
    rs_.err().capture(ft);
    rs_.clearFault();
    return true;
  }
  if (!ft.placed) {
    ft.placed = true;
    ft.pos = s.pos;
    ft.where = f_.unit->source;
  }
  return false;
}

// ---- names

Binding Exec::lookupNow(std::string_view name, int32_t implicitSlot) {
  // Lookup order: module globals, then host objects by name, then the members of host objects that
  // add their members to the namespace, in object order with the first match winning, and last the
  // implicit local slot when the compiler gave one (implicitSlot >= 0). If nothing matches, b is
  // returned as default-constructed.
  Binding b;
  int g = mod_.find(name);
  if (g >= 0) {
    b.kind = BindKind::Global;
    b.index = static_cast<uint32_t>(g);
    return b;
  }
  if (int o = rs_.findObject(name); o >= 0) {
    b.kind = BindKind::NamedObject;
    b.index = static_cast<uint32_t>(o);
    return b;
  }
  for (size_t i = 0; i < rs_.objectCount(); ++i) {
    const NamedObject* no = rs_.object(i);
    if (!no || !no->addMembers) continue;
    DispId id = no->object->memberId(name);
    if (id != kDispUnknown) {
      b.kind = BindKind::ObjectMember;
      b.index = static_cast<uint32_t>(i);
      b.extra = id;
      return b;
    }
  }
  if (implicitSlot >= 0) {
    b.kind = BindKind::Local;
    b.index = static_cast<uint32_t>(implicitSlot);
  }
  return b;
}

// Names unknown when the code was compiled: globals added later, objects of the host, or an
// implicit local. The answer holds until the module or the host's objects change.
Binding Exec::dynamicBinding(const Expr& e) {
  // The cached answer is used while both the module's version and the host object count are
  // unchanged; a change in either forces a fresh lookup, for example when a later unit adds a
  // global.
  SiteCache& c = site(e.name.site);
  uint32_t version = mod_.version();
  uint32_t objects = static_cast<uint32_t>(rs_.objectCount());
  if (c.version == version && c.objects == objects) return c.found;
  c.found = lookupNow(*e.name.id, e.name.extra);
  c.version = version;
  c.objects = objects;
  return c.found;
}

// out stays null with a true result for names that are not storage (procedures, classes, builtins,
// host members), so callers fall back to a call or a property. Constants can be read but refuse
// writes with Illegal assignment, and unresolved names fail as undefined variables.
bool Exec::variableAt(const Binding& b, const Expr& e, bool forWrite, Variant*& out) {
  out = nullptr;
  switch (b.kind) {
    case BindKind::Local: out = f_.slots[b.index]; return true;
    case BindKind::RetVal: out = &f_.result; return true;
    case BindKind::Global: {
      SlotState& g = mod_.slot(b.index);
      if (g.kind == GlobalKind::Variable) out = &g.value;
      else if (forWrite && g.kind == GlobalKind::Const) return fail(err::IllegalAssignment);
      return true;
    }
    case BindKind::Field: out = &f_.me->field(b.index); return true;
    case BindKind::Const: return forWrite ? fail(err::IllegalAssignment) : true;
    case BindKind::Unresolved: return failNamed(err::VariableUndefined, e.nameText());
    default: return true;
  }
}

// Expressions other than names have no storage: reading returns null so the caller evaluates them
// instead, while writing is an Illegal assignment.
bool Exec::address(const Expr& e, bool forWrite, Variant*& out) {
  if (e.kind != ExprKind::Name) {
    // A constant in the place of a variable.
    out = nullptr;
    return !forWrite || fail(err::IllegalAssignment);
  }
  return variableAt(binding(e), e, forWrite, out);
}

// A global procedure named without parentheses is called with no arguments, and a class name is a
// Type mismatch. Bindings with no storage of their own (class members, builtins, host objects and
// their members) go through callName with an empty argument list.
bool Exec::readName(const Expr& e, Variant& out) {
  Binding b = binding(e);
  switch (b.kind) {
    case BindKind::Local: out = *f_.slots[b.index]; return true;
    case BindKind::RetVal: out = f_.result; return true;
    case BindKind::Field: out = f_.me->field(b.index); return true;
    case BindKind::Global: {
      SlotState& g = mod_.slot(b.index);
      switch (g.kind) {
        case GlobalKind::Variable: case GlobalKind::Const: out = g.value; return true;
        case GlobalKind::Procedure: {
          if (!g.proc) return fail(err::TypeMismatch);
          Args a(0);
          return callProc(*g.proc, nullptr, a, out);
        }
        default: return fail(err::TypeMismatch);
      }
    }
    case BindKind::Unresolved: return failNamed(err::VariableUndefined, e.nameText());
    default: return callName(e, ExprList{nullptr, 0}, out);
  }
}

// Args must hold at least exprs.size() entries. A variable name passes its own address. An array
// element is copied into a temp and recorded so writeBack can store it after the call. Everything
// else is evaluated into a temp.
bool Exec::prepare(Args& a, ExprList exprs) {
  for (size_t i = 0; i < exprs.size(); ++i) {
    const Expr& x = *exprs[i];
    a.ptrs[i] = &a.temps[i];
    if (x.kind == ExprKind::Missing) {
      // An omitted argument, as in f(, 2), reaches the callee as the Missing value.
      a.temps[i] = Variant::missing();
    } else if (x.kind == ExprKind::Name) {
      Variant* p;
      if (!address(x, false, p)) return false;
      // A name with no storage, such as a function, is read, which calls it without arguments.
      if (p) a.ptrs[i] = p;
      else if (!readName(x, a.temps[i])) return false;
    } else if (x.kind == ExprKind::Call && x.call.callee->kind == ExprKind::Name) {
      // An array element is passed by reference too.
      Variant* arr;
      if (!address(*x.call.callee, false, arr)) return false;
      if (arr && arr->isArray()) {
        Subscripts subs(x.call.count);
        if (!subscripts(x.args(), subs)) return false;
        // The subscripts may run code that replaces the array, so the name is looked up again
        // before the element is taken.
        if (!address(*x.call.callee, false, arr)) return false;
        if (!arr || !arr->isArray()) return fail(err::TypeMismatch);
        Variant* el = elementAt(*arr->arrayValue(), subs.data(), subs.size());
        if (!el) return fail(err::SubscriptOutOfRange);
        a.temps[i] = *el;
        a.elements.add(x.call.callee, i, subs.data(), subs.size());
      } else if (!eval(x, a.temps[i])) {
        return false;
      }
    } else if (!eval(x, a.temps[i])) {
      return false;
    }
  }
  return true;
}

// Every recorded element is found again by name, because the call may have replaced the variable.
// If the name no longer yields an array, any fault from the lookup is cleared and that element is
// dropped. The value written back is whatever the callee left in its temp.
void Exec::writeBack(Args& a) {
  for (size_t k = 0; k < a.elements.size(); ++k) {
    const ByRefElements::Element& el = a.elements[k];
    Variant* arr;
    if (!address(*el.array, false, arr) || !arr || !arr->isArray()) {
      rs_.clearFault();
      continue;
    }
    // The array may have changed shape during the call: then the element is gone.
    if (Variant* v = elementAt(arr->mutableArray(), a.elements.subscripts(el), el.count)) *v = a.temps[el.arg];
  }
}

// The argument count is checked against the builtin's range before any argument is evaluated.
// Every argument is evaluated into a value, with omitted ones passed as Missing.
bool Exec::callBuiltin(uint32_t index, ExprList args, Variant& out) {
  const BuiltinDef& d = builtin(static_cast<int>(index));
  if (args.size() < d.minArgs || args.size() > d.maxArgs) return fail(err::WrongArgCount);
  SmallBuffer<Variant, 8> vals(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i]->kind == ExprKind::Missing) vals[i] = Variant::missing();
    else if (!eval(*args[i], vals[i])) return false;
  }
  CallContext ctx{rs_, &mod_, f_.proc, f_.slots, f_.me};
  if (!guarded([&] { out = d.fn(ctx, std::span<Variant>(vals.data(), args.size())); })) return false;
  // A builtin may also raise without an exception (CallContext::raise).
  return !rs_.failed();
}

// Dispatches on what the name is bound to. Script procedures and class members get prepared
// argument lists with write-back. A host object named without arguments yields the object itself,
// and with arguments its default member is called. A host member is called by its bound id.
bool Exec::callName(const Expr& callee, ExprList argExprs, Variant& out) {
  Binding b = binding(callee);
  switch (b.kind) {
    case BindKind::Global: {
      SlotState& g = mod_.slot(b.index);
      if (g.kind == GlobalKind::Procedure && g.proc) {
        const Procedure& p = *g.proc;
        Args a(argExprs.size());
        if (!prepare(a, argExprs)) return false;
        return callProc(p, nullptr, a, out);
      }
      if (g.kind == GlobalKind::Class) return fail(err::TypeMismatch);
      break;
    }
    case BindKind::ClassMember: {
      Args a(argExprs.size());
      if (!prepare(a, argExprs)) return false;
      // Holds a reference to Me for the call's length, in case the member releases the last other
      // reference to the object.
      Ref<ScriptObject> me(f_.me);
      if (!invokeScriptMember(*me, static_cast<int>(b.index), kMethod | kGet, a.span(), out)) return false;
      writeBack(a);
      return true;
    }
    case BindKind::Builtin: return callBuiltin(b.index, argExprs, out);
    case BindKind::NamedObject: {
      const NamedObject* no = rs_.object(b.index);
      if (!no) return fail(err::ObjectRequired);
      Variant obj(no->object);
      if (argExprs.empty()) {
        out = std::move(obj);
        return true;
      }
      Args a(argExprs.size());
      if (!prepare(a, argExprs)) return false;
      if (!indexValue(obj, a.span(), out)) return false;
      writeBack(a);
      return true;
    }
    case BindKind::ObjectMember: {
      const NamedObject* no = rs_.object(b.index);
      if (!no) return fail(err::ObjectRequired);
      Ref<AutoObject> obj = no->object;
      Args a(argExprs.size());
      if (!prepare(a, argExprs)) return false;
      if (!invokeHost(obj.get(), b.extra, kMethod | kGet, a.span(), out)) return false;
      writeBack(a);
      return true;
    }
    case BindKind::Unresolved: return failNamed(err::VariableUndefined, callee.nameText());
    default: break;
  }
  // A variable: element of an array, or the default member of an object.
  Variant v;
  if (!readName(callee, v)) return false;
  if (argExprs.empty()) {
    out = std::move(v);
    return true;
  }
  if (!v.isArray() && !v.isObject()) return failNamed(err::TypeMismatch, callee.nameText());
  Args a(argExprs.size());
  if (!prepare(a, argExprs)) return false;
  if (!indexValue(v, a.span(), out)) return false;
  writeBack(a);
  return true;
}

// ---- arrays

bool Exec::subscripts(ExprList args, Subscripts& subs) {
  // Evaluated left to right and stopped at the first failure. An omitted subscript, as in a(, 1),
  // is a Type mismatch.
  for (size_t i = 0; i < args.size(); ++i) {
    Variant v;
    if (args[i]->kind == ExprKind::Missing) return fail(err::TypeMismatch);
    if (!eval(*args[i], v)) return false;
    if (!check(subscriptOf(v, subs[i]))) return false;
  }
  return true;
}

bool Exec::subscripts(std::span<Variant* const> args, Subscripts& subs) {
  for (size_t i = 0; i < args.size(); ++i)
    if (!check(subscriptOf(*args[i], subs[i]))) return false;
  return true;
}

// a(i, j) where a is a variable holding an array: read in place, without copying the array
// or building an argument list. `done` is false when the name is not such a variable.
bool Exec::readElement(const Expr& callee, ExprList args, Variant& out, bool& done) {
  // done stays false when the name has no storage or does not hold an array, and the caller then
  // treats the name as a call.
  done = false;
  Variant* var;
  if (!address(callee, false, var)) return false;
  if (!var || !var->isArray()) return true;
  done = true;
  Subscripts subs(args.size());
  if (!subscripts(args, subs)) return false;
  // The subscripts may have run code that changed the variable.
  if (!address(callee, false, var)) return false;
  // If the subscripts replaced the array with something else, this is a Type mismatch rather than
  // a fall back to a call.
  if (!var || !var->isArray()) return fail(err::TypeMismatch);
  Variant* el = elementAt(*var->arrayValue(), subs.data(), subs.size());
  if (!el) return fail(err::SubscriptOutOfRange);
  out = *el;
  return true;
}

// obj(args): an array element or the object's default member.
bool Exec::indexValue(const Variant& v, std::span<Variant* const> args, Variant& out, uint8_t kind) {
  // Script objects are reached through their class's default member index, host objects through
  // the id of the empty member name. kind defaults to a method call or property read.
  if (v.isArray()) {
    Subscripts subs(args.size());
    if (!subscripts(args, subs)) return false;
    Variant* el = elementAt(*v.arrayValue(), subs.data(), subs.size());
    if (!el) return fail(err::SubscriptOutOfRange);
    out = *el;
    return true;
  }
  if (v.isObject()) {
    AutoObject* o = v.objectValue();
    if (!o) return fail(err::ObjectRequired);
    if (ScriptObject* so = ScriptObject::from(o)) {
      if (so->cls().defaultMember < 0) return fail(err::NotSupported);
      return invokeScriptMember(*so, so->cls().defaultMember, kind, args, out);
    }
    DispId id = o->memberId("");
    if (id == kDispUnknown) return fail(err::NotSupported);
    return invokeHost(o, id, kind, args, out);
  }
  return fail(err::TypeMismatch);
}

// container(args) = value, for arrays and default members.
bool Exec::assignIndexed(Variant& container, std::span<Variant* const> args, Variant value, bool isSet) {
  if (container.isArray()) {
    Subscripts subs(args.size());
    if (!subscripts(args, subs)) return false;
    Variant* el = elementAt(container.mutableArray(), subs.data(), subs.size());
    if (!el) return fail(err::SubscriptOutOfRange);
    *el = std::move(value);
    return true;
  }
  if (container.isObject()) {
    AutoObject* o = container.objectValue();
    if (!o) return fail(err::ObjectRequired);
    // One pointer for each index plus one for the value.
    SmallBuffer<Variant*, 8> all(args.size() + 1);
    for (size_t i = 0; i < args.size(); ++i) all[i] = args[i];
    all[args.size()] = &value;
    std::span<Variant* const> span(all.data(), all.size());
    Variant ignored;
    if (ScriptObject* so = ScriptObject::from(o)) {
      if (so->cls().defaultMember < 0) return fail(err::NotSupported);
      return invokeScriptMember(*so, so->cls().defaultMember, isSet ? kSet : kLet, span, ignored);
    }
    DispId id = o->memberId("");
    if (id == kDispUnknown) return fail(err::NotSupported);
    return invokeHost(o, id, isSet ? kSet : kLet, span, ignored);
  }
  return fail(err::TypeMismatch);
}

// ---- members

// Calls a host object's member with the arguments copied into one array; arguments the
// member changed are written back to the caller's variables (by reference).
bool Exec::invokeHost(AutoObject* obj, DispId id, uint8_t kind, std::span<Variant* const> args, Variant& out) {
  // Arguments are copied into one contiguous array for the host. After a successful call, each
  // copy the member changed (sameAs false) is moved back into the caller's variable; copies left
  // unchanged are not written.
  SmallBuffer<Variant, 8> vals(args.size());
  for (size_t i = 0; i < args.size(); ++i) vals[i] = *args[i];
  std::span<Variant> span(vals.data(), args.size());
  // Err.Raise is handled without going through the host's invoke. raised fills a Fault that
  // replaces the current one, and the call reports failure so the error travels like any other
  // run-time error.
  if (obj == &rs_.err() && id == raiseId(rs_.err())) {
    // Err.Raise: the error goes straight to the fault.
    Fault f;
    if (!guarded([&] { rs_.err().raised(span, f); })) return false;
    rs_.fault() = std::move(f);
    return false;
  }
  if (!guarded([&] { out = obj->invoke(id, kind, span); })) return false;
  for (size_t i = 0; i < args.size(); ++i)
    if (!vals[i].sameAs(*args[i])) *args[i] = std::move(vals[i]);
  return true;
}

// The object a member expression applies to; `holder` keeps it alive.
bool Exec::memberObject(const Expr& m, Variant& holder, AutoObject*& out) {
  // `.Name` with no object expression uses the innermost With object, and outside a With it fails
  // as Object required.
  if (!m.member.object) {
    if (!f_.with) return fail(err::ObjectRequired);
    holder = f_.with->object;
  } else if (!eval(*m.member.object, holder)) {
    return false;
  }
  // A member of Nothing, as of any value that is no object, needs an object.
  if (!holder.isObject() || !holder.objectValue()) return fail(err::ObjectRequired);
  out = holder.objectValue();
  return true;
}

// Invokes member `m` of `o`: script objects directly (their private members through Me
// only), host objects late-bound; the member found is cached per site and member table.
bool Exec::invokeMember(const Expr& m, AutoObject* o, uint8_t kind, std::span<Variant* const> args, Variant& out) {
  // Members are cached per site under the object's member table key. For script objects even a
  // negative index is cached, so a missing member is not searched for again on the same class.
  // Private members are reachable only when the object is the current Me.
  SiteCache& c = site(m.member.site);
  const void* key = o->memberTableKey();
  if (ScriptObject* so = ScriptObject::from(o)) {
    int idx;
    if (key == c.memberKey) {
      idx = c.memberId;
    } else {
      idx = so->cls().findMember(*m.member.id);
      c.memberKey = key;
      c.memberId = idx;
    }
    if (idx < 0 || (!so->cls().members[static_cast<size_t>(idx)].isPublic && so != f_.me))
      return failNamed(err::NotSupported, *m.member.id);
    return invokeScriptMember(*so, idx, kind, args, out);
  }
  DispId id = kDispUnknown;
  // A null key is never taken as a cache hit, and a failed host lookup is not cached.
  if (key && key == c.memberKey) {
    id = c.memberId;
  } else {
    if (!guarded([&] { id = o->memberId(*m.member.id); })) return false;
    if (id == kDispUnknown) return failNamed(err::NotSupported, *m.member.id);
    c.memberKey = key;
    c.memberId = id;
  }
  if (invokeHost(o, id, kind, args, out)) return true;
  // obj.List(i) where List takes no index: read List, then index what it gave.
  if (rs_.fault().number != err::WrongArgCount || args.empty() || (kind & (kLet | kSet))) return false;
  rs_.clearFault();
  Variant whole;
  if (!invokeHost(o, id, kind, {}, whole)) return false;
  return indexValue(whole, args, out);
}

bool Exec::callMember(const Expr& m, ExprList argExprs, uint8_t kind, Variant& out) {
  // The object expression is evaluated before the arguments; holder keeps the object alive for the
  // whole call.
  Variant holder;
  AutoObject* o;
  if (!memberObject(m, holder, o)) return false;
  Args a(argExprs.size());
  if (!prepare(a, argExprs)) return false;
  if (!invokeMember(m, o, kind, a.span(), out)) return false;
  writeBack(a);
  return true;
}

// A name with arguments first tries an in-place array read. Any other callee is evaluated first: a
// non-object with no arguments is returned as it is, and an object, even with no arguments, goes
// through its default member.
bool Exec::evalCall(const Expr& e, Variant& out) {
  const Expr& callee = *e.call.callee;
  switch (callee.kind) {
    case ExprKind::Name: {
      if (e.call.count > 0) {
        bool done;
        if (!readElement(callee, e.args(), out, done)) return false;
        if (done) return true;
      }
      return callName(callee, e.args(), out);
    }
    case ExprKind::Member: return callMember(callee, e.args(), kMethod | kGet, out);
    default: {
      Variant v;
      if (!eval(callee, v)) return false;
      if (e.call.count == 0 && !v.isObject()) {
        out = std::move(v);
        return true;
      }
      Args a(e.call.count);
      if (!prepare(a, e.args())) return false;
      if (!indexValue(v, a.span(), out)) return false;
      writeBack(a);
      return true;
    }
  }
}

bool Exec::newObject(const Expr& e, Variant& out) {
  // The class a name means is cached per site while the module's names stay the same.
  SiteCache& c = site(e.newObject.site);
  // Only the module's version is checked here, not the host object count, since a New only looks
  // for module classes and builtin classes.
  if (c.version != mod_.version()) {
    c.found.index = static_cast<uint32_t>(mod_.find(*e.newObject.id));
    c.version = mod_.version();
  }
  // find returns -1 for an unknown name, and that value survives the round trip through the
  // unsigned cache field.
  int g = static_cast<int32_t>(c.found.index);
  // A global slot that is a Class but has no class declaration falls through to the builtin
  // classes, then to Class not defined.
  if (g >= 0 && mod_.slot(static_cast<uint32_t>(g)).kind == GlobalKind::Class && mod_.slot(static_cast<uint32_t>(g)).cls) {
    Ref<ScriptObject> obj;
    if (!ScriptObject::create(*mod_.slot(static_cast<uint32_t>(g)).cls, mod_, obj)) return false;
    out = Variant(Ref<AutoObject>(std::move(obj)));
    return true;
  }
  if (const BuiltinClassDef* b = findBuiltinClass(*e.newObject.id)) return guarded([&] { out = Variant(b->create()); });
  return failNamed(err::ClassNotDefined, *e.newObject.id);
}

// ---- expressions

bool Exec::eval(const Expr& e, Variant& out) {
  switch (e.kind) {
    case ExprKind::Literal: out = *e.literal; return true;
    case ExprKind::Text: out = text(e.text); return true;
    case ExprKind::Name:
      // Names bound to locals at compile time are read straight from their slot, without going
      // through a Binding.
      if (e.bind == BindKind::Local) {
        out = *f_.slots[e.name.index];
        return true;
      }
      return readName(e, out);
    // Each node that nests further checks the native stack first; leaf nodes do not.
    case ExprKind::Binary: return deeper() && binary(e, out);
    case ExprKind::Chain: return deeper() && chain(e, out);
    case ExprKind::Unary: return deeper() && unary(e, out);
    case ExprKind::Paren: return deeper() && eval(*e.binary.left, out);
    case ExprKind::Call: return deeper() && evalCall(e, out);
    case ExprKind::Member: return deeper() && callMember(e, ExprList{nullptr, 0}, kMethod | kGet, out);
    case ExprKind::Me:
      // Me outside a class method is Object required.
      if (!f_.me) return fail(err::ObjectRequired);
      out = Variant(Ref<AutoObject>(f_.me));
      return true;
    case ExprKind::New: return newObject(e, out);
    case ExprKind::Missing: out = Variant::missing(); return true;
  }
  return true;
}

bool Exec::binary(const Expr& e, Variant& out) {
  Variant l, r;
  // Both sides are always evaluated, left first, so And and Or never short-circuit.
  if (!eval(*e.binary.left, l) || !eval(*e.binary.right, r)) return false;
  // The in-place append is used only when the left side is a String and the right is not an
  // object, Null or array; those cases keep the general concatenation rules.
  if (e.op == Op::Concat && l.isString() && !r.isObject() && !r.isNull() && !r.isArray()) {
    // The left text is often a fresh temporary: append to it in place.
    if (!check(appendText(l, r))) return false;
    out = std::move(l);
    return true;
  }
  return apply(e.op, l, r, out);
}

// A run of operators of one precedence, left to right.
bool Exec::chain(const Expr& e, Variant& out) {
  // Left to right: a - b + c is worked out as (a - b) + c, and a run of & appends into the
  // accumulator in place.
  Variant acc;
  if (!eval(*e.chain.first, acc)) return false;
  for (uint32_t i = 0; i < e.chain.count; ++i) {
    const ChainLink& link = e.chain.links[i];
    Variant r;
    if (!eval(*link.operand, r)) return false;
    if (link.op == Op::Concat && acc.isString() && !r.isObject() && !r.isNull() && !r.isArray()) {
      if (!check(appendText(acc, r))) return false;
      continue;
    }
    Variant next;
    if (!apply(link.op, acc, r, next)) return false;
    acc = std::move(next);
  }
  out = std::move(acc);
  return true;
}

bool Exec::unary(const Expr& e, Variant& out) {
  Variant v;
  if (!eval(*e.binary.left, v)) return false;
  int32_t code = 0;
  // Neg means negation, and every other unary operator is taken as Not.
  if (!guarded([&] { code = e.op == Op::Neg ? negate(v, out) : logicalNot(v, out); })) return false;
  return check(code);
}

// ---- assignment

bool Exec::assignName(const Expr& target, Variant value, bool isSet) {
  // Variable storage is assigned directly. A class member becomes a property Let or Set on Me, and
  // a host member of a global object a Let or Set through invokeHost. Anything else, such as a
  // procedure or a builtin name, is an Illegal assignment.
  Binding b = binding(target);
  Variant* p;
  if (!variableAt(b, target, true, p)) return false;
  if (p) {
    *p = std::move(value);
    return true;
  }
  Variant* args[1] = {&value};
  Variant ignored;
  switch (b.kind) {
    case BindKind::ClassMember: {
      Ref<ScriptObject> me(f_.me);
      return invokeScriptMember(*me, static_cast<int>(b.index), isSet ? kSet : kLet, args, ignored);
    }
    case BindKind::ObjectMember: {
      const NamedObject* no = rs_.object(b.index);
      if (!no) return fail(err::ObjectRequired);
      Ref<AutoObject> obj = no->object;
      return invokeHost(obj.get(), b.extra, isSet ? kSet : kLet, args, ignored);
    }
    default: return fail(err::IllegalAssignment);
  }
}

bool Exec::assignCall(const Expr& target, Variant value, bool isSet) {
  // The value was evaluated by the caller before this runs, so in a(f()) = g(), g runs before f.
  const Expr& callee = *target.call.callee;
  ExprList idxExprs = target.args();
  uint8_t kind = isSet ? kSet : kLet;
  if (callee.kind == ExprKind::Name) {
    Binding b = binding(callee);
    Variant* p;
    if (!variableAt(b, callee, true, p)) return false;
    // a(i) = v on an array variable writes straight into the element; the variable is looked up
    // again after the subscripts in case they replaced it.
    if (p && p->isArray()) {
      // a(i) = v: subscripts straight into the array.
      Subscripts subs(idxExprs.size());
      if (!subscripts(idxExprs, subs)) return false;
      if (!variableAt(b, callee, true, p)) return false;
      if (!p || !p->isArray()) return fail(err::TypeMismatch);
      Variant* el = elementAt(p->mutableArray(), subs.data(), subs.size());
      if (!el) return fail(err::SubscriptOutOfRange);
      *el = std::move(value);
      return true;
    }
  }
  // One extra argument slot holds the value, placed after prepare has filled the index arguments.
  Args a(idxExprs.size() + 1);
  if (!prepare(a, idxExprs)) return false;
  a.temps[idxExprs.size()] = std::move(value);
  a.ptrs[idxExprs.size()] = &a.temps[idxExprs.size()];
  std::span<Variant* const> all = a.span();
  std::span<Variant* const> idx = all.first(idxExprs.size());
  Variant ignored;
  if (callee.kind == ExprKind::Name) {
    Binding b = binding(callee);
    Variant* p;
    if (!variableAt(b, callee, true, p)) return false;
    // A variable that is not an array here (or became one during prepare) is indexed: an element
    // for an array, the default member for an object.
    if (p) return assignIndexed(*p, idx, std::move(*all.back()), isSet);
    if (b.kind == BindKind::ClassMember) {
      Ref<ScriptObject> me(f_.me);
      return invokeScriptMember(*me, static_cast<int>(b.index), kind, all, ignored);
    }
    if (b.kind == BindKind::ObjectMember) {
      const NamedObject* no = rs_.object(b.index);
      if (!no) return fail(err::ObjectRequired);
      Ref<AutoObject> obj = no->object;
      return invokeHost(obj.get(), b.extra, kind, all, ignored);
    }
    // Any other name, such as a function, is read first, and its result is indexed and assigned
    // into.
    Variant holder;
    if (!readName(callee, holder)) return false;
    return assignIndexed(holder, idx, std::move(*all.back()), isSet);
  }
  if (callee.kind == ExprKind::Member) {
    Variant holder;
    AutoObject* o;
    if (!memberObject(callee, holder, o)) return false;
    return invokeMember(callee, o, kind, all, ignored);
  }
  Variant holder;
  if (!eval(callee, holder)) return false;
  return assignIndexed(holder, idx, std::move(*all.back()), isSet);
}

bool Exec::assign(const Expr& target, Variant value, bool isSet) {
  // Set needs an object value (Nothing included). Let reduces an object to its default value
  // before the target is touched.
  if (isSet) {
    if (!value.isObject()) return fail(err::ObjectRequired);
  } else if (!letValue(value)) {
    return false;
  }
  switch (target.kind) {
    case ExprKind::Name: return assignName(target, std::move(value), isSet);
    case ExprKind::Member: {
      Variant holder;
      AutoObject* o;
      if (!memberObject(target, holder, o)) return false;
      Variant* args[1] = {&value};
      Variant ignored;
      return invokeMember(target, o, isSet ? kSet : kLet, args, ignored);
    }
    case ExprKind::Call: return assignCall(target, std::move(value), isSet);
    default: return fail(err::IllegalAssignment);
  }
}

// s = s & piece [& piece...]: append in place, so building a text in a loop takes time in
// proportion to its length, not to its square.
Exec::Append Exec::tryAppend(const Stmt& s) {
  // Taken only when every operator is & and the first operand is the target name itself (the same
  // name id). NotHere is returned before anything is evaluated unless the target's storage holds a
  // String. Failed means a fault is already set.
  const Expr& target = *s.assign.target;
  const Expr& v = *s.assign.value;
  const Expr* first;
  uint32_t n;
  if (v.kind == ExprKind::Binary && v.op == Op::Concat) {
    first = v.binary.left;
    n = 1;
  } else if (v.kind == ExprKind::Chain) {
    for (uint32_t i = 0; i < v.chain.count; ++i)
      if (v.chain.links[i].op != Op::Concat) return Append::NotHere;
    first = v.chain.first;
    n = v.chain.count;
  } else {
    return Append::NotHere;
  }
  if (first->kind != ExprKind::Name || first->name.id != target.name.id) return Append::NotHere;
  Variant* slot;
  if (!address(target, true, slot)) return Append::Failed;
  if (!slot || !slot->isString()) return Append::NotHere;
  // Evaluate every piece before touching the text: a piece may read the variable.
  auto piece = [&](uint32_t i) -> const Expr& { return v.kind == ExprKind::Binary ? *v.binary.right : *v.chain.links[i].operand; };
  SmallBuffer<Variant, 8> vals(n);
  for (uint32_t i = 0; i < n; ++i)
    if (!eval(piece(i), vals[i])) return Append::Failed;
  // A piece may have changed the variable, so its storage is found again after all pieces are
  // evaluated.
  if (!address(target, true, slot)) return Append::Failed;
  // If the variable no longer holds a String, the text is built with the general concatenation and
  // assigned normally.
  if (!slot || !slot->isString()) {
    Variant acc;
    if (slot) acc = *slot;
    else if (!readName(target, acc)) return Append::Failed;
    for (uint32_t i = 0; i < n; ++i) {
      Variant next;
      if (!apply(Op::Concat, acc, vals[i], next)) return Append::Failed;
      acc = std::move(next);
    }
    return assign(target, std::move(acc), false) ? Append::Done : Append::Failed;
  }
  for (uint32_t i = 0; i < n; ++i) {
    // Objects and arrays go through the general concatenation rules; other pieces are appended in
    // place. Example: s = s & "a" & 1 appends "a", then 1, to s.
    if (vals[i].isObject() || vals[i].isArray()) {
      Variant next;
      if (!apply(Op::Concat, *slot, vals[i], next)) return Append::Failed;
      *slot = std::move(next);
    } else if (!check(appendText(*slot, vals[i]))) {
      return Append::Failed;
    }
  }
  return Append::Done;
}

// ---- statements

Flow Exec::block(const Block& b) {
  // A trapped error goes on with the next statement of the same block; any exit returns at once to
  // the enclosing construct.
  for (const Stmt* s : b) {
    Flow fl = stmt(*s);
    if (fl == Flow::Normal) continue;
    if (fl != Flow::Error) return fl;
    if (!trap(*s)) return Flow::Error;
  }
  return Flow::Normal;
}

bool Exec::assignStmt(const Stmt& s) {
  const Expr& target = *s.assign.target;
  // A name target first tries the in-place append. Other non-object values are stored straight
  // into variable storage; objects, and targets with no storage, go through assign so Let takes
  // their default value.
  if (target.kind == ExprKind::Name) {
    Append a = tryAppend(s);
    if (a != Append::NotHere) return a == Append::Done;
    Variant v;
    if (!eval(*s.assign.value, v)) return false;
    if (!v.isObject()) {
      Variant* p;
      if (!address(target, true, p)) return false;
      if (p) {
        *p = std::move(v);
        return true;
      }
    }
    return assign(target, std::move(v), false);
  }
  Variant v;
  if (!eval(*s.assign.value, v)) return false;
  return assign(target, std::move(v), false);
}

// A bare name is called with no arguments. A Call expression on an array variable reads the
// element and discards it.
bool Exec::callStmt(const Expr& t) {
  Variant ignored;
  switch (t.kind) {
    case ExprKind::Call: return evalCall(t, ignored);
    case ExprKind::Name: return callName(t, ExprList{nullptr, 0}, ignored);
    default: return eval(t, ignored);
  }
}

Flow Exec::stmt(const Stmt& s) {
  auto done = [](bool ok) { return ok ? Flow::Normal : Flow::Error; };
  switch (s.kind) {
    case StmtKind::Assign: return done(assignStmt(s));
    case StmtKind::Set: {
      Variant v;
      if (!eval(*s.assign.value, v)) return Flow::Error;
      return done(assign(*s.assign.target, std::move(v), true));
    }
    case StmtKind::Call: return done(callStmt(*s.call.target));
    case StmtKind::If: return ifStmt(s);
    case StmtKind::Select: return selectStmt(s);
    case StmtKind::For: return forLoop(s);
    case StmtKind::ForEach: return forEach(s);
    case StmtKind::Do: return doLoop(s);
    case StmtKind::While: return whileLoop(s);
    case StmtKind::Exit:
      switch (s.exit) {
        case ExitKind::Do: return Flow::ExitDo;
        case ExitKind::For: return Flow::ExitFor;
        default: return Flow::ExitProc;
      }
    case StmtKind::With: return withStmt(s);
    // Both On Error forms clear Err as they take effect.
    case StmtKind::OnErrorResumeNext:
      f_.resumeNext = true;
      rs_.err().clear();
      return Flow::Normal;
    case StmtKind::OnErrorGoto0:
      f_.resumeNext = false;
      rs_.err().clear();
      return Flow::Normal;
    case StmtKind::ReDim: return done(redim(s));
    case StmtKind::Erase: return done(erase(s));
    case StmtKind::Randomize: {
      Variant seed;
      // The seed, when given, is evaluated before randomize runs.
      if (s.seed && !eval(*s.seed, seed)) return Flow::Error;
      return done(guarded([&] { randomize(rs_, s.seed ? &seed : nullptr); }));
    }
    case StmtKind::Dim: return done(dimStmt(s));
    case StmtKind::Nop: return Flow::Normal;
  }
  return Flow::Normal;
}

Flow Exec::ifStmt(const Stmt& s) {
  // Arms are tested in order and the first true one runs. A condition that fails under Resume Next
  // counts as True, so that arm's body is what runs next.
  for (uint32_t i = 0; i < s.ifs.count; ++i) {
    bool t;
    if (!condition(*s.ifs.arms[i].condition, t)) {
      if (!trapHead()) return Flow::Error;
      t = true;
    }
    if (t) return body(s.ifs.arms[i].body);
  }
  if (s.ifs.hasElse) return body(s.ifs.elseBody);
  return Flow::Normal;
}

Flow Exec::selectStmt(const Stmt& s) {
  Variant subject;
  // The subject is evaluated once and reduced to a plain value. If it fails under Resume Next, the
  // first arm's body runs.
  if (!eval(*s.select.subject, subject) || !letValue(subject)) {
    if (!trapHead()) return Flow::Error;
    return s.select.count > 0 ? body(s.select.arms[0].body) : Flow::Normal;
  }
  // Arms and their values are tried in order, and the first match wins. A match needs
  // compareValues to give 0 with no Null involved. Case Else is taken as soon as it is reached.
  for (uint32_t i = 0; i < s.select.count; ++i) {
    const CaseArm& arm = s.select.arms[i];
    if (arm.isElse) return body(arm.body);
    for (const Expr* c : arm.values) {
      Variant v;
      int r = 1;
      bool isNull = false;
      // compareValues reports errors as codes: the code is turned into a fault inside guarded, and
      // rs_.failed() picks it up.
      bool ok = eval(*c, v) && guarded([&] {
        int32_t code = compareValues(subject, v, r, isNull);
        if (code) rs_.fail(code);
      }) && !rs_.failed();
      if (!ok) {
        // A Case value that fails under Resume Next runs that arm's body.
        if (!trapHead()) return Flow::Error;
        return body(arm.body);
      }
      if (r == 0 && !isNull) return body(arm.body);
    }
  }
  return Flow::Normal;
}

Flow Exec::withStmt(const Stmt& s) {
  WithScope w;
  // If the object fails under Resume Next, the body still runs with whatever the failed evaluation
  // left in w.object; a `.member` on a value that is not an object then fails as Object required.
  if (!eval(*s.with.object, w.object) && !trapHead()) return Flow::Error;
  w.outer = f_.with;
  f_.with = &w;
  Flow fl = body(s.with.body);
  f_.with = w.outer;
  return fl;
}

Flow Exec::forLoop(const Stmt& s) {
  const auto& L = s.forLoop;
  Variant start, end, step(int16_t{1});
  // The bounds and the step are numbers, worked out once when the loop starts: a text is read
  // as the number it holds.
  auto bound = [&](const Expr* e, Variant& v) {
    // From, To and Step are evaluated once, in that order, and reduced to numbers: Null is Invalid
    // use of Null, a numeric String becomes its number, and arrays and Error values are Type
    // mismatches.
    if (!eval(*e, v) || !letValue(v)) return false;
    if (v.isNull()) return fail(err::InvalidUseOfNull);
    if (v.isString()) {
      auto d = parseNumber(v.stringValue());
      if (!d) return fail(err::TypeMismatch);
      v = Variant(*d);
    }
    if (v.isArray() || v.type() == VT::Error) return fail(err::TypeMismatch);
    return true;
  };
  // If a bound fails under Resume Next, the body runs once and the counter is not set.
  if (!bound(L.from, start) || !bound(L.to, end) || (L.step && !bound(L.step, step))) {
    if (!trapHead()) return Flow::Error;
    return once(L.body, Flow::ExitFor);
  }
  bool up;
  {
    int c;
    bool isNull;
    // A zero step counts as upward. Example: Step -2 from 10 To 1 runs with 10, 8, 6, 4, 2 and
    // stops at 0.
    if (!check(compareValues(step, Variant(int16_t{0}), c, isNull))) return Flow::Error;
    up = c >= 0;
  }
  // The counter's storage; a name bound when compiled keeps it for the whole loop.
  Binding b = binding(*L.var);
  // A counter bound at compile time keeps its address for the whole loop; dynamic bindings are
  // looked up again each pass, since the body may change the module.
  bool stable = L.var->kind == ExprKind::Name && b.kind != BindKind::Dynamic;
  Variant* var;
  if (!address(*L.var, true, var)) return Flow::Error;
  if (!var) {
    fail(err::TypeMismatch);
    return Flow::Error;
  }
  *var = start;
  auto whole = [](const Variant& v) { return v.type() == VT::Integer || v.type() == VT::Long; };
  // When End and Step are Integer or Long, a counter that is still whole is compared as int64
  // without the general comparison.
  bool wholeBounds = whole(end) && whole(step);
  int64_t last = wholeBounds ? (end.type() == VT::Integer ? end.intValue() : end.longValue()) : 0;
  for (;;) {
    // The run state's per-iteration check; if it reports failure, the loop ends with Flow::Error.
    if (!rs_.tick()) return Flow::Error;
    if (!stable && !address(*L.var, true, var)) return Flow::Error;
    int c;
    if (wholeBounds && whole(*var)) {
      int64_t x = var->type() == VT::Integer ? var->intValue() : var->longValue();
      c = x < last ? -1 : x > last ? 1 : 0;
    } else {
      bool isNull;
      if (!check(compareValues(*var, end, c, isNull))) return Flow::Error;
    }
    // Counting up, the loop stops when the counter passes End; counting down, when it falls below
    // End. After Exit For the counter keeps its current value.
    if (up ? c > 0 : c < 0) break;
    Flow fl = body(L.body);
    if (fl == Flow::ExitFor) break;
    if (fl != Flow::Normal) return fl;
    if (!stable && !address(*L.var, true, var)) return Flow::Error;
    Variant next;
    // The step is added with the usual arithmetic, so an Integer counter at 32767 plus 1 becomes
    // the Long 32768.
    if (!apply(Op::Add, *var, step, next)) return Flow::Error;
    *var = std::move(next);
  }
  return Flow::Normal;
}

Flow Exec::forEach(const Stmt& s) {
  const auto& L = s.forEach;
  // A variable gets the item directly. Other targets (properties, members) go through assign, with
  // Set when the item is an object.
  auto assignItem = [&](Variant item) {
    Variant* var;
    if (!address(*L.var, true, var)) return false;
    bool isObject = item.isObject();
    if (var) {
      *var = std::move(item);
      return true;
    }
    return assign(*L.var, std::move(item), isObject);
  };
  Variant coll;
  if (!eval(*L.collection, coll)) {
    if (!trapHead()) return Flow::Error;
    return once(L.body, Flow::ExitFor);
  }
  if (coll.isArray()) {
    Ref<SafeArray> arr(coll.arrayValue());  // the loop walks the array as it was
    // Elements are visited in storage order, the first dimension varying fastest.
    for (size_t i = 0; i < arr->size(); ++i) {
      if (!rs_.tick() || !assignItem(arr->data()[i])) return Flow::Error;
      Flow fl = body(L.body);
      if (fl == Flow::ExitFor) return Flow::Normal;
      if (fl != Flow::Normal) return fl;
    }
    // Run to its end, the loop leaves the variable Empty, as a collection's loop does.
    return assignItem(Variant()) ? Flow::Normal : Flow::Error;
  }
  Ref<AutoEnumerator> en;
  if (!coll.isObject() || !coll.objectValue()) {
    // Nothing is Object required; a value that is not an object is Not a collection.
    fail(coll.isObject() ? err::ObjectRequired : err::NotACollection);
  } else if (guarded([&] { en = coll.objectValue()->newEnum(); }) && !en) {
    fail(err::NotACollection);
  }
  if (!en) {
    if (!trapHead()) return Flow::Error;
    return once(L.body, Flow::ExitFor);
  }
  for (;;) {
    Variant item;
    bool more = false;
    if (!rs_.tick() || !guarded([&] { more = en->next(item); })) return Flow::Error;
    if (!more) break;
    if (!assignItem(std::move(item))) return Flow::Error;
    Flow fl = body(L.body);
    if (fl == Flow::ExitFor) return Flow::Normal;
    if (fl != Flow::Normal) return fl;
  }
  // A loop over a collection that ran to its end leaves the variable Empty.
  return assignItem(Variant()) ? Flow::Normal : Flow::Error;
}

// The condition is tested at the top or the bottom, and Until inverts it. With no condition, the
// loop runs until an exit or an error. A failed top condition under Resume Next runs the body
// once; a failed bottom condition ends the loop.
Flow Exec::doLoop(const Stmt& s) {
  const auto& L = s.doLoop;
  for (;;) {
    if (!rs_.tick()) return Flow::Error;
    if (L.condition && !L.testAtEnd) {
      bool t;
      if (!condition(*L.condition, t)) {
        if (!trapHead()) return Flow::Error;
        return once(L.body, Flow::ExitDo);
      }
      if (L.until ? t : !t) break;
    }
    Flow fl = body(L.body);
    if (fl == Flow::ExitDo) break;
    if (fl != Flow::Normal) return fl;
    if (L.condition && L.testAtEnd) {
      bool t;
      if (!condition(*L.condition, t)) {
        if (!trapHead()) return Flow::Error;
        break;
      }
      if (L.until ? t : !t) break;
    }
  }
  return Flow::Normal;
}

// While...Wend has no exit of its own, so any exit from the body, Exit Do or Exit For included,
// goes straight on up to the enclosing construct.
Flow Exec::whileLoop(const Stmt& s) {
  const auto& L = s.whileLoop;
  for (;;) {
    if (!rs_.tick()) return Flow::Error;
    bool t;
    if (!condition(*L.condition, t)) {
      if (!trapHead()) return Flow::Error;
      return once(L.body, Flow::Normal);
    }
    if (!t) break;
    Flow fl = body(L.body);
    if (fl != Flow::Normal) return fl;
  }
  return Flow::Normal;
}

// Module-level Dim of arrays: the array exists once the statement has run.
bool Exec::dimStmt(const Stmt& s) {
  // Only module-level arrays bound to globals are built here; procedure-local arrays come from
  // initArrays. A slot that already holds an array is left alone, so running the statement again
  // does not reset it. Bounds here are literal constants; Dim a() gives an empty array that stays
  // resizable, while Dim a(3) is fixed.
  for (const DimItem& item : s.items()) {
    if (item.bind != BindKind::Global || !item.isArray) continue;
    SlotState& g = mod_.slot(item.index);
    if (g.kind != GlobalKind::Variable || g.value.isArray()) continue;
    Subscripts upper(item.bounds.size());
    for (size_t i = 0; i < item.bounds.size(); ++i) upper[i] = item.bounds[i]->literal->longValue();
    std::vector<SafeArray::Bound> bounds;
    if (!check(arrayBounds(upper.data(), upper.size(), bounds))) return false;
    auto a = makeRef<SafeArray>(std::move(bounds));
    if (item.bounds.size() > 0) a->setFixed(true);
    g.value = Variant(std::move(a));
  }
  return true;
}

bool Exec::redim(const Stmt& s) {
  // Items are handled in order, so a failure leaves earlier items already changed. Only storage
  // bindings are accepted; any other binding is a Type mismatch.
  for (const DimItem& item : s.items()) {
    Variant* var = nullptr;
    switch (item.bind) {
      case BindKind::Local: var = f_.slots[item.index]; break;
      case BindKind::Global: var = &mod_.slot(item.index).value; break;
      case BindKind::Field: var = &f_.me->field(item.index); break;
      case BindKind::RetVal: var = &f_.result; break;
      default: return fail(err::TypeMismatch);
    }
    // A fixed array refuses before its new bounds are looked at.
    if (var->isArray() && var->arrayValue()->fixed()) return fail(err::ArrayFixedOrLocked);
    Subscripts upper(item.bounds.size());
    for (size_t i = 0; i < item.bounds.size(); ++i) {
      Variant v;
      // New upper bounds follow subscript rules: 2.5 gives 2, and Null is Invalid use of Null.
      if (!eval(*item.bounds[i], v) || !check(subscriptOf(v, upper[i]))) return false;
    }
    std::vector<SafeArray::Bound> bounds;
    if (!check(arrayBounds(upper.data(), upper.size(), bounds))) return false;
    // Preserve keeps existing data through the array's own redim, whose thrown errors become the
    // fault. Without Preserve, or when the variable holds no array yet, a new Empty-filled array
    // replaces it.
    if (s.dims.preserve && var->isArray()) {
      if (!guarded([&] { var->mutableArray().redim(std::move(bounds), true); })) return false;
    } else {
      *var = Variant(makeRef<SafeArray>(std::move(bounds)));
    }
  }
  return true;
}

bool Exec::erase(const Stmt& s) {
  // A fixed array keeps its shape with every element reset to Empty; any other array is replaced
  // by an array with no bounds. A Dynamic name is looked up now, without the site cache and with
  // no implicit slot.
  for (const DimItem& item : s.items()) {
    Binding b{item.bind, item.index, -1};
    if (b.kind == BindKind::Dynamic) b = lookupNow(*item.id, -1);
    // A temporary Name expression, built only so variableAt can name the variable in its errors.
    Expr named(ExprKind::Name, item.pos);
    named.name.id = item.id;
    Variant* var;
    if (!variableAt(b, named, true, var)) return false;
    if (!var || !var->isArray()) return fail(err::TypeMismatch);
    if (var->arrayValue()->fixed()) {
      for (Variant& v : var->mutableArray().data()) v = Variant();
    } else {
      *var = Variant(makeRef<SafeArray>());
    }
  }
  return true;
}

// Builds the procedure's local arrays on every call, before the body runs; arrays declared with
// bounds are fixed so ReDim refuses them.
bool initArrays(Frame& f, const Procedure& p) {
  for (const LocalArray& la : p.arrays) {
    std::vector<SafeArray::Bound> bounds;
    if (int32_t e = arrayBounds(la.upper.data(), la.upper.size(), bounds)) return f.rs.fail(e);
    auto a = makeRef<SafeArray>(std::move(bounds));
    if (!la.upper.empty()) a->setFixed(true);
    *f.slots[la.slot] = Variant(std::move(a));
  }
  return true;
}

}  // namespace

// The argument count must equal the parameter count exactly; omitted arguments arrive as Missing
// values. CallDepth undoes enter on every return path. The first params.size() slots are
// parameters: ByVal ones copy the argument into this frame's storage, ByRef ones point the slot at
// the caller's variable, and the rest are Empty locals. Me is held alive for the call. Exit
// Function ends as ExitProc and counts as success.
bool callProcedure(Module& module, const Procedure& proc, ScriptObject* me, std::span<Variant* const> args,
                   Variant& result, UnitState* state) {
  RunState& rs = module.run();
  if (args.size() != proc.params.size()) return rs.fail(err::WrongArgCount);
  if (!rs.enter()) return false;
  CallDepth depth{rs};
  Frame f(module, rs);
  f.proc = &proc;
  f.unit = proc.unit;
  f.state = state ? state : module.stateFor(*proc.unit);
  if (!f.state) return rs.fail(51);  // Internal error: code of no module
  Ref<ScriptObject> keep(me);
  f.me = me;
  SmallBuffer<Variant, 12> storage(proc.slotCount);
  SmallBuffer<Variant*, 12> slots(proc.slotCount);
  for (size_t i = 0; i < proc.slotCount; ++i) slots[i] = &storage[i];
  for (size_t i = 0; i < args.size(); ++i) {
    if (proc.params[i].byVal) storage[i] = *args[i];
    else slots[i] = args[i];
  }
  f.slots = slots.data();
  if (!initArrays(f, proc)) return false;
  if (Exec(f).block(proc.body) == Flow::Error) return false;
  result = std::move(f.result);
  return true;
}

// Runs a unit's top-level statements with no procedure and no Me, using the given unit state or
// the module's own for the unit.
bool runUnit(Module& module, const Unit& unit, UnitState* state) {
  RunState& rs = module.run();
  if (!rs.enter()) return false;
  CallDepth depth{rs};
  Frame f(module, rs);
  f.unit = &unit;
  f.state = state ? state : module.stateFor(unit);
  if (!f.state) return rs.fail(51);
  return Exec(f).block(unit.top) != Flow::Error;
}

// Units with procedures or classes are adopted by the module, so the code its globals point to
// stays alive. Top-level-only units run with a throwaway UnitState and are discarded afterwards.
// Resolution errors still propagate after any needed adoption.
bool addToModule(Module& module, std::unique_ptr<Unit> unit, bool explicitNames) {
  bool keep = !unit->procs.empty() || !unit->classes.empty();
  try {
    resolve(*unit, module, explicitNames);
  } catch (...) {
    // The module may already name procedures of the unit: it stays, so they stay valid.
    if (keep) module.adopt(std::move(unit));
    throw;
  }
  if (keep) return runUnit(module, module.adopt(std::move(unit)));
  UnitState state;
  state.prepare(*unit);
  return runUnit(module, *unit, &state);
}

bool evaluateIn(Module& module, std::string_view expression, bool explicitNames, Variant& out) {
  // The expression becomes the body of a function compiled for this one call.
  constexpr std::string_view kName = "vareru_Eval";
  // The expression becomes the right side of an assignment to the function's return value.
  std::string code = "Function " + std::string(kName) + "()\n" + std::string(kName) + " = " + std::string(expression) +
                     "\nEnd Function\n";
  std::unique_ptr<Unit> unit;
  try {
    unit = parse(code);
    // Exactly one procedure and no top-level code must result, so text that closes the function
    // early and adds code of its own is refused as a syntax error.
    if (unit->procs.size() != 1 || !unit->top.empty()) throw CompileError(cerr::Syntax, 1, 1);
    resolveDetached(*unit, *unit->procs[0], module, nullptr, explicitNames);
  } catch (const CompileError& e) {
    int column = e.line() == 2 ? std::max(1, e.column() - static_cast<int>(kName.size()) - 3) : 1;
    throw CompileError(e.number(), e.description(), 1, column);
  }
  UnitState state;
  state.prepare(*unit);
  // Called with no arguments and a unit state made for this one call.
  return callProcedure(module, *unit->procs[0], nullptr, {}, out, &state);
}

// Fields: Let and Set take the last argument as the value; Set needs an object and Let reduces an
// object to its default value. A lone value replaces the field, and any extra arguments index into
// the field instead. Reading with arguments indexes the field's value. Properties: Set uses
// Property Set, and fails as Object required when only Property Let exists. Reads use Property Get
// or else the method.
bool invokeScriptMember(ScriptObject& obj, int member, uint8_t kind, std::span<Variant* const> args, Variant& result) {
  const ClassDecl& c = obj.cls();
  const ClassMember& m = c.members[static_cast<size_t>(member)];
  Module& mod = obj.module();
  RunState& rs = mod.run();
  Ref<ScriptObject> keep(&obj);
  auto notSupported = [&] { return rs.failNamed(err::NotSupported, m.name); };
  if (m.field >= 0) {
    Variant& fld = obj.field(static_cast<uint32_t>(m.field));
    if (kind & (kLet | kSet)) {
      if (args.empty()) return rs.fail(err::WrongArgCount);
      Variant value = *args.back();
      if (kind & kSet) {
        if (!value.isObject()) return rs.fail(err::ObjectRequired);
      } else if (value.isObject()) {
        try {
          value = valueOf(value);
        } catch (const AutoError& e) {
          return rs.fail(e);
        }
      }
      if (args.size() == 1) {
        fld = std::move(value);
        return true;
      }
      // This bare Frame has no unit, state, slots or Me. store and index only reach arrays,
      // already evaluated subscript values and member calls, so none of those are read.
      Frame f(mod, rs);
      return Exec(f).store(fld, args.first(args.size() - 1), std::move(value), kind & kSet);
    }
    if (args.empty()) {
      result = fld;
      return true;
    }
    Frame f(mod, rs);
    return Exec(f).index(fld, args, result);
  }
  if (kind & kSet) {
    if (m.set) return callProcedure(mod, *m.set, &obj, args, result);
    if (m.let) return rs.fail(err::ObjectRequired);
    return notSupported();
  }
  if (kind & kLet) {
    if (m.let) return callProcedure(mod, *m.let, &obj, args, result);
    return notSupported();
  }
  const Procedure* getter = m.get ? m.get : m.method;
  if (!getter) return notSupported();
  // obj.List(i) where List takes no arguments: index what List gives.
  if (getter->params.empty() && !args.empty()) {
    Variant whole;
    if (!callProcedure(mod, *getter, &obj, {}, whole)) return false;
    Frame f(mod, rs);
    return Exec(f).index(whole, args, result);
  }
  return callProcedure(mod, *getter, &obj, args, result);
}

}  // namespace vareru::vbs
