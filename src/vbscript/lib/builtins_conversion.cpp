// Conversion functions: CBool, CByte, CInt, CLng, CSng, CDbl, CCur, CDate, CStr.
#include "core/variant_convert.h"
#include "vbscript/lib/builtins.h"

namespace vareru::vbs {

namespace {

template <VT To>
Variant convert(CallContext&, std::span<Variant> a) {
  Variant v = a[0].isObject() ? valueOf(a[0]) : a[0];
  return changeType(v, To);
}

const BuiltinDef kTable[] = {
    {"CBool", convert<VT::Boolean>, 1, 1},
    {"CByte", convert<VT::Byte>, 1, 1},
    {"CInt", convert<VT::Integer>, 1, 1},
    {"CLng", convert<VT::Long>, 1, 1},
    {"CSng", convert<VT::Single>, 1, 1},
    {"CDbl", convert<VT::Double>, 1, 1},
    {"CCur", convert<VT::Currency>, 1, 1},
    {"CDate", convert<VT::Date>, 1, 1},
    {"CStr", convert<VT::String>, 1, 1},
};

}  // namespace

std::span<const BuiltinDef> conversionBuiltins() { return kTable; }

}  // namespace vareru::vbs
