#include "vbscript/lib/regexp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "core/text.h"
#include "vbscript/lib/builtin_args.h"

namespace vareru::vbs {

namespace {

// Backtracking steps one match may take, and how deep it may nest, before it is given up.
constexpr uint32_t kMatchLimit = 5'000'000;
constexpr uint32_t kDepthLimit = 100'000;

// The language's regular expression errors for PCRE2's compile errors.
AutoError compileError(int code) {
  switch (code) {
    case PCRE2_ERROR_QUANTIFIER_INVALID: return AutoError(err::RegExpUnexpectedQuantifier);
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET: return AutoError(err::RegExpExpectedBracket);
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS: return AutoError(err::RegExpExpectedParen);
    case PCRE2_ERROR_CLASS_RANGE_ORDER: return AutoError(err::RegExpInvalidRange);
    default: return AutoError(err::RegExpSyntax);
  }
}

size_t encodedLength(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Text as PCRE2 accepts it: valid UTF-8 without surrogates. Anything else is read the way the
// text functions read it (a stray byte is a character of its own, so positions agree) and
// written out again, surrogates as U+FFFD.
std::string validUtf8(std::string s) {
  bool valid = true;
  for (size_t i = 0; i < s.size() && valid;) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t before = i;
    char32_t c = text::decode(s, i);
    valid = !isSurrogate(c) && c <= 0x10FFFF && encodedLength(c) == i - before;
  }
  if (valid) return s;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c = text::decode(s, i);
    text::append(out, isSurrogate(c) || c > 0x10FFFF ? char32_t{0xFFFD} : c);
  }
  return out;
}

// A text argument of Test, Execute and Replace: Null is not a text here.
std::string subjectArg(const Variant& arg) {
  Variant v = plain(arg);
  if (v.isNull()) throw AutoError(err::TypeMismatch);
  return validUtf8(toString(v));
}

// Character positions of byte offsets that only move forward, counted incrementally so a
// long text with many matches is walked once.
class CharCounter {
 public:
  explicit CharCounter(std::string_view s) : s_(s) {}
  size_t at(size_t byte) {
    if (byte < byte_) {
      byte_ = 0;
      chars_ = 0;
    }
    chars_ += text::length(s_.substr(byte_, byte - byte_));
    byte_ = byte;
    return chars_;
  }

 private:
  std::string_view s_;
  size_t byte_ = 0;
  size_t chars_ = 0;
};

}  // namespace

// A pattern compiled with its options, and what each match needs.
class CompiledPattern {
 public:
  CompiledPattern(const std::string& pattern, bool ignoreCase, bool multiline) {
    std::string p = validUtf8(pattern);
    uint32_t options = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF |
                       PCRE2_DOLLAR_ENDONLY;
    if (ignoreCase) options |= PCRE2_CASELESS;
    if (multiline) options |= PCRE2_MULTILINE;
    compileContext_.reset(pcre2_compile_context_create(nullptr));
    // "." and the line anchors treat CR, LF and the Unicode line separators as line ends.
    pcre2_set_newline(compileContext_.get(), PCRE2_NEWLINE_ANY);
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), options, &error, &offset,
                              compileContext_.get()));
    if (!code_) throw compileError(error);
    jit_ = pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE) == 0;
    matchContext_.reset(pcre2_match_context_create(nullptr));
    pcre2_set_match_limit(matchContext_.get(), kMatchLimit);
    pcre2_set_depth_limit(matchContext_.get(), kDepthLimit);
    data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
    uint32_t groups = 0;
    pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
    groups_ = groups;
  }

  uint32_t groups() const { return groups_; }

  // Finds the next match at or after byte `start`; false when there is none. Fills the
  // offset vector (pairs of byte offsets, PCRE2_UNSET for groups that took no part).
  bool match(std::string_view subject, size_t start, const PCRE2_SIZE*& ovector) {
    uint32_t options = jit_ ? 0 : PCRE2_NO_JIT;
    int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                         options, data_.get(), matchContext_.get());
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
      rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                       PCRE2_NO_JIT, data_.get(), matchContext_.get());
    }
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
      throw AutoError(err::OutOfStackSpace, "Out of stack space: the regular expression backtracks too much");
    if (rc < 0) throw AutoError(err::InvalidProcedureCall);
    ovector = pcre2_get_ovector_pointer(data_.get());
    return true;
  }

 private:
  struct CodeFree {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
  };
  struct DataFree {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
  };
  struct MatchContextFree {
    void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
  };
  struct CompileContextFree {
    void operator()(pcre2_compile_context* c) const { pcre2_compile_context_free(c); }
  };
  std::unique_ptr<pcre2_compile_context, CompileContextFree> compileContext_;
  std::unique_ptr<pcre2_code, CodeFree> code_;
  std::unique_ptr<pcre2_match_context, MatchContextFree> matchContext_;
  std::unique_ptr<pcre2_match_data, DataFree> data_;
  uint32_t groups_ = 0;
  bool jit_ = false;
};

