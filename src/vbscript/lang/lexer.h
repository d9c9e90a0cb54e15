#pragma once
// The lexer: turns script text into tokens. Keywords and names are matched without regard to
// letter case; a few keywords (Default, Error, Explicit, Property, Step) also serve as ordinary
// names, so they come out as identifiers that carry their keyword.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/auto_object.h"

namespace vareru::vbs {

enum class Tok : uint8_t {
  End,      // end of the text
  Newline,  // end of a line
  Colon,    // ':' between statements
  Ident,
  Keyword,
  Number,   // value holds the typed number
  String,
  Date,
  LParen, RParen, Comma, Dot,
  Plus, Minus, Star, Slash, Backslash, Caret, Amp,
  Eq, Ne, Lt, Le, Gt, Ge,
};

enum class Kw : uint8_t {
  None,
  And, Or, Not, Xor, Eqv, Imp, Is, Mod,
  New, Nothing, Empty, Null, True, False, Me,
  Dim, ReDim, Preserve, Erase, Const, Private, Public, Default,
  Set, Let, Get, Call, If, Then, Else, ElseIf, End, Select, Case,
  For, To, Step, Each, In, Next, Do, Loop, While, Until, Wend, Exit,
  Function, Sub, Property, Class, With, On, Error, Resume, GoTo, Option, Explicit,
  Stop, Randomize, ByRef, ByVal, Rem,
};

struct Token {
  Tok type = Tok::End;
  Kw kw = Kw::None;
  int line = 1;
  int column = 1;
  size_t offset = 0;   // byte offset of the token in the text
  bool spaceBefore = false;  // blanks between this token and the previous one
  std::string text;    // identifier name or string literal contents
  Variant value;       // number or date literal
};

// Produces the tokens of a text one at a time. Raises CompileError for bad characters,
// unterminated strings, malformed numbers and dates.
class Lexer {
 public:
  explicit Lexer(std::string_view source);
  Token next();

 private:
  char peek(size_t k = 0) const { return pos_ + k < src_.size() ? src_[pos_ + k] : '\0'; }
  void advance(size_t n = 1);
  Token scan();
  bool skipBlanksAndContinuations();
  Token make(Tok t);
  void lexNumber(Token& t);
  void lexRadix(Token& t);
  void lexString(Token& t);
  void lexDate(Token& t);
  void lexIdentifier(Token& t);
  void lexBracketed(Token& t);
  [[noreturn]] void fail(int32_t number) const;

  std::string_view src_;
  size_t pos_ = 0;
  int line_ = 1;
  size_t lineStart_ = 0;
  int tokLine_ = 1;
  int tokColumn_ = 1;
  size_t tokOffset_ = 0;
  bool space_ = false;
  bool afterDot_ = false;  // the token before was '.': a word there is a member name
};

// The keyword a word names, Kw::None when it is an ordinary name.
Kw keywordOf(std::string_view word);
// Keywords that may also be used as names of variables and members.
bool isSoftKeyword(Kw k);
// The spelling of a keyword, for messages and member names after '.'.
std::string_view keywordText(Kw k);

}  // namespace vareru::vbs
