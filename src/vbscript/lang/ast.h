#pragma once
// The syntax tree the parser builds. The resolver then fills in each name's binding (which
// slot or member it means), and the interpreter runs the resolved tree directly: every name
// is a slot index by then, so running it never looks a name up in a loop.
//
// After resolution a unit is never written again: one compiled program may run on several
// threads at once. What running code learns as it goes (what a name unknown at compile time
// turned out to be, the member id found at a call site, the value of a text literal) lives in
// tables of the module instance that runs it, indexed by the site numbers the resolver hands
// out (see module.h).
//
// Nodes are small and live in the unit's arena: an expression is 32 bytes, names are shared
// per unit, values live in the unit's tables, and positions are byte offsets into the source,
// turned into a line and column only when an error is reported.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/auto_object.h"
#include "core/text.h"
#include "vbscript/lang/node_arena.h"

namespace vareru::vbs {

struct ClassDecl;
struct Procedure;
struct Unit;

// A byte offset into the unit's source text.
using SourcePos = uint32_t;

// What a name means, fixed when the code is compiled.
enum class BindKind : uint8_t {
  Unresolved,
  Local,         // index: slot of the running procedure
  RetVal,        // the running function's own name: its return value
  Global,        // index: module slot (variable, procedure or class)
  Field,         // index: field of the running instance (Me)
  ClassMember,   // index: member of the running instance's class (procedure or property)
  Const,         // a constant (Erase of one is refused; expressions become literals)
  Builtin,       // index: entry of the builtin table
  NamedObject,   // index: object given to the engine by the host
  ObjectMember,  // index: named object whose members are global; extra: member id
  Dynamic,       // looked up when first run; extra: implicit local slot (procedures only)
};

struct Binding {
  BindKind kind = BindKind::Unresolved;
  uint32_t index = 0;
  int32_t extra = -1;
};

enum class ExprKind : uint8_t {
  Literal,  // a value that is not a text (number, date, True, Empty, Null, Nothing)
  Text,     // a text literal
  Name,
  Member,   // object.name; without an object, a member of the With object
  Call,     // callee(args): procedure call, array element or default member
  Unary,
  Binary,
  Chain,    // a run of operators of one precedence, applied left to right
  New,
  Me,
  Paren,
  Missing,  // an omitted argument
};

enum class Op : uint8_t {
  Neg, Not,
  Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat,
  Eq, Ne, Lt, Le, Gt, Ge, Is,
  And, Or, Xor, Eqv, Imp,
};

struct Expr;

// A list of nodes in the arena.
template <class T>
struct NodeList {
  T* items;
  uint32_t count;
  T* begin() const { return items; }
  T* end() const { return items + count; }
  uint32_t size() const { return count; }
  bool empty() const { return count == 0; }
  T& operator[](size_t i) const { return items[i]; }
};
using ExprList = NodeList<Expr* const>;

struct ChainLink {
  Op op;
  Expr* operand;
};

struct Expr {
  ExprKind kind;
  Op op = Op::Add;                         // Unary, Binary
  BindKind bind = BindKind::Unresolved;    // Name
  SourcePos pos;
  union {
    const Variant* literal;                                                // Literal
    uint32_t text;                                                         // Text: index into Unit::texts
    struct { const std::string* id; uint32_t index; int32_t extra; uint32_t site; } name;  // Name
    struct { Expr* object; const std::string* id; uint32_t site; } member;    // Member
    struct { Expr* callee; Expr* const* args; uint32_t count; } call;         // Call
    struct { Expr* left; Expr* right; } binary;                               // Binary; Unary, Paren: left
    struct { Expr* first; ChainLink* links; uint32_t count; } chain;          // Chain
    struct { const std::string* id; uint32_t site; } newObject;               // New
  };

  Expr(ExprKind k, SourcePos p) : kind(k), pos(p), call{} {}

  std::string_view nameText() const {
    switch (kind) {
      case ExprKind::Name: return *name.id;
      case ExprKind::Member: return *member.id;
      case ExprKind::New: return *newObject.id;
      default: return {};
    }
  }
  ExprList args() const { return ExprList{call.args, call.count}; }
  Binding binding() const { return Binding{bind, name.index, name.extra}; }
};

struct Stmt;
using Block = NodeList<Stmt* const>;

enum class StmtKind : uint8_t {
  Assign, Set, Call, Dim, ReDim, Erase, If, Select, For, ForEach, Do, While, Exit, With,
  OnErrorResumeNext, OnErrorGoto0, Nop, Randomize,
};

enum class ExitKind : uint8_t { Do, For, Function, Sub, Property };

// One name of a Dim, ReDim or Erase statement.
struct DimItem {
  const std::string* id;
  ExprList bounds;  // upper bounds: constants for Dim, any expressions for ReDim
  SourcePos pos;
  BindKind bind;    // filled by the resolver: where the variable lives
  bool isArray;     // written with parentheses
  uint32_t index;
};

struct IfArm {
  Expr* condition;
  Block body;
};

struct CaseArm {
  ExprList values;  // empty for Case Else
  Block body;
  bool isElse;
};

struct Stmt {
  StmtKind kind;
  SourcePos pos;
  union {
    struct { Expr* target; Expr* value; } assign;                           // Assign, Set
    struct { Expr* target; } call;                                          // Call
    struct { IfArm* arms; uint32_t count; bool hasElse; Block elseBody; } ifs;  // If
    struct { Expr* subject; CaseArm* arms; uint32_t count; } select;        // Select
    struct { Expr* var; Expr* from; Expr* to; Expr* step; Block body; } forLoop;  // For (step may be null)
    struct { Expr* var; Expr* collection; Block body; } forEach;            // ForEach
    struct { Expr* condition; Block body; bool until; bool testAtEnd; } doLoop;  // Do (no condition: null)
    struct { Expr* condition; Block body; } whileLoop;                      // While
    struct { Expr* object; Block body; } with;                              // With
    struct { DimItem* items; uint32_t count; bool preserve; } dims;         // Dim, ReDim, Erase
    ExitKind exit;                                                          // Exit
    Expr* seed;                                                             // Randomize (may be null)
  };

