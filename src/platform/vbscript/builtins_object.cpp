// Objects: the Err object and CreateObject for the engine's creatable classes.
#include "core/class_factory.h"
#include "core/variant_convert.h"
#include "platform/vbscript/builtins.h"
#include "platform/vbscript/runtime.h"

namespace vareru::vbs {

namespace {

Variant fnErr(CallContext& c, std::span<Variant>) { return Variant(c.runtime.errObject()); }

Variant fnCreateObject(CallContext&, std::span<Variant> a) {
  std::string progId = toString(a[0]);
  Ref<AutoObject> obj = createObject(progId);
  if (!obj) throw AutoError(err::CannotCreateObject);
  return Variant(obj);
}

const BuiltinDef kTable[] = {
    {"Err", fnErr, 0, 0},
    {"CreateObject", fnCreateObject, 1, 2},
};

}  // namespace

std::span<const BuiltinDef> objectBuiltins() { return kTable; }

// The runtime library's classes (RegExp) register in a table like this one.
std::span<const BuiltinClassDef> objectClasses() { return {}; }

}  // namespace vareru::vbs
