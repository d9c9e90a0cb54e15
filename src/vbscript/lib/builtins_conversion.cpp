// Conversion functions: CBool, CByte, CInt, CLng, CSng, CDbl, CCur, CDate, CStr.
#include "core/date_time.h"
#include "core/variant_convert.h"
#include "vbscript/lib/builtins.h"

namespace vareru::vbs {

namespace {

// A text that no conversion to a number reads: pages convert what users typed and trap the
// error, so it is raised without an exception. Texts with an exponent or a radix prefix go
// the long way, which tells overflow from a mismatch.
bool plainlyNotANumber(const std::string& s) {
  return s.find_first_of("eE&") == std::string::npos && !parseNumber(s);
}

template <VT To>
Variant convert(CallContext& c, std::span<Variant> a) {
  Variant v = a[0].isObject() ? valueOf(a[0]) : a[0];
  if (v.isString()) {
    const std::string& s = v.stringValue();
    switch (To) {
      case VT::Byte: case VT::Integer: case VT::Long: case VT::Single: case VT::Double: case VT::Currency:
        if (plainlyNotANumber(s)) return c.raise(err::TypeMismatch);
        break;
      case VT::Boolean:
        if (!parseBoolWord(s) && plainlyNotANumber(s)) return c.raise(err::TypeMismatch);
        break;
      case VT::Date:
        if (!datetime::parse(s, datetime::currentYear()) && plainlyNotANumber(s)) return c.raise(err::TypeMismatch);
        break;
      default: break;
    }
  }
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