  Stmt(StmtKind k, SourcePos p) : kind(k), pos(p), forLoop{} {}
  NodeList<DimItem> items() const { return NodeList<DimItem>{dims.items, dims.count}; }
};

// The source text of one piece of code, kept for error reports: places are byte offsets,
// turned into a line, a column and the offending line only when an error is shown.
struct SourceText {
  explicit SourceText(std::string_view source, std::string_view sourceName = {});
  std::string text;
  std::string name;  // what the host calls this piece of code (a file name); may be empty
  std::vector<uint32_t> lineStarts;  // offset of each line's first byte; line 1 first

  struct Place {
    int line;
    int column;
  };
  Place place(SourcePos pos) const;
  std::string lineText(int line) const;
};

enum class ProcKind : uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct Param {
  std::string name;
  bool byVal = false;
};

// A procedure's local array declared with sizes: created when the procedure starts.
struct LocalArray {
  uint32_t slot;
  std::vector<int32_t> upper;
};

struct Procedure {
  std::string name;
  ProcKind kind = ProcKind::Sub;
  bool isPublic = true;
  bool isDefault = false;
  std::vector<Param> params;
  Block body{};
  SourcePos pos = 0;
  const Unit* unit = nullptr;       // the code unit that holds it (source, sites, texts)
  const ClassDecl* owner = nullptr;  // the class of a method

  // Constants declared in the body (Const), visible in the whole procedure.
  struct LocalConst {
    std::string name;
    Variant value;
  };
  std::vector<LocalConst> constants;

  // Filled by the resolver.
  uint32_t slotCount = 0;  // parameters first, then locals
  std::vector<LocalArray> arrays;
  // The name of each slot, for code that Eval and Execute compile while the procedure runs;
  // implicit locals are the undeclared names used only when no global of that name exists.
  struct SlotName {
    std::string name;  // empty for temporaries
    bool implicit = false;
  };
  std::vector<SlotName> slotNames;
  bool hasResult() const { return kind == ProcKind::Function || kind == ProcKind::PropertyGet; }
};

// A member of a script class as seen from outside: a field, or procedures under one name.
struct ClassMember {
  std::string name;
  bool isPublic = true;
  int field = -1;
  const Procedure* method = nullptr;  // Sub or Function
  const Procedure* get = nullptr;
  const Procedure* let = nullptr;
  const Procedure* set = nullptr;
};

struct FieldDecl {
  std::string name;
  bool isPublic = true;
  bool isArray = false;
  std::vector<int32_t> upper;
};

struct ClassDecl {
  std::string name;
  std::vector<FieldDecl> fields;
  std::vector<std::unique_ptr<Procedure>> procs;
  std::vector<ClassMember> members;
  std::unordered_map<std::string, uint32_t, text::IHash, text::IEqual> memberIndex;
  int defaultMember = -1;
  const Procedure* initialize = nullptr;
  const Procedure* terminate = nullptr;
  SourcePos pos = 0;

  int findMember(std::string_view n) const {
    auto it = memberIndex.find(n);
    return it == memberIndex.end() ? -1 : static_cast<int>(it->second);
  }
};

// Module-level declarations of one piece of code (Dim, Public, Private, Const).
struct GlobalDecl {
  std::string name;
  SourcePos pos = 0;
  bool isConst = false;
  Variant constValue;
};

// One piece of compiled code: its tree, its procedures and classes, and the tables the tree
// refers to.
struct Unit {
  NodeArena arena;
  Block top{};  // module-level statements, run once when the code is added
  std::vector<std::unique_ptr<Procedure>> procs;
  std::vector<std::unique_ptr<ClassDecl>> classes;
  std::vector<GlobalDecl> globals;
  bool optionExplicit = false;
  std::shared_ptr<const SourceText> source;

  std::unordered_set<std::string> names;  // every name the tree uses, once
  std::deque<Variant> values;             // literal values (not texts); stable addresses
  std::vector<std::string> texts;         // text literals, by index
  uint32_t siteCount = 0;                 // run-time cache entries per module instance

  // Where the unit belongs once compiled: set by the layout that adopts it.
  const void* layout = nullptr;
  uint32_t layoutIndex = 0;

  const std::string* intern(std::string_view name) { return &*names.emplace(name).first; }
  const Variant* value(Variant v) {
    values.push_back(std::move(v));
    return &values.back();
  }
  uint32_t addText(std::string t) {
    texts.push_back(std::move(t));
    return static_cast<uint32_t>(texts.size() - 1);
  }
};

// Counts the statements and expressions of a unit (for measurements).
size_t countNodes(const Unit& unit);

}  // namespace vareru::vbs
