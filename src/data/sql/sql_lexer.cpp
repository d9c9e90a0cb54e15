/*
 * Turns SQL text into a flat token vector in one left-to-right pass, and keeps each token's begin
 * and end byte offsets so the parser can cut the written text of an expression back out of the
 * statement. Whitespace and both comment forms are dropped. Quoted names and strings come back
 * without their quotes, with doubled closers collapsed. The dialect changes only two choices:
 * whether a double-quoted run is a string or a name, and whether '#' opens a date. The vector
 * always ends with an End token placed at the statement's length.
 */
#include "data/sql/sql_lexer.h"

#include <cctype>

namespace vareru::data {

namespace {

// Bytes at 0x80 and above count as letters, so multi-byte UTF-8 names lex as one Word; '$' may
// continue a word but never start one.
bool wordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool wordPart(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

}  // namespace

std::vector<Token> tokenizeSql(std::string_view s, DBMSKind dialect) {
  const bool doubleQuoteIsString = dialect == DBMSKind::Access || dialect == DBMSKind::MySql;
  std::vector<Token> out;
  size_t i = 0;
  // The end offset is read from `i` when push runs, so push must be called after `i` has moved
  // past the token's last byte.
  auto push = [&](TokenKind k, std::string text, size_t b) { out.push_back(Token{k, std::move(text), b, i}); };
  // Reads a quoted run closed by `close`, where a doubled closer stands for itself.
  auto quoted = [&](char close, const char* what) {
    // `b` is the offset of the opening quote, so an unterminated-quote error points where the
    // quote began; for example "[a]]b]" yields the text a]b and leaves `i` after the final
    // bracket.
    size_t b = i++;
    std::string text;
    for (;;) {
      if (i >= s.size()) throw SqlSyntaxError{std::string("unterminated ") + what, b};
      if (s[i] == close) {
        if (i + 1 < s.size() && s[i + 1] == close) {
          text += close;
          i += 2;
          continue;
        }
        ++i;
        return std::make_pair(std::move(text), b);
      }
      text += s[i++];
    }
  };
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    // A "--" comment stops before the newline, and the newline is then skipped as whitespace; a
    // comment at the end of the text just ends the loop.
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      if (end == std::string_view::npos) throw SqlSyntaxError{"unterminated comment", i};
      i = end + 2;
      continue;
    }
    size_t b = i;
    if (wordStart(c)) {
      while (i < s.size() && wordPart(static_cast<unsigned char>(s[i]))) ++i;
      push(TokenKind::Word, std::string(s.substr(b, i - b)), b);
    } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      // An exponent is taken only when a digit follows the e and its optional sign: "2.5e-3" is
      // one Number, while "3e" gives Number "3" and then the Word "e".
      if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t e = i + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
        if (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) {
          i = e;
          while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        }
      }
      push(TokenKind::Number, std::string(s.substr(b, i - b)), b);
    } else if (c == '[') {
      auto [text, start] = quoted(']', "[name]");
      push(TokenKind::Quoted, std::move(text), start);
    } else if (c == '`') {
      auto [text, start] = quoted('`', "`name`");
      push(TokenKind::Quoted, std::move(text), start);
    } else if (c == '"') {
      auto [text, start] = quoted('"', doubleQuoteIsString ? "string" : "\"name\"");
      push(doubleQuoteIsString ? TokenKind::String : TokenKind::Quoted, std::move(text), start);
    } else if (c == '\'') {
      auto [text, start] = quoted('\'', "string");
      push(TokenKind::String, std::move(text), start);
    } else if (c == '#' && dialect == DBMSKind::Access) {
      size_t end = s.find('#', i + 1);
      if (end == std::string_view::npos) throw SqlSyntaxError{"unterminated #date#", i};
      i = end + 1;
      // The date's text excludes both hashes, but the token still begins at the opening hash and
      // ends after the closing one.
      push(TokenKind::Date, std::string(s.substr(b + 1, end - b - 1)), b);
    } else if (c == '?' || ((c == ':' || c == '@') && i + 1 < s.size() && wordStart(static_cast<unsigned char>(s[i + 1])))) {
      // A '?' is a whole parameter by itself; ':' and '@' go on to take the word that follows, as
      // in ":name" or "@id".
      ++i;
      while (c != '?' && i < s.size() && wordPart(static_cast<unsigned char>(s[i]))) ++i;
      push(TokenKind::Parameter, std::string(s.substr(b, i - b)), b);
    } else {
      // Two-character operators are tried before single characters, so "<=" stays one Symbol and
      // is not split into "<" and "=".
      static constexpr std::string_view kTwo[] = {"<>", "<=", ">=", "!=", "||", "::"};
      bool two = false;
      for (auto t : kTwo)
        if (s.substr(i, 2) == t) two = true;
      if (two) {
        i += 2;
      } else if (std::string_view("(),.;*=<>+-/\\&|^!%:{}").find(static_cast<char>(c)) != std::string_view::npos) {
        ++i;
      } else {
        throw SqlSyntaxError{std::string("unexpected character '") + static_cast<char>(c) + "'", i};
      }
      push(TokenKind::Symbol, std::string(s.substr(b, i - b)), b);
    }
  }
  // The End token has an empty span at the statement's length; error messages that point at the
  // end use this offset.
  out.push_back(Token{TokenKind::End, "", s.size(), s.size()});
  return out;
}

}  // namespace vareru::data
