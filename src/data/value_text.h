#pragma once
// Reading values that databases hand over as text: ISO dates and times, money amounts. The
// providers use these to give typed Variants whatever form a driver used.
#include <optional>
#include <string>
#include <string_view>

#include "core/auto_object.h"

namespace vareru::data {

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" (also with 'T'), "HH:MM[:SS]" as an OLE date
// serial; nothing for any other text.
std::optional<double> parseIsoDateTime(std::string_view s);
// A decimal amount ("-1234.5678") as Currency, exactly; nothing when it is not one.
std::optional<Currency> parseCurrency(std::string_view s);
// A decimal or exponent number; nothing when the whole text is not a number.
std::optional<double> parseDecimal(std::string_view s);
// An OLE date serial as "YYYY-MM-DD HH:MM:SS", the form the providers store dates in.
std::string formatIsoDateTime(double serial);
// A byte array Variant (an array of Byte values) for binary data.
Variant byteArray(const void* data, size_t size);

}  // namespace vareru::data
