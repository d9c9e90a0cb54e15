#include "vbscript/lang/err_object.h"

#include "core/variant_convert.h"
#include "vbscript/lang/run_state.h"

namespace vareru::vbs {

namespace {

// Error numbers of other facilities that scripts see as the runtime's own.
struct MappedError {
  uint32_t hresult;
  int32_t number;
};
constexpr MappedError kMapped[] = {
    {0x8007000Eu, 7},    // E_OUTOFMEMORY: Out of memory
    {0x80070057u, 5},    // E_INVALIDARG: Invalid procedure call or argument
    {0x80070005u, 70},   // E_ACCESSDENIED: Permission denied
    {0x80004001u, 445},  // E_NOTIMPL: Object doesn't support this action
    {0x80004002u, 430},  // E_NOINTERFACE: Class doesn't support Automation
    {0x80020003u, 438},  // DISP_E_MEMBERNOTFOUND
    {0x80020006u, 438},  // DISP_E_UNKNOWNNAME
    {0x80020004u, 448},  // DISP_E_PARAMNOTFOUND: Named argument not found
    {0x80020005u, 13},   // DISP_E_TYPEMISMATCH
    {0x8002000Au, 6},    // DISP_E_OVERFLOW
    {0x8002000Bu, 9},    // DISP_E_BADINDEX: Subscript out of range
    {0x8002000Du, 10},   // DISP_E_ARRAYISLOCKED
    {0x8002000Eu, 450},  // DISP_E_BADPARAMCOUNT
    {0x8002000Fu, 449},  // DISP_E_PARAMNOTOPTIONAL: Argument not optional
    {0x80020012u, 11},   // DISP_E_DIVBYZERO
    {0x80040154u, 429},  // REGDB_E_CLASSNOTREG: ActiveX component can't create object
    {0x800401F3u, 429},  // CO_E_CLASSSTRING
};

int32_t runtimeNumber(int32_t number) {
  uint32_t u = static_cast<uint32_t>(number);
  if ((u & 0xFFFF0000u) == 0x800A0000u) return static_cast<int32_t>(u & 0xFFFFu);
  for (const MappedError& m : kMapped)
    if (m.hresult == u) return m.number;
  return number;
}

}  // namespace

const MemberTable& ErrObject::members() {
  static const MemberTable t("Object", {
      prop("Number", &ErrObject::Number, &ErrObject::setNumber).asDefault(),
      prop("Description", &ErrObject::Description, &ErrObject::setDescription),
      prop("Source", &ErrObject::Source, &ErrObject::setSource),
      prop("HelpFile", &ErrObject::HelpFile, &ErrObject::setHelpFile),
      prop("HelpContext", &ErrObject::HelpContext, &ErrObject::setHelpContext),
      method("Clear", &ErrObject::clear),
      raw("Raise", [](AutoObject& o, std::span<Variant> a) -> Variant {
        Fault f;
        static_cast<ErrObject&>(o).raised(a, f);
        throw AutoError(f.number, f.text(), f.source);
      }),
  });
  return t;
}

void ErrObject::clear() {
  number_ = 0;
  description_.clear();
  source_.clear();
  helpFile_.clear();
  helpContext_ = 0;
}

void ErrObject::capture(const Fault& f) {
  number_ = f.number;
  if (f.description.empty()) {
    description_ = standardErrorText(f.number);
    if (description_.empty()) description_ = "Unknown runtime error";
  } else {
    description_ = f.description;
  }
  if (f.source.empty()) source_ = kRuntimeErrorSource;
  else source_ = f.source;
  helpFile_ = f.helpFile;
  helpContext_ = f.helpContext;
}

void ErrObject::raised(std::span<Variant> args, Fault& out) const {
  auto given = [&](size_t i) { return i < args.size() && !args[i].isMissing(); };
  out = Fault();
  if (!given(0)) {
    out.number = err::WrongArgCount;
    return;
  }
  int32_t number = runtimeNumber(toLong(args[0]));
  // Zero is not an error; positive numbers past 16 bits name no error.
  if (number == 0 || number > 0xFFFF) {
    out.number = err::InvalidProcedureCall;
    return;
  }
  out.number = number;
  out.source = given(1) ? toString(args[1]) : source_;
  if (out.source.empty()) out.source = kRuntimeErrorSource;
  if (given(2)) out.description = toString(args[2]);
  else if (!description_.empty()) out.description = description_;
  if (out.description.empty()) out.description = out.text();
  out.helpFile = given(3) ? toString(args[3]) : helpFile_;
  out.helpContext = given(4) ? toLong(args[4]) : helpContext_;
}

}  // namespace vareru::vbs
