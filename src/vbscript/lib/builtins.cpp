/*
 * Joins the topic tables of builtin functions, the classes for New and the language constants into
 * one lookup index, built on first use and shared by every caller. Functions are found by name,
 * ignoring letter case, which gives a number; builtin turns that number back into its definition.
 * Classes and constants are looked up straight by name. CallContext::raise is the cheap error path
 * a builtin takes instead of throwing.
 */
#include "vbscript/lib/builtins.h"

#include <unordered_map>

#include "core/text.h"
#include "vbscript/lang/run_state.h"

namespace vareru::vbs {

namespace {

// Every topic table, in lookup order. Add one line per new topic file.
using TableFn = std::span<const BuiltinDef> (*)();
constexpr TableFn kTopics[] = {
    conversionBuiltins,
    inspectionBuiltins,
    stringBuiltins,
    byteBuiltins,
    arrayBuiltins,
    objectBuiltins,
    searchBuiltins,
    mathBuiltins,
    dateBuiltins,
    formatBuiltins,
    dynamicBuiltins,
    dialogBuiltins,
};

// Every table of classes for New, likewise.
using ClassTableFn = std::span<const BuiltinClassDef> (*)();
constexpr ClassTableFn kClassTopics[] = {
    objectClasses,
};

// byName maps a name to its position in `all`; constants and classes point into tables that live
// for the whole program.
struct Index {
  std::vector<const BuiltinDef*> all;
  std::unordered_map<std::string_view, int, text::IHash, text::IEqual> byName;
  std::unordered_map<std::string_view, const Variant*, text::IHash, text::IEqual> constants;
  std::unordered_map<std::string_view, const BuiltinClassDef*, text::IHash, text::IEqual> classes;
  Index() {
    for (ClassTableFn t : kClassTopics)
      for (const BuiltinClassDef& c : t()) classes.emplace(c.name, &c);
    for (TableFn t : kTopics)
      for (const BuiltinDef& d : t()) {
        // emplace keeps the first entry for a name, so when two topics define the same name, the
        // one listed earlier in kTopics wins; `all` still holds both.
        byName.emplace(d.name, static_cast<int>(all.size()));
        all.push_back(&d);
      }
    for (const ConstantDef& c : languageConstants()) constants.emplace(c.name, &c.value);
  }
};

const Index& index() {
  // Built on first use; a function-local static is constructed once even when threads race.
  static const Index i;
  return i;
}

}  // namespace

// Records the error in the run state and hands back Empty, so a builtin can end with `return
// c.raise(n);`.
Variant CallContext::raise(int32_t number) const {
  run.fail(number);
  return Variant();
}

int findBuiltin(std::string_view name) {
  auto it = index().byName.find(name);
  return it == index().byName.end() ? -1 : it->second;
}

// No bounds check: the index must come from findBuiltin.
const BuiltinDef& builtin(int i) { return *index().all[static_cast<size_t>(i)]; }

const Variant* findConstant(std::string_view name) {
  auto it = index().constants.find(name);
  return it == index().constants.end() ? nullptr : it->second;
}

const BuiltinClassDef* findBuiltinClass(std::string_view name) {
  auto it = index().classes.find(name);
  return it == index().classes.end() ? nullptr : it->second;
}

}  // namespace vareru::vbs
