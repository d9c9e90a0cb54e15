// Objects: the Err object, CreateObject for the runtime's objects and the engine's creatable
// classes, and the classes New creates (RegExp).
#include "core/variant_convert.h"
#include "vbscript/lib/builtins.h"
#include "vbscript/lib/regexp.h"
#include "vbscript/lang/run_state.h"
#include "vbscript/lib/runtime_objects.h"

namespace vareru::vbs {

namespace {

Variant fnErr(CallContext& c, std::span<Variant>) { return Variant(c.run.errObject()); }

// CreateObject(progId[, server]): no other machine is reachable, so a server is ignored.
Variant fnCreateObject(CallContext& c, std::span<Variant> a) {
  return Variant(createScriptObject(toString(a[0]), c.run.classes, c.run.fileSystem));
}

const BuiltinDef kTable[] = {
    {"Err", fnErr, 0, 0},
    {"CreateObject", fnCreateObject, 1, 2},
};

}  // namespace

std::span<const BuiltinDef> objectBuiltins() { return kTable; }

// The runtime library's classes that New creates.
std::span<const BuiltinClassDef> objectClasses() {
  static const BuiltinClassDef kClasses[] = {
      {"RegExp", []() -> Ref<AutoObject> { return makeRef<RegExp>(); }},
  };
  return kClasses;
}

}  // namespace vareru::vbs
