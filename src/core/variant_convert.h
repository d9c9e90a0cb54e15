#pragma once
// Conversions between Variant types, exactly as the script runtime performs them (locale 1033):
// rounding half to even, Overflow (6) out of range, Type mismatch (13) for texts that are not
// numbers, dates or booleans, Invalid use of Null (94) for Null. An object converts through its
// default member's value.
#include <optional>
#include <string>
#include <string_view>

#include "core/auto_object.h"
#include "core/variant.h"

namespace vareru {

bool toBool(const Variant& v);
uint8_t toByte(const Variant& v);
int16_t toInteger(const Variant& v);
int32_t toLong(const Variant& v);
float toSingle(const Variant& v);
double toDouble(const Variant& v);
Currency toCurrency(const Variant& v);
Date toDate(const Variant& v);
std::string toString(const Variant& v);

// The value converted to another type (CInt, CStr, ...). Empty and Null pass through for
// VT::Variant; converting Null to any other type raises 94.
Variant changeType(const Variant& v, VT to);

// An object reference of the wanted class: Nothing gives null, a non-object raises 13
// (Type mismatch), an object of another class raises 13 too.
template <class X>
Ref<X> toObject(const Variant& v) {
  if (v.type() != VT::Object) {
    if (v.isEmpty()) return nullptr;
    throw AutoError(err::TypeMismatch);
  }
  if (!v.objectValue()) return nullptr;
  X* p = dynamic_cast<X*>(v.objectValue());
  if (!p) throw AutoError(err::TypeMismatch);
  return Ref<X>(p);
}

// Rounds half to even, as every integer conversion does.
double roundHalfEven(double d);

// Parses a number the way the runtime reads numeric text: surrounding spaces, sign, digits
// with "," group separators, one ".", an exponent, "&H"/"&O" prefixes, a leading "$".
// Returns nothing when the text is not a number.
std::optional<double> parseNumber(std::string_view s);
// Parses a boolean word ("True"/"False", "#TRUE#"/"#FALSE#", any case).
std::optional<bool> parseBoolWord(std::string_view s);

// Number to text as CStr writes it: up to 15 significant digits for Double, 7 for Single,
// exponent form "1E+15" beyond that range.
std::string formatDouble(double d);
std::string formatSingle(float f);
std::string formatCurrency(Currency c);

// Whether IsNumeric would be true: numbers, booleans, dates are not; numeric texts are.
bool isNumericValue(const Variant& v);

}  // namespace vareru
