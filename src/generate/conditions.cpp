/*
 * Evaluates the conditions a template attaches to its output: a comma-separated list of terms that
 * must all hold. Each term has the form "object/key/op/value|value…" and holds when any listed
 * value satisfies the operator against a setting of the project, database, table, field or current
 * control. For "custom:" terms the comparison is against a script function's result. Malformed
 * terms, or ones naming an unknown object or key, are ignored and hold. Anything that cannot be
 * evaluated throws, and EvaluateCondition turns that into the whole condition holding.
 */
#include "generate/conditions.h"

#include <array>
#include <cmath>
#include <optional>

#include "core/ag_properties.h"
#include "core/engine_state.h"
#include "core/text.h"
#include "core/variant_convert.h"
#include "generate/generation_context.h"
#include "host/ag_script.h"
#include "support/common_utils.h"

namespace vareru {

namespace {

// A term that cannot be evaluated: the whole condition holds.
struct ConditionFailure {};

enum class Op { Eq, Ne, Gt, Ge, Lt, Le, In, Ni, Always };

// Matched case-insensitively; an unrecognised operator becomes Always, so its term holds whatever
// the values.
Op parseOp(std::string_view s) {
  const std::string o = text::lower(s);
  if (o == "eq") return Op::Eq;
  if (o == "ne") return Op::Ne;
  if (o == "gt") return Op::Gt;
  if (o == "ge") return Op::Ge;
  if (o == "lt") return Op::Lt;
  if (o == "le") return Op::Le;
  if (o == "in") return Op::In;
  if (o == "ni") return Op::Ni;
  return Op::Always;
}

// Control keys compared as values; a ctrl key in neither list leaves its term ignored.
constexpr std::array<std::string_view, 13> kControlTextKeys = {
    "ctrlid",   "ctrltype", "ctrlofile",  "ctrlofilecompat", "ctrloext", "ctrlofolder", "ctrlifiles",
    "ctrlifolder", "ctrlcond", "ctrltagext", "ctrlparm",     "ctrlext",  "ctrlaction"};
// Control keys read as Booleans and compared through holdsBoolean.
constexpr std::array<std::string_view, 3> kControlBooleanKeys = {"ctrlspace", "ctrlgen", "ctrloverwrite"};

template <size_t N>
bool listed(const std::array<std::string_view, N>& keys, std::string_view key) {
  for (std::string_view k : keys)
    if (k == key) return true;
  return false;
}

bool isNumberLike(const Variant& v) {
  switch (v.type()) {
    case VT::Empty: case VT::Boolean: case VT::Byte: case VT::Integer: case VT::Long: case VT::Single:
    case VT::Double: case VT::Currency: case VT::Date:
      return true;
    default:
      return false;
  }
}

int sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// v compared with x: numbers (and Booleans) numerically, texts by character code. A number
// and a text compare as numbers when the text reads as one, else both as texts.
int compareValues(const Variant& v, const Variant& x) {
  // Null and objects cannot be ordered, so the term fails.
  if (v.isNull() || x.isNull() || v.type() == VT::Object || x.type() == VT::Object) throw ConditionFailure{};
  const bool vn = isNumberLike(v), xn = isNumberLike(x);
  if (vn && xn) return sign(toDouble(v) - toDouble(x));
  // An Empty beside a text skips the numeric reading and is compared as text below.
  if (vn && !xn && !v.isEmpty()) {
    // Example: Long 5 against "10" parses the text to 10, giving -1, so lt holds; compared as
    // texts, "5" would sort after "10".
    if (std::optional<double> d = parseNumber(toString(x))) return sign(toDouble(v) - *d);
  } else if (xn && !vn && !x.isEmpty()) {
    if (std::optional<double> d = parseNumber(toString(v))) return sign(*d - toDouble(x));
  }
  return text::compare(toString(v), toString(x));
}

bool contains(const Variant& v, const Variant& x) {
  // Case-insensitive test for x inside v. An empty x is found in any text, so In always holds for
  // it and Ni never does.
  return text::lower(toString(v)).find(text::lower(toString(x))) != std::string::npos;
}

bool holds(Op op, const Variant& v, const Variant& x) {
  switch (op) {
    case Op::Eq: return compareValues(v, x) == 0;
    case Op::Ne: return compareValues(v, x) != 0;
    case Op::Gt: return compareValues(v, x) > 0;
    case Op::Ge: return compareValues(v, x) >= 0;
    case Op::Lt: return compareValues(v, x) < 0;
    case Op::Le: return compareValues(v, x) <= 0;
    case Op::In: return contains(v, x);
    case Op::Ni: return !contains(v, x);
    case Op::Always: return true;
  }
  return true;
}

// ConvertToType, where a value that does not convert is a failure instead of Empty.
Variant convert(const Variant& value, std::string_view typeName) {
  Variant r = ConvertToType(value, typeName);
  // An empty text converting to Empty is accepted, so blank values compare as Empty instead of
  // failing.
  if (r.isEmpty() && !value.isEmpty() && !(value.isString() && value.stringValue().empty())) throw ConditionFailure{};
  return r;
}

// A Boolean control property against a listed text, the way a template author writes it:
// "True", "true", "-1" and "1" mean true, "False", "false" and "0" false. A text that is no
// Boolean equals neither value; containment compares the texts "True"/"False".
bool holdsBoolean(Op op, bool v, const std::string& x) {
  // A word is tried first, then a number, so "-1" and "1" read as true and "0" as false.
  std::optional<bool> b = parseBoolWord(x);
  if (!b) {
    if (std::optional<double> d = parseNumber(x)) b = *d != 0;
  }
  if (op == Op::In || op == Op::Ni || op == Op::Always) return holds(op, Variant(v), Variant(x));
  // A text that is no Boolean makes ne hold and every other comparison fail for that value.
  if (!b) return op == Op::Ne;
  return holds(op, Variant(v), Variant(*b));
}

const AGProperty& setting(const AGProperties& bag, std::string_view name) {
  // A missing setting fails the term rather than comparing as Empty.
  const AGProperty* p = bag.find(name);
  if (!p) throw ConditionFailure{};
  return *p;
}

// One term; false when no listed value makes it hold. Ignored terms hold.
bool termHolds(GenerationContext& context, std::string_view term) {
  std::string_view t = text::trimSpaces(term);
  // The prefix is matched case-insensitively and removed along with the spaces after it.
  const bool custom = t.size() >= 7 && text::lower(t.substr(0, 7)) == "custom:";
  if (custom) t = text::trimSpaces(t.substr(7));
  const std::vector<std::string> parts = text::split(t, "/");
  // A term without exactly four slash-separated parts is ignored.
  if (parts.size() != 4) return true;
  const std::string object = text::lower(parts[0]);
  const std::string key = text::lower(parts[1]);
  const Op op = parseOp(parts[2]);
  const std::vector<std::string> values = text::split(parts[3], "|");

  if (custom) {
    // For custom terms, the object part names the system function, and the key part is the type
    // name that both the result and each listed value are converted to.
    const Variant v = convert(Variant(CallSystemFunction(parts[0])), parts[1]);
    for (const std::string& x : values)
      if (holds(op, v, convert(Variant(x), parts[1]))) return true;
    return false;
  }

  if (object == "ctrl") {
    const bool isText = listed(kControlTextKeys, key);
    if (!isText && !listed(kControlBooleanKeys, key)) return true;
    Ref<DIZControl> control = context.currentControl();
    // With no current control the term cannot be evaluated, which makes the whole condition hold.
    if (!control) throw ConditionFailure{};
    const Variant v = valueOf(control->get(key));
    for (const std::string& value : values) {
      // Quotes are stripped only from control values; setting values go through
      // ResolveConditionValue.
      const std::string x = StripQuotes(value);
      if (isText ? holds(op, v, Variant(x)) : holdsBoolean(op, toBool(v), x)) return true;
    }
    return false;
  }

  const AGProperties* bag = nullptr;
  if (object == "proj") {
    bag = &context.project().bag();
  } else if (object == "db") {
    DIZDatabase* db = context.project().currentDatabase();
    if (!db) throw ConditionFailure{};
    bag = &db->bag();
  } else if (object == "table") {
    // A missing current table only ignores this term, while a missing database or field fails it
    // and so makes the whole condition hold.
    if (!context.CurrentTable) return true;
    bag = &context.CurrentTable->bag();
  } else if (object == "field") {
    if (!context.CurrentField) throw ConditionFailure{};
    bag = &context.CurrentField->bag();
  } else {
    return true;
  }
  // The setting is looked up with the key as written, not lower-cased as it is for controls.
  const AGProperty& p = setting(*bag, parts[1]);
  const Variant v = p.Value();
  // Each value is converted to the setting's own data type before the comparison.
  for (const std::string& value : values)
    if (holds(op, v, ResolveConditionValue(*bag, value, p.DataType()))) return true;
  return false;
}

}  // namespace

Variant ResolveConditionValue(const AGProperties& bag, std::string_view value, std::string_view typeName) {
  try {
    Variant x{std::string(value)};
    std::string_view t = text::trimSpaces(value);
    // A value starting with % names another setting in the same bag, whose value is compared
    // instead.
    if (!t.empty() && t.front() == '%') x = setting(bag, t.substr(1)).Value();
    return convert(x, typeName);
  } catch (const ConditionFailure&) {
    // The failure reaches callers as an AutoError; inside EvaluateCondition it is caught like any
    // other exception.
    throw AutoError(err::TypeMismatch, "The condition value \"" + std::string(value) +
                                           "\" names no setting or does not convert to " + std::string(typeName));
  }
}

std::string CallSystemFunction(std::string_view name) {
  Ref<AGScript> host = sharedScriptHost();
  // Both a missing script host and an error recorded in ProjErr after the call give an empty text,
  // which then converts and compares like any other result.
  if (!host) return std::string();
  Variant r = host->BuildCode(std::string(name), Variant(std::string()));
  if (!engine().ProjErr.empty()) return std::string();
  return toString(r);
}

bool EvaluateCondition(GenerationContext& context, std::string_view cond) {
  if (cond.empty()) return true;
  try {
    // Terms are joined by AND: the first that does not hold ends the evaluation with false.
    for (const std::string& term : text::split(cond, ","))
      if (!termHolds(context, term)) return false;
    return true;
  } catch (...) {
    // Whatever went wrong, the condition holds: a page too many is better than a run that
    // stops on a condition the template's author could not foresee.
    return true;
  }
}

}  // namespace vareru
