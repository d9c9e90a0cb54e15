// Type inspection: TypeName, VarType and the Is... tests; the engine's name and version.
#include "core/variant_convert.h"
#include "vbscript/lib/builtins.h"

namespace vareru::vbs {

namespace {

// An object with a default property stands for that property's value in VarType, IsEmpty and
// IsNull, as IsNull(rs("field")) relies on; an object without one (or Nothing) stays an object.
Variant inspected(const Variant& v) {
  if (!v.isObject() || !v.objectValue()) return v;
  try {
    return valueOf(v);
  } catch (const AutoError&) {
    return v;
  }
}

Variant fnTypeName(CallContext&, std::span<Variant> a) { return Variant(typeName(a[0])); }
Variant fnVarType(CallContext&, std::span<Variant> a) {
  return Variant(static_cast<int16_t>(varType(inspected(a[0]))));
}
Variant fnIsEmpty(CallContext&, std::span<Variant> a) { return Variant(inspected(a[0]).isEmpty()); }
Variant fnIsNull(CallContext&, std::span<Variant> a) { return Variant(inspected(a[0]).isNull()); }
Variant fnIsObject(CallContext&, std::span<Variant> a) { return Variant(a[0].isObject()); }
Variant fnIsArray(CallContext&, std::span<Variant> a) { return Variant(a[0].isArray() || a[0].isByteArray()); }

Variant fnIsNumeric(CallContext&, std::span<Variant> a) {
  if (a[0].isObject()) {
    try {
      return Variant(isNumericValue(valueOf(a[0])));
    } catch (const AutoError&) {
      return Variant(false);
    }
  }
  return Variant(isNumericValue(a[0]));
}

Variant fnIsDate(CallContext&, std::span<Variant> a) {
  const Variant& v = a[0];
  if (v.type() == VT::Date) return Variant(true);
  if (!v.isString()) return Variant(false);
  try {
    toDate(v);
    return Variant(!parseNumber(v.stringValue()).has_value());
  } catch (const AutoError&) {
    return Variant(false);
  }
}

// The engine reports the language version it implements.
Variant fnScriptEngine(CallContext&, std::span<Variant>) { return Variant("VBScript"); }
Variant fnMajorVersion(CallContext&, std::span<Variant>) { return Variant(int32_t{5}); }
Variant fnMinorVersion(CallContext&, std::span<Variant>) { return Variant(int32_t{8}); }
Variant fnBuildVersion(CallContext&, std::span<Variant>) { return Variant(int32_t{16978}); }

const BuiltinDef kTable[] = {
    {"TypeName", fnTypeName, 1, 1},
    {"VarType", fnVarType, 1, 1},
    {"IsEmpty", fnIsEmpty, 1, 1},
    {"IsNull", fnIsNull, 1, 1},
    {"IsObject", fnIsObject, 1, 1},
    {"IsArray", fnIsArray, 1, 1},
    {"IsNumeric", fnIsNumeric, 1, 1},
    {"IsDate", fnIsDate, 1, 1},
    {"ScriptEngine", fnScriptEngine, 0, 0},
    {"ScriptEngineMajorVersion", fnMajorVersion, 0, 0},
    {"ScriptEngineMinorVersion", fnMinorVersion, 0, 0},
    {"ScriptEngineBuildVersion", fnBuildVersion, 0, 0},
};

}  // namespace

std::span<const BuiltinDef> inspectionBuiltins() { return kTable; }

}  // namespace vareru::vbs
