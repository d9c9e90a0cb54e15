#include "vbscript/lang/err_object.h"

namespace vareru::vbs {

const MemberTable& ErrObject::members() {
  static const MemberTable t("Object", {
      prop("Number", &ErrObject::Number, &ErrObject::setNumber).asDefault(),
      prop("Description", &ErrObject::Description, &ErrObject::setDescription),
      prop("Source", &ErrObject::Source, &ErrObject::setSource),
      prop("HelpFile", &ErrObject::HelpFile, &ErrObject::setHelpFile),
      prop("HelpContext", &ErrObject::HelpContext, &ErrObject::setHelpContext),
      method("Clear", &ErrObject::clear),
      raw("Raise", [](AutoObject& o, std::span<Variant> a) -> Variant { static_cast<ErrObject&>(o).raise(a); }),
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

void ErrObject::capture(const AutoError& e) {
  number_ = e.number();
  description_ = e.description();
  source_ = e.source().empty() ? kRuntimeErrorSource : e.source();
}

void ErrObject::raise(std::span<Variant> args) {
  auto given = [&](size_t i) { return i < args.size() && !args[i].isMissing(); };
  if (!given(0)) throw AutoError(err::WrongArgCount);
  int32_t number = toLong(args[0]);
  // Numbers with the high bits of a facility code stay as they are; zero is not an error.
  if (number == 0) throw AutoError(err::InvalidProcedureCall);
  std::string source = given(1) ? toString(args[1]) : std::string();
  std::string description;
  if (given(2)) description = toString(args[2]);
  else {
    description = standardErrorText(number);
    if (description.empty()) description = "Unknown runtime error";
  }
  if (given(3)) helpFile_ = toString(args[3]);
  if (given(4)) helpContext_ = toLong(args[4]);
  throw AutoError(number, std::move(description), source.empty() ? kRuntimeErrorSource : source);
}

}  // namespace vareru::vbs