namespace {

// Walks the matches of a subject: the first only, or all of them. After an empty match the
// search goes on one character further, as JScript does.
template <class F>
void eachMatch(CompiledPattern& cp, std::string_view subject, bool all, F&& onMatch) {
  size_t start = 0;
  const PCRE2_SIZE* ov = nullptr;
  while (start <= subject.size() && cp.match(subject, start, ov)) {
    onMatch(ov);
    if (!all) return;
    size_t end = ov[1];
    if (ov[0] == ov[1]) {
      if (end >= subject.size()) return;
      text::decode(subject, end);
    }
    start = end;
  }
}

bool unset(const PCRE2_SIZE* ov, uint32_t group) { return ov[2 * group] == PCRE2_UNSET; }

std::string_view groupText(std::string_view s, const PCRE2_SIZE* ov, uint32_t group) {
  if (unset(ov, group)) return {};
  return s.substr(ov[2 * group], ov[2 * group + 1] - ov[2 * group]);
}

// One piece of a replacement text.
struct Piece {
  enum Kind { Literal, Group, Before, After } kind;
  std::string text;
  uint32_t group = 0;
};

std::vector<Piece> parseReplacement(std::string_view r, uint32_t groups) {
  std::vector<Piece> out;
  std::string lit;
  auto flush = [&] {
    if (!lit.empty()) out.push_back({Piece::Literal, std::move(lit), 0});
    lit.clear();
  };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i] != '$' || i + 1 >= r.size()) {
      lit.push_back(r[i]);
      continue;
    }
    char c = r[i + 1];
    if (c == '$') {
      lit.push_back('$');
      ++i;
    } else if (c == '&') {
      flush();
      out.push_back({Piece::Group, "", 0});
      ++i;
    } else if (c == '`') {
      flush();
      out.push_back({Piece::Before, "", 0});
      ++i;
    } else if (c == '\'') {
      flush();
      out.push_back({Piece::After, "", 0});
      ++i;
    } else if (digit(c)) {
      // Two digits when they name a group, else one digit when it does, else a literal.
      uint32_t one = static_cast<uint32_t>(c - '0');
      uint32_t two = i + 2 < r.size() && digit(r[i + 2]) ? one * 10 + static_cast<uint32_t>(r[i + 2] - '0') : 0;
      if (two >= 1 && two <= groups) {
        flush();
        out.push_back({Piece::Group, "", two});
        i += 2;
      } else if (one >= 1 && one <= groups) {
        flush();
        out.push_back({Piece::Group, "", one});
        ++i;
      } else {
        lit.push_back('$');
      }
    } else {
      lit.push_back('$');
    }
  }
  flush();
  return out;
}

}  // namespace

// ---- SubMatches, Match, Matches

const MemberTable& RegExpSubMatches::members() {
  static const MemberTable t("ISubMatches", {
      prop("Item", &RegExpSubMatches::Item).asDefault(),
      prop("Count", &RegExpSubMatches::Count),
  });
  return t;
}

Variant RegExpSubMatches::Item(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= values_.size()) throw AutoError(err::InvalidProcedureCall);
  return values_[static_cast<size_t>(i)];
}

Ref<AutoEnumerator> RegExpSubMatches::newEnum() { return makeRef<ListEnumerator>(values_); }

const MemberTable& RegExpMatch::members() {
  static const MemberTable t("IMatch2", {
      prop("Value", &RegExpMatch::Value).asDefault(),
      prop("FirstIndex", &RegExpMatch::FirstIndex),
      prop("Length", &RegExpMatch::Length),
      prop("SubMatches", &RegExpMatch::SubMatches),
  });
  return t;
}

