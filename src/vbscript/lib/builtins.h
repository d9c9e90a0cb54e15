#pragma once
// The functions and constants the language provides by name. Each topic keeps its functions
// in a file of its own (builtins_<topic>.cpp) with a table of them; builtins.cpp joins the
// tables, so a new topic is one file and one line there.
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/auto_object.h"

namespace vareru::vbs {

class RunState;
class Module;
class ScriptObject;
struct Procedure;

// What a builtin may need of the engine that calls it.
struct CallContext {
  RunState& run;
  Module* module;
  // The running procedure with its slots (null at module level) and its instance (Me), for
  // Eval and Execute, which see the caller's local names.
  const Procedure* proc = nullptr;
  Variant** slots = nullptr;
  ScriptObject* me = nullptr;

  // Raises a run-time error without an exception (cheap for scripts that trap it); the
  // builtin returns what this returns.
  Variant raise(int32_t number) const;
};

using BuiltinFn = Variant (*)(CallContext&, std::span<Variant> args);

struct BuiltinDef {
  std::string_view name;
  BuiltinFn fn;
  uint8_t minArgs;
  uint8_t maxArgs;
};

struct ConstantDef {
  std::string_view name;
  Variant value;
};

// A class a script creates with New besides its own classes (New RegExp).
struct BuiltinClassDef {
  std::string_view name;
  Ref<AutoObject> (*create)();
};

// Topic tables.
std::span<const BuiltinDef> conversionBuiltins();
std::span<const BuiltinDef> inspectionBuiltins();
std::span<const BuiltinDef> stringBuiltins();
std::span<const BuiltinDef> byteBuiltins();
std::span<const BuiltinDef> arrayBuiltins();
std::span<const BuiltinDef> objectBuiltins();
std::span<const BuiltinDef> searchBuiltins();
std::span<const BuiltinDef> mathBuiltins();
std::span<const BuiltinDef> dateBuiltins();
std::span<const BuiltinDef> formatBuiltins();
std::span<const BuiltinDef> dynamicBuiltins();
std::span<const BuiltinDef> dialogBuiltins();
const std::vector<ConstantDef>& languageConstants();
std::span<const BuiltinClassDef> objectClasses();

// Lookup over all topics, letter case ignored; -1 / null when unknown.
int findBuiltin(std::string_view name);
const BuiltinDef& builtin(int index);
const Variant* findConstant(std::string_view name);
const BuiltinClassDef* findBuiltinClass(std::string_view name);

// The Randomize statement: reseeds Rnd from the number, or from the time of day when null.
void randomize(RunState& run, const Variant* seed);

// Shared argument helpers for builtin implementations.
inline bool given(std::span<Variant> a, size_t i) { return i < a.size() && !a[i].isMissing(); }

}  // namespace vareru::vbs
