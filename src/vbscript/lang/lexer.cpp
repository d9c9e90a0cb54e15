/*
 * Turns script text into tokens one at a time. next() calls scan(), which skips blanks, line
 * continuations and comments, records where the coming token starts, then dispatches on its first
 * character to a lex helper that consumes the token's bytes and fills in its text or value. All
 * helpers share the cursor (pos_, line_, lineStart_); the start captured in scan is what make()
 * stamps on the token, so positions point at a token's first byte. next() remembers whether the
 * last token was a dot, which scan needs to tell a member named Rem from a comment. Every error
 * throws CompileError at a line and 1-based byte column.
 */
#include "vbscript/lang/lexer.h"

#include <array>
#include <cmath>

#include "core/date_time.h"
#include "core/text.h"
#include "vbscript/lang/compile_error.h"

namespace vareru::vbs {

namespace {

// A keyword's spelling paired with its enum value; keywordOf and keywordText both search the table
// below linearly.
struct KeywordName {
  std::string_view name;
  Kw kw;
};

// Every keyword the lexer recognises, in the spelling keywordText returns. The shortest ("Or",
// "If", "Me") have 2 letters and the longest ("Randomize") has 9, which keywordOf uses as a quick
// filter.
constexpr std::array kKeywords{
    KeywordName{"And", Kw::And}, KeywordName{"Or", Kw::Or}, KeywordName{"Not", Kw::Not},
    KeywordName{"Xor", Kw::Xor}, KeywordName{"Eqv", Kw::Eqv}, KeywordName{"Imp", Kw::Imp},
    KeywordName{"Is", Kw::Is}, KeywordName{"Mod", Kw::Mod}, KeywordName{"New", Kw::New},
    KeywordName{"Nothing", Kw::Nothing}, KeywordName{"Empty", Kw::Empty}, KeywordName{"Null", Kw::Null},
    KeywordName{"True", Kw::True}, KeywordName{"False", Kw::False}, KeywordName{"Me", Kw::Me},
    KeywordName{"Dim", Kw::Dim}, KeywordName{"ReDim", Kw::ReDim}, KeywordName{"Preserve", Kw::Preserve},
    KeywordName{"Erase", Kw::Erase}, KeywordName{"Const", Kw::Const}, KeywordName{"Private", Kw::Private},
    KeywordName{"Public", Kw::Public}, KeywordName{"Default", Kw::Default}, KeywordName{"Set", Kw::Set},
    KeywordName{"Let", Kw::Let}, KeywordName{"Get", Kw::Get}, KeywordName{"Call", Kw::Call},
    KeywordName{"If", Kw::If}, KeywordName{"Then", Kw::Then}, KeywordName{"Else", Kw::Else},
    KeywordName{"ElseIf", Kw::ElseIf}, KeywordName{"End", Kw::End}, KeywordName{"Select", Kw::Select},
    KeywordName{"Case", Kw::Case}, KeywordName{"For", Kw::For}, KeywordName{"To", Kw::To},
    KeywordName{"Step", Kw::Step}, KeywordName{"Each", Kw::Each}, KeywordName{"In", Kw::In},
    KeywordName{"Next", Kw::Next}, KeywordName{"Do", Kw::Do}, KeywordName{"Loop", Kw::Loop},
    KeywordName{"While", Kw::While}, KeywordName{"Until", Kw::Until}, KeywordName{"Wend", Kw::Wend},
    KeywordName{"Exit", Kw::Exit}, KeywordName{"Function", Kw::Function}, KeywordName{"Sub", Kw::Sub},
    KeywordName{"Property", Kw::Property}, KeywordName{"Class", Kw::Class}, KeywordName{"With", Kw::With},
    KeywordName{"On", Kw::On}, KeywordName{"Error", Kw::Error}, KeywordName{"Resume", Kw::Resume},
    KeywordName{"GoTo", Kw::GoTo}, KeywordName{"Option", Kw::Option}, KeywordName{"Explicit", Kw::Explicit},
    KeywordName{"Stop", Kw::Stop}, KeywordName{"Randomize", Kw::Randomize}, KeywordName{"ByRef", Kw::ByRef},
    KeywordName{"ByVal", Kw::ByVal}, KeywordName{"Rem", Kw::Rem},
};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isAsciiLetter(c) || isDigit(c) || c == '_'; }

// Letters beyond ASCII (accented Latin letters and the scripts above U+0100) may appear in
// names; symbols such as U+00A7 may not. Returns the byte length of the letter, 0 if none.
size_t letterLength(std::string_view s, size_t pos) {
  // Past the end there is no letter. ASCII letters are one byte; any other ASCII byte (digit, '_',
  // punctuation) is not a letter here, so a name can never start with a digit or an underscore.
  if (pos >= s.size()) return 0;
  if (isAsciiLetter(s[pos])) return 1;
  if (static_cast<unsigned char>(s[pos]) < 0x80) return 0;
  size_t i = pos;
  // decode reads one UTF-8 character at i and leaves i past it, so i - pos is the character's byte
  // length.
  char32_t c = text::decode(s, i);
  // From U+00C0 upward everything counts as a letter except the multiplication and division signs
  // (U+00D7, U+00F7); below it only U+00AA, U+00B5 and U+00BA do.
  bool letter = (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0xAA || c == 0xB5 || c == 0xBA;
  return letter ? i - pos : 0;
}
// Whether "&" followed by c1 c2 opens a number: &h with a hex digit, &o with an octal one.
bool radixDigit(char c1, char c2) {
  // OR-ing with 0x20 folds an ASCII capital to lower case, so "&H1F" and "&h1f" are treated alike.
  if ((c1 | 0x20) == 'h') return isDigit(c2) || ((c2 | 0x20) >= 'a' && (c2 | 0x20) <= 'f');
  if ((c1 | 0x20) == 'o') return c2 >= '0' && c2 <= '7';
  return false;
}
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

constexpr size_t kMaxIdentifier = 255;

}  // namespace

Kw keywordOf(std::string_view word) {
  // No keyword is shorter than 2 or longer than 9 characters, so words of other lengths skip the
  // table search.
  if (word.size() < 2 || word.size() > 9) return Kw::None;
  for (const KeywordName& k : kKeywords)
    if (text::iequals(k.name, word)) return k.kw;
  return Kw::None;
}

bool isSoftKeyword(Kw k) {
  // lexIdentifier turns these into Tok::Ident while keeping their kw, so the parser can accept
  // them as names or still recognise them as keywords.
  return k == Kw::Default || k == Kw::Error || k == Kw::Explicit || k == Kw::Property || k == Kw::Step;
}

std::string_view keywordText(Kw k) {
  // A Kw that the table does not list, such as Kw::None, gives an empty view.
  for (const KeywordName& n : kKeywords)
    if (n.kw == k) return n.name;
  return {};
}

// Skipping the mark also moves lineStart_, so columns on the first line count from after it.
Lexer::Lexer(std::string_view source) : src_(source) {
  // A byte-order mark is not part of the script.
  if (src_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = lineStart_ = 3;
}

// Clamps at the end of the text, so an advance by a lookahead count can never move pos_ beyond
// src_.size().
void Lexer::advance(size_t n) { pos_ = std::min(src_.size(), pos_ + n); }

void Lexer::fail(int32_t number) const {
  // The column is measured in bytes from the start of the current line at the current position,
  // which may lie past the token's start.
  throw CompileError(number, line_, static_cast<int>(pos_ - lineStart_) + 1);
}

// Skips blanks and " _" line continuations; returns false at the end of the text.
bool Lexer::skipBlanksAndContinuations() {
  // Set whenever anything is skipped; make() copies it into Token::spaceBefore.
  space_ = false;
  for (;;) {
    while (isBlank(peek())) {
      advance();
      space_ = true;
    }
    // An underscore followed by a name character is never a continuation.
    if (peek() == '_' && !isNameChar(peek(1))) {
      // A continuation: '_' followed by blanks and the end of the line.
      size_t k = 1;
      while (isBlank(peek(k))) ++k;
      char c = peek(k);
      // CR LF, a lone CR and a lone LF each count as one line break.
      if (c == '\r' || c == '\n') {
        advance(k);
        if (peek() == '\r') advance();
        if (peek() == '\n') advance();
        ++line_;
        lineStart_ = pos_;
        space_ = true;
        continue;
      }
      // A '_' followed by nothing but blanks up to the end of the text is dropped; a '_' with
      // anything else after it stays and scan rejects it as an invalid character.
      if (pos_ + k >= src_.size()) { advance(k); continue; }
    }
    return pos_ < src_.size();
  }
}

Token Lexer::make(Tok t) {
  Token tok;
  tok.type = t;
  tok.line = tokLine_;
  tok.column = tokColumn_;
  tok.offset = tokOffset_;
  tok.spaceBefore = space_;
  return tok;
}

Token Lexer::next() {
  Token t = scan();
  // Kept for the next call: the word right after '.' is a member name, so scan must not read
  // "d.Rem" as a comment.
  afterDot_ = t.type == Tok::Dot;
  return t;
}

Token Lexer::scan() {
  for (;;) {
    bool more = skipBlanksAndContinuations();
    // Captured after skipping, so the token's line, column and offset are those of its first byte;
    // at the end of the text the End token carries the end position.
    tokLine_ = line_;
    tokColumn_ = static_cast<int>(pos_ - lineStart_) + 1;
    tokOffset_ = pos_;
    if (!more) return make(Tok::End);
    char c = peek();
    // A ' comment runs up to the line break but leaves it, so the line still yields its Newline
    // token.
    if (c == '\'') {
      while (pos_ < src_.size() && peek() != '\r' && peek() != '\n') advance();
      continue;
    }
    // line_ only moves after make(), so a Newline token carries the line it ends.
    if (c == '\r' || c == '\n') {
      advance();
      if (c == '\r' && peek() == '\n') advance();
      Token t = make(Tok::Newline);
      ++line_;
      lineStart_ = pos_;
      return t;
    }
    Token t = make(Tok::End);
    if (letterLength(src_, pos_)) {
      lexIdentifier(t);
      // "d.rem" names a member; only a Rem of its own starts a comment.
      if (t.kw == Kw::Rem && !afterDot_) {
        while (pos_ < src_.size() && peek() != '\r' && peek() != '\n') advance();
        continue;
      }
      return t;
    }
    // A '.' starts a number only when a digit follows (".5"); otherwise it is the Dot token.
    if (isDigit(c) || (c == '.' && isDigit(peek(1)))) { lexNumber(t); return t; }
    switch (c) {
      case '"': lexString(t); return t;
      case '#': lexDate(t); return t;
      case '[': lexBracketed(t); return t;
      case '&':
        // "&h" opens a number only when a digit of its base follows: "x" &hi joins x and hi.
        if (radixDigit(peek(1), peek(2))) { lexRadix(t); return t; }
        advance(); t.type = Tok::Amp; return t;
      case ':': advance(); t.type = Tok::Colon; return t;
      case '(': advance(); t.type = Tok::LParen; return t;
      case ')': advance(); t.type = Tok::RParen; return t;
      case ',': advance(); t.type = Tok::Comma; return t;
      case '.': advance(); t.type = Tok::Dot; return t;
      case '+': advance(); t.type = Tok::Plus; return t;
      case '-': advance(); t.type = Tok::Minus; return t;
      case '*': advance(); t.type = Tok::Star; return t;
      case '/': advance(); t.type = Tok::Slash; return t;
      case '\\': advance(); t.type = Tok::Backslash; return t;
      case '^': advance(); t.type = Tok::Caret; return t;
      case '=':
        // "=>" and "=<" are the same comparisons as ">=" and "<=".
        advance();
        if (peek() == '>') { advance(); t.type = Tok::Ge; }
        else if (peek() == '<') { advance(); t.type = Tok::Le; }
        else t.type = Tok::Eq;
        return t;
      case '<':
        advance();
        if (peek() == '>') { advance(); t.type = Tok::Ne; }
        else if (peek() == '=') { advance(); t.type = Tok::Le; }
        else t.type = Tok::Lt;
        return t;
      case '>':
        advance();
        if (peek() == '=') { advance(); t.type = Tok::Ge; }
        else if (peek() == '<') { advance(); t.type = Tok::Ne; }  // "><" is "<>"
        else t.type = Tok::Gt;
        return t;
      // Any character that starts no token (for instance a stray '_' or '$') is a compile error.
      default: fail(cerr::InvalidCharacter);
    }
  }
}

void Lexer::lexIdentifier(Token& t) {
  size_t start = pos_;
  for (;;) {
    // After the first letter, a name goes on with ASCII letters, digits, underscores and non-ASCII
    // letters.
    if (isNameChar(peek())) advance();
    else if (size_t n = letterLength(src_, pos_)) advance(n);
    else break;
  }
  // The limit is counted in bytes, so a name made of multi-byte letters reaches 255 with fewer
  // characters.
  if (pos_ - start > kMaxIdentifier) fail(cerr::IdentifierTooLong);
  t.text.assign(src_.substr(start, pos_ - start));
  t.kw = keywordOf(t.text);
  t.type = (t.kw == Kw::None || isSoftKeyword(t.kw)) ? Tok::Ident : Tok::Keyword;
}

// A [bracketed] name may hold any characters but ']' and line breaks, is always an identifier and
// never a keyword (kw stays None); "[]" gives an empty name.
void Lexer::lexBracketed(Token& t) {
  advance();
  size_t start = pos_;
  while (pos_ < src_.size() && peek() != ']' && peek() != '\r' && peek() != '\n') advance();
  // Reaching a line break or the end of the text before ']' is an error.
  if (peek() != ']') fail(cerr::ExpectedIdentifier);
  if (pos_ - start > kMaxIdentifier) fail(cerr::IdentifierTooLong);
  t.text.assign(src_.substr(start, pos_ - start));
  // Steps over the closing ']'.
  advance();
  t.type = Tok::Ident;
}

void Lexer::lexNumber(Token& t) {
  size_t start = pos_;
  bool isFloat = false;
  while (isDigit(peek())) advance();
  if (peek() == '.' && isDigit(peek(1))) {
    isFloat = true;
    advance();
    while (isDigit(peek())) advance();
  } else if (peek() == '.' && !isNameChar(peek(1))) {
    // "1." is a floating literal too.
    isFloat = true;
    advance();
  }
  // An exponent is taken only when a digit, or a sign and a digit, follows the 'e'; in "1ex" the
  // number ends at 1 and "ex" is the next word. advance(2) passes the 'e' and its sign or first
  // digit.
  if ((peek() | 0x20) == 'e' && (isDigit(peek(1)) || ((peek(1) == '-' || peek(1) == '+') && isDigit(peek(2))))) {
    isFloat = true;
    advance(2);
    while (isDigit(peek())) advance();
  }
  // A word right after the digits is the next token, as after a hex number: "x=1or x=2".
  std::string digits(src_.substr(start, pos_ - start));
  // The digits are copied into a std::string to give strtod a terminated text; "1." reads as 1.0.
  double d = std::strtod(digits.c_str(), nullptr);
  // An exponent too large for a double gives infinity, which is refused.
  if (std::isinf(d)) fail(cerr::InvalidNumber);
  t.type = Tok::Number;
  // Whole numbers up to 32767 become Integer and up to 2147483647 Long; larger or fractional ones
  // become Double. E.g. 40000 is a Long, 3000000000 and "2." are Doubles. A minus sign is a
  // separate token, so d is never negative here.
  if (!isFloat && d <= 32767) t.value = Variant(static_cast<int16_t>(d));
  else if (!isFloat && d <= 2147483647.0) t.value = Variant(static_cast<int32_t>(d));
  else t.value = Variant(d);
}

void Lexer::lexRadix(Token& t) {
  // peek(1) is the radix letter right after '&'; advance(2) passes both.
  bool hex = (peek(1) | 0x20) == 'h';
  advance(2);
  uint64_t v = 0;
  size_t digits = 0;
  for (;; advance()) {
    char c = peek();
    int d;
    if (isDigit(c)) d = c - '0';
    else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = (c | 0x20) - 'a' + 10;
    else break;
    // Octal still reads 8 and 9 as digits, so "&o18" fails instead of ending after the 1.
    if (d >= (hex ? 16 : 8)) fail(cerr::InvalidNumber);
    v = v * (hex ? 16 : 8) + static_cast<uint64_t>(d);
    // Checked after each digit, so v can never overflow its 64 bits; anything past 32 bits fails.
    if (v > 0xFFFFFFFFull) fail(cerr::InvalidNumber);
    ++digits;
  }
  bool forceLong = false;
  if (peek() == '&') { forceLong = true; advance(); }
  // A word right after the digits is the next token ("&h01or&h02" is 1 Or 2).
  t.type = Tok::Number;
  // Up to 16 bits the literal is an Integer, wrapped as the hardware would (&HFFFF is -1). A
  // trailing '&' asks for the value as written: still an Integer when it fits one (&h10&), a
  // Long otherwise (&hFFFF& is 65535).
  if (forceLong ? v <= 0x7FFF : v <= 0xFFFF) t.value = Variant(static_cast<int16_t>(static_cast<uint16_t>(v)));
  else t.value = Variant(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

void Lexer::lexString(Token& t) {
  // Steps over the opening quote.
  advance();
  t.type = Tok::String;
  for (;;) {
    // A string cannot span lines; the error is reported at the string's opening quote.
    if (pos_ >= src_.size() || peek() == '\r' || peek() == '\n')
      throw CompileError(cerr::UnterminatedString, t.line, t.column);
    char c = peek();
    advance();
    if (c == '"') {
      // A doubled quote is one quote character: "a""b" gives the text a"b.
      if (peek() == '"') { t.text.push_back('"'); advance(); continue; }
      return;
    }
    t.text.push_back(c);
  }
}

void Lexer::lexDate(Token& t) {
  advance();
  size_t start = pos_;
  while (pos_ < src_.size() && peek() != '#' && peek() != '\r' && peek() != '\n') advance();
  if (peek() != '#') fail(cerr::Syntax);
  std::string_view body = src_.substr(start, pos_ - start);
  advance();
  // The body is read by datetime::parse with the current year passed along; a text it cannot read
  // is a syntax error.
  auto serial = datetime::parse(body, datetime::currentYear());
  if (!serial) fail(cerr::Syntax);
  t.type = Tok::Date;
  // The token holds the serial number parse returned, as a Date.
  t.value = Variant(vareru::Date{*serial});
}

}  // namespace vareru::vbs
