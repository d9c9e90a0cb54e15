#pragma once
// Tokens of SQL text in the dialects the data sources speak. Identifiers may be quoted with
// [brackets] (Access, SQL Server), "double quotes" (SQL Server, Oracle, PostgreSQL) or
// `backquotes` (MySQL, Access); inside each, the closing character doubled stands for itself
// ([a]]b] is the name a]b). Access writes dates as #1/1/95# and, like MySQL, takes a
// double-quoted text as a string.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/dbms_kind.h"

namespace vareru::data {

enum class TokenKind {
  End,
  Word,        // a bare identifier or keyword
  Quoted,      // a quoted identifier; text holds the name without quotes
  String,      // a string literal; text holds the value
  Number,
  Date,        // #...#; text holds what is between the hashes
  Parameter,   // ?, :name, @name
  Symbol,      // punctuation and operators: ( ) , . ; * = <> <= >= != < > + - / \ & | || ^ ! %
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  size_t begin = 0, end = 0;  // byte offsets in the statement
};

// Splits a statement into tokens. Raises SqlSyntaxError for an unterminated quote or comment
// and for a character that starts no token.
std::vector<Token> tokenizeSql(std::string_view sql, DBMSKind dialect);

// A statement the parsers cannot read; what says what is wrong and where.
struct SqlSyntaxError {
  std::string message;
  size_t offset = 0;
};

}  // namespace vareru::data
