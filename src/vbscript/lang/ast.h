#pragma once
// The syntax tree the parser builds. The resolver then fills in each name's binding (which
// slot or member it means), and the interpreter runs the resolved tree directly: every name
// is a slot index by then, so running it never looks a name up in a loop.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/auto_object.h"
#include "core/text.h"
#include "core/variant.h"

namespace vareru::vbs {

struct ClassDecl;
struct Procedure;

// What a name means, fixed when the code is compiled.
enum class BindKind : uint8_t {
  Unresolved,
  Local,         // index: slot of the running procedure
  RetVal,        // the running function's own name: its return value
  Global,        // index: module slot (variable, procedure or class)
  Field,         // index: field of the running instance (Me)
  ClassMember,   // index: member of the running instance's class (procedure or property)
  Const,         // value held in the expression node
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

enum class ExprKind : uint8_t { Literal, Name, Member, Call, Unary, Binary, New, Me, Paren, Missing };

enum class Op : uint8_t {
  Neg, Not,
  Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat,
  Eq, Ne, Lt, Le, Gt, Ge, Is,
  And, Or, Xor, Eqv, Imp,
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
  ExprKind kind;
  Op op = Op::Add;
  int line = 0;
  int column = 0;
  Variant value;               // Literal, and Const names
  std::string name;            // Name, Member, New
  ExprPtr a;                   // Unary/Binary left operand; Member object (null: the With object); Call callee; Paren inner
  ExprPtr b;                   // Binary right operand
  std::vector<ExprPtr> args;   // Call arguments (Missing for omitted ones)
  Binding bind;                // Name
  uint16_t depth = 1;          // height of the subtree, bounded by the parser

  // Run-time caches. A dynamic name remembers what it found while the module's set of global
  // names is unchanged; a member access remembers the member id per member table.
  mutable Binding cached;
  mutable uint32_t cachedVersion = 0;
  mutable const void* memberKey = nullptr;
  mutable DispId memberId = kDispUnknown;
  mutable void* globalSlot = nullptr;  // a name bound to a module slot: its address

  Expr(ExprKind k, int l, int c) : kind(k), line(l), column(c) {}
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

enum class StmtKind : uint8_t {
  Assign, Set, Call, Dim, ReDim, Erase, If, Select, For, ForEach, Do, While, Exit, With,
  OnErrorResumeNext, OnErrorGoto0, Nop, Randomize,
};

enum class ExitKind : uint8_t { Do, For, Function, Sub, Property };

// One name of a Dim, ReDim or Erase statement.
struct DimItem {
  std::string name;
  std::vector<ExprPtr> bounds;  // upper bounds (ReDim: any expressions)
  bool isArray = false;         // written with parentheses
  Binding bind;
  int line = 0;
  int column = 0;
};

struct Stmt {
  StmtKind kind;
  int line = 0;
  int column = 0;
  ExprPtr target;   // Assign/Set target, Call expression, For/For Each variable, With object
  ExprPtr value;    // Assign/Set value, Select subject, Do/While condition, For Each collection
  ExprPtr from, to, step;     // For; Randomize seed in `from`
  std::vector<ExprPtr> conds;               // If conditions
  std::vector<std::vector<ExprPtr>> cases;  // Select: values per Case (empty list: Case Else)
  std::vector<Block> blocks;  // If branches (last one is Else when hasElse), cases, loop body
  std::vector<DimItem> items; // Dim, ReDim, Erase
  bool flag = false;          // ReDim Preserve; Do Until; If has Else
  bool testAtEnd = false;     // Do ... Loop While/Until
  bool hasCondition = false;  // Do with While/Until
  ExitKind exitKind = ExitKind::Do;

  Stmt(StmtKind k, int l, int c) : kind(k), line(l), column(c) {}
};

// The source text of one piece of added code, kept for error reports (the offending line).
struct SourceText {
  std::string text;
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

struct Procedure : RefCounted {
  std::string name;
  ProcKind kind = ProcKind::Sub;
  bool isPublic = true;
  bool isDefault = false;
  std::vector<Param> params;
  Block body;
  int line = 0;
  int column = 0;
  std::shared_ptr<const SourceText> source;
  ClassDecl* owner = nullptr;  // the class that holds this procedure (it owns the procedure)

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
  Ref<Procedure> method;  // Sub or Function
  Ref<Procedure> get, let, set;
};

struct FieldDecl {
  std::string name;
  bool isPublic = true;
  bool isArray = false;
  std::vector<int32_t> upper;
};

class Module;

struct ClassDecl : RefCounted {
  ClassDecl();
  ~ClassDecl() override;  // defined where Module is complete
  std::string name;
  std::vector<FieldDecl> fields;
  std::vector<Ref<Procedure>> procs;
  std::vector<ClassMember> members;
  std::unordered_map<std::string, uint32_t, text::IHash, text::IEqual> memberIndex;
  int defaultMember = -1;
  Ref<Procedure> initialize, terminate;
  Ref<Module> module;  // the module whose globals the class's code sees
  int line = 0;

  int findMember(std::string_view n) const {
    auto it = memberIndex.find(n);
    return it == memberIndex.end() ? -1 : static_cast<int>(it->second);
  }
};

// Module-level declarations of one piece of code.
struct GlobalDecl {
  std::string name;
  int line = 0;
  int column = 0;
  bool isArray = false;
  std::vector<int32_t> upper;
  bool isConst = false;
  Variant constValue;
};

// The result of parsing one piece of added code.
struct Unit {
  Block top;  // module-level statements, run once when the code is added
  std::vector<Ref<Procedure>> procs;
  std::vector<Ref<ClassDecl>> classes;
  std::vector<GlobalDecl> globals;
  bool optionExplicit = false;
  std::shared_ptr<const SourceText> source;
};

}  // namespace vareru::vbs