const MemberTable& RegExpMatches::members() {
  static const MemberTable t("IMatchCollection2", {
      prop("Item", &RegExpMatches::Item).asDefault(),
      prop("Count", &RegExpMatches::Count),
  });
  return t;
}

Ref<RegExpMatch> RegExpMatches::Item(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= matches_.size()) throw AutoError(err::InvalidProcedureCall);
  return matches_[static_cast<size_t>(i)];
}

Ref<AutoEnumerator> RegExpMatches::newEnum() {
  return makeRef<ListEnumerator>(std::vector<Variant>(matches_.begin(), matches_.end()));
}

// ---- RegExp

const MemberTable& RegExp::members() {
  static const MemberTable t("IRegExp2", {
      prop("Pattern", &RegExp::Pattern, &RegExp::setPattern),
      prop("IgnoreCase", &RegExp::IgnoreCase, &RegExp::setIgnoreCase),
      prop("Global", &RegExp::Global, &RegExp::setGlobal),
      prop("Multiline", &RegExp::Multiline, &RegExp::setMultiline),
      method("Test", &RegExp::Test),
      method("Execute", &RegExp::Execute),
      method("Replace", &RegExp::Replace),
  });
  return t;
}

RegExp::RegExp() = default;
RegExp::~RegExp() = default;

void RegExp::setPattern(std::string_view p) {
  pattern_ = std::string(p);
  code_.reset();
}

void RegExp::setIgnoreCase(bool b) {
  if (b != ignoreCase_) code_.reset();
  ignoreCase_ = b;
}

void RegExp::setMultiline(bool b) {
  if (b != multiline_) code_.reset();
  multiline_ = b;
}

const CompiledPattern& RegExp::compiled() {
  if (!code_) code_ = std::make_unique<CompiledPattern>(pattern_, ignoreCase_, multiline_);
  return *code_;
}

bool RegExp::Test(const Variant& textArg) {
  std::string s = subjectArg(textArg);
  compiled();
  bool found = false;
  eachMatch(*code_, s, false, [&](const PCRE2_SIZE*) { found = true; });
  return found;
}

Ref<RegExpMatches> RegExp::Execute(const Variant& textArg) {
  std::string s = subjectArg(textArg);
  compiled();
  uint32_t groups = code_->groups();
  std::vector<Ref<RegExpMatch>> found;
  CharCounter chars(s);
  eachMatch(*code_, s, global_, [&](const PCRE2_SIZE* ov) {
    std::vector<Variant> sub;
    sub.reserve(groups);
    for (uint32_t g = 1; g <= groups; ++g)
      sub.push_back(unset(ov, g) ? Variant() : Variant(groupText(s, ov, g)));
    size_t first = chars.at(ov[0]);
    size_t length = chars.at(ov[1]) - first;
    found.push_back(makeRef<RegExpMatch>(std::string(groupText(s, ov, 0)), static_cast<int32_t>(first),
                                         static_cast<int32_t>(length), makeRef<RegExpSubMatches>(std::move(sub))));
  });
  return makeRef<RegExpMatches>(std::move(found));
}

std::string RegExp::Replace(const Variant& textArg, const Variant& replacementArg) {
  std::string s = subjectArg(textArg);
  // A Boolean replacement is written as the number it stands for (-1 or 0), not as a word.
  Variant rv = plain(replacementArg);
  std::string r = rv.type() == VT::Boolean ? (rv.boolValue() ? "-1" : "0") : subjectArg(replacementArg);
  compiled();
  std::vector<Piece> pieces = parseReplacement(r, code_->groups());
  std::string out;
  out.reserve(s.size());
  size_t copied = 0;
  eachMatch(*code_, s, global_, [&](const PCRE2_SIZE* ov) {
    out.append(s, copied, ov[0] - copied);
    for (const Piece& p : pieces) {
      switch (p.kind) {
        case Piece::Literal: out += p.text; break;
        case Piece::Group: out += groupText(s, ov, p.group); break;
        case Piece::Before: out.append(s, 0, ov[0]); break;
        case Piece::After: out.append(s, ov[1], std::string::npos); break;
      }
    }
    checkTextSize(out.size());
    copied = ov[1];
  });
  out.append(s, copied, std::string::npos);
  return out;
}

}  // namespace vareru::vbs
