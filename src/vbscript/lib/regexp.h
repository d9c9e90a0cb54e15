#pragma once
// RegExp (New RegExp, CreateObject("VBScript.RegExp")) with its Matches, Match and SubMatches.
// Patterns use the language's regular expression syntax, which is that of JScript; PCRE2 runs
// them with the options that give JScript's meaning (\uXXXX escapes, "[^]", unset
// back-references matching nothing, "$" only at the very end). FirstIndex and Length count
// characters. Every match runs under PCRE2's match limits, so a pattern that would backtrack
// for ever fails with an error instead of hanging the script.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/member_table.h"

namespace vareru::vbs {

class CompiledPattern;

class RegExpSubMatches : public AutoClass<RegExpSubMatches> {
 public:
  static const MemberTable& members();
  explicit RegExpSubMatches(std::vector<Variant> values) : values_(std::move(values)) {}
  int32_t Count() const { return static_cast<int32_t>(values_.size()); }
  Variant Item(int32_t i) const;
  Ref<AutoEnumerator> newEnum() override;

 private:
  std::vector<Variant> values_;  // Empty for a group that took no part in the match
};

class RegExpMatch : public AutoClass<RegExpMatch> {
 public:
  static const MemberTable& members();
  RegExpMatch(std::string value, int32_t firstIndex, int32_t length, Ref<RegExpSubMatches> sub)
      : value_(std::move(value)), firstIndex_(firstIndex), length_(length), sub_(std::move(sub)) {}
  const std::string& Value() const { return value_; }
  int32_t FirstIndex() const { return firstIndex_; }
  int32_t Length() const { return length_; }
  Ref<RegExpSubMatches> SubMatches() const { return sub_; }

 private:
  std::string value_;
  int32_t firstIndex_;
  int32_t length_;
  Ref<RegExpSubMatches> sub_;
};

class RegExpMatches : public AutoClass<RegExpMatches> {
 public:
  static const MemberTable& members();
  explicit RegExpMatches(std::vector<Ref<RegExpMatch>> matches) : matches_(std::move(matches)) {}
  int32_t Count() const { return static_cast<int32_t>(matches_.size()); }
  Ref<RegExpMatch> Item(int32_t i) const;
  Ref<AutoEnumerator> newEnum() override;

 private:
  std::vector<Ref<RegExpMatch>> matches_;
};

class RegExp : public AutoClass<RegExp> {
 public:
  static const MemberTable& members();
  RegExp();
  ~RegExp() override;

  const std::string& Pattern() const { return pattern_; }
  void setPattern(std::string_view p);
  bool IgnoreCase() const { return ignoreCase_; }
  void setIgnoreCase(bool b);
  bool Global() const { return global_; }
  void setGlobal(bool b) { global_ = b; }
  bool Multiline() const { return multiline_; }
  void setMultiline(bool b);

  bool Test(const Variant& text);
  Ref<RegExpMatches> Execute(const Variant& text);
  // Replaces the first match (every match when Global) with `replacement`, in which $1..$99
  // name groups, $& the match, $` and $' the text before and after it, and $$ a dollar.
  std::string Replace(const Variant& text, const Variant& replacement);

 private:
  const CompiledPattern& compiled();

  std::string pattern_;
  bool ignoreCase_ = false;
  bool global_ = false;
  bool multiline_ = false;
  std::unique_ptr<CompiledPattern> code_;  // compiled on first use after a change
};

}  // namespace vareru::vbs
