// Text and number helpers shared by the whole engine.
#include "support/common_utils.h"

#include "core/date_time.h"
#include "core/text.h"
#include "core/variant_convert.h"

namespace vareru {

std::string NameToCaption(std::string_view name) {
  // Words start after a separator and at a capital that follows a lower-case letter; runs of
  // capitals stay together, and no space is added before the first character or twice.
  std::string out;
  // Starting as if a capital came before means a capital first character asks for no space.
  bool previousUpper = true;
  // Starting as if a space was just asked for keeps a space out of the front; it also stops a
  // second space after a run of separators, as in "a_-b" -> "a b".
  bool spaceJustRequested = true;
  for (size_t i = 0; i < name.size();) {
    // decode reads one character and moves i past its bytes, so the loop header has no increment.
    char32_t c = text::decode(name, i);
    bool request;
    bool separator = c == U' ' || c == U'-' || c == U'_';
    if (separator) {
      previousUpper = true;
      request = true;
    } else {
      // Digits and punctuation equal their upper-case form, so they count as capitals.
      bool upper = text::toUpper(c) == c;
      request = upper && !previousUpper;
      previousUpper = upper;
    }
    // Example "OrderID": only the 'I' follows a lower-case letter, so the only space goes before
    // it, giving "Order ID".
    if (request && !spaceJustRequested) out.push_back(' ');
    spaceJustRequested = request;
    if (!separator) text::append(out, c);
  }
  return out;
}

std::string RemoveSlashAndSpace(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '/' && c != ' ') out.push_back(c);
  return out;
}

int16_t Percent(int32_t current, int32_t total) {
  // Example: Percent(5, 0) counts the total as 1 and clamps 5 to 1, giving 100.
  if (total == 0) total = 1;
  if (current > total) current = total;
  // Example: 1 of 8 gives 12.5, which rounds to even as 12.
  return toInteger(Variant(static_cast<double>(current) / total * 100));
}

std::string PadWithZeros(const Variant& value, int32_t width) {
  std::string s = toString(value);
  size_t len = text::length(s);
  // The length counts characters, not bytes; a width of 0 or less, or no longer than the text,
  // leaves it as it is. Example: 7 with width 2 gives "07".
  if (width > 0 && static_cast<size_t>(width) > len) s.insert(0, static_cast<size_t>(width) - len, '0');
  return s;
}

std::string FormatTimestamp(const Variant& given) {
  try {
    // An object is replaced by its value before the type checks.
    const Variant value = given.isObject() ? valueOf(given) : given;
    std::optional<double> serial;
    if (value.type() == VT::Date) serial = value.dateValue().serial;
    else if (value.isString()) serial = datetime::parse(value.stringValue(), datetime::currentYear());
    // Neither a date nor a readable text: Null gives empty, anything else its own text.
    if (!serial) return value.isNull() ? std::string() : toString(value);
    datetime::Parts p = datetime::split(*serial);
    auto pad = [](int n, int width) { return PadWithZeros(Variant(static_cast<int32_t>(n)), width); };
    return pad(p.year, 4) + "/" + pad(p.month, 2) + "/" + pad(p.day, 2) + " " + pad(p.hour, 2) + ":" +
           pad(p.minute, 2) + ":" + pad(p.second, 2);
  } catch (const AutoError&) {
    return std::string();  // a value without a text form (an array, an object without a value)
  }
}

std::string SortCommaList(const Variant& list) {
  std::string s;
  try {
    s = toString(list);
  } catch (const AutoError&) {
    return std::string();
  }
  // A text of spaces only counts as empty.
  if (text::trimSpaces(s).empty()) return std::string();
  std::vector<std::string> items = text::split(s, ",");
  // A bubble sort, kept because its result is part of the contract: only the items it swaps
  // lose their surrounding spaces ("a, b" stays, "b, a" becomes "a,b").
  for (size_t bound = items.size() - 1; bound-- > 0;) {
    for (size_t i = 0; i <= bound; ++i) {
      std::string_view a = text::trimSpaces(items[i]), b = text::trimSpaces(items[i + 1]);
      if (text::compare(a, b) > 0) {
        // Copies are taken first because a and b view into the two items being overwritten.
        std::string first(b), second(a);
        items[i] = std::move(first);
        items[i + 1] = std::move(second);
      }
    }
  }
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    // Items are rejoined with a bare comma, so unmoved items keep their spaces.
    if (i) out.push_back(',');
    out += items[i];
  }
  return out;
}

std::string StripQuotes(std::string_view s) {
  s = text::trimSpaces(s);
  // Example: "' \"x\" '" loses the single quotes, is trimmed, then loses the double quotes, giving
  // x; a lone quote or unmatched ends stay.
  while (s.size() > 1 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    s = text::trimSpaces(s.substr(1, s.size() - 2));
  }
  return std::string(s);
}

bool IsVersionNewer(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  std::vector<std::string> pa = text::split(a, "."), pb = text::split(b, ".");
  // n is the last index compared: one less than the shorter list, at most 2. Example: "1.2"
  // against "1.2.3" compares two parts, finds them equal and returns false.
  size_t n = std::min<size_t>(std::min(pa.size(), pb.size()) - 1, 2);
  for (size_t i = 0; i <= n; ++i) {
    int16_t x, y;
    try {
      x = toInteger(Variant(pa[i]));
      y = toInteger(Variant(pb[i]));
    } catch (const AutoError&) {
      return true;
    }
    // The first differing part decides, numerically: "1.10" is newer than "1.9".
    if (x != y) return x > y;
  }
  return false;
}

namespace {

enum class Target { Boolean, Integer, Long, String, Unchanged };

Variant convertTo(const Variant& value, Target t) {
  try {
    switch (t) {
      case Target::Boolean: return Variant(toBool(value));
      case Target::Integer: return Variant(toInteger(value));
      case Target::Long: return Variant(toLong(value));
      case Target::String: return Variant(StripQuotes(toString(value)));
      case Target::Unchanged: return value;
    }
  } catch (const AutoError&) {
  }
  // Any conversion error, caught above, gives an Empty value.
  return Variant();
}

}  // namespace

Variant ConvertToType(const Variant& value, std::string_view typeName) {
  std::string t = text::lower(typeName);
  Target target = t == "boolean"   ? Target::Boolean
                  : t == "integer" ? Target::Integer
                  : t == "long"    ? Target::Long
                  : t == "string"  ? Target::String
                                   : Target::Unchanged;
  // The name is compared in lower case, so "Integer" and "INTEGER" both convert.
  return convertTo(value, target);
}

Variant ConvertToDataType(const Variant& value, std::string_view dataType) {
  // There is no String target here, so a "String" data type leaves the value as it is.
  Target target = dataType == "Boolean"   ? Target::Boolean
                  : dataType == "Integer" ? Target::Integer
                  : dataType == "Long"    ? Target::Long
                                          : Target::Unchanged;
  return convertTo(value, target);
}

}  // namespace vareru
