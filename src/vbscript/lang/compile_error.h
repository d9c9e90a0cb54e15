#pragma once
// Compile errors: a number from the language's list of syntax errors, its standard text and the
// place in the source where the lexer or parser stopped.
#include <cstdint>
#include <string>

#include "core/auto_error.h"

namespace vareru::vbs {

namespace cerr {
constexpr int32_t OutOfMemory = 1001;  // also raised, as "Nesting too deep", for nesting past the limits
constexpr int32_t Syntax = 1002;
constexpr int32_t ExpectedColon = 1003;
constexpr int32_t ExpectedLParen = 1005;
constexpr int32_t ExpectedRParen = 1006;
constexpr int32_t ExpectedIdentifier = 1010;
constexpr int32_t ExpectedEquals = 1011;
constexpr int32_t ExpectedIf = 1012;
constexpr int32_t ExpectedTo = 1013;
constexpr int32_t ExpectedEnd = 1014;
constexpr int32_t ExpectedFunction = 1015;
constexpr int32_t ExpectedSub = 1016;
constexpr int32_t ExpectedThen = 1017;
constexpr int32_t ExpectedWend = 1018;
constexpr int32_t ExpectedLoop = 1019;
constexpr int32_t ExpectedNext = 1020;
constexpr int32_t ExpectedCase = 1021;
constexpr int32_t ExpectedSelect = 1022;
constexpr int32_t ExpectedExpression = 1023;
constexpr int32_t ExpectedStatement = 1024;
constexpr int32_t ExpectedEndOfStatement = 1025;
constexpr int32_t ExpectedInteger = 1026;
constexpr int32_t ExpectedWhileUntil = 1027;
constexpr int32_t ExpectedWhileUntilEnd = 1028;
constexpr int32_t ExpectedWith = 1029;
constexpr int32_t IdentifierTooLong = 1030;
constexpr int32_t InvalidNumber = 1031;
constexpr int32_t InvalidCharacter = 1032;
constexpr int32_t UnterminatedString = 1033;
constexpr int32_t InvalidMe = 1037;
constexpr int32_t LoopWithoutDo = 1038;
constexpr int32_t InvalidExit = 1039;
constexpr int32_t InvalidForVariable = 1040;
constexpr int32_t NameRedefined = 1041;
constexpr int32_t MustBeFirstStatement = 1042;
constexpr int32_t CannotUseParens = 1044;
constexpr int32_t ExpectedLiteral = 1045;
constexpr int32_t ExpectedIn = 1046;
constexpr int32_t ExpectedClass = 1047;
constexpr int32_t MustBeInsideClass = 1048;
constexpr int32_t ExpectedLetSetGet = 1049;
constexpr int32_t ExpectedProperty = 1050;
constexpr int32_t InconsistentPropertyArgs = 1051;
constexpr int32_t MultipleDefaults = 1052;
constexpr int32_t InitTerminateArgs = 1053;
constexpr int32_t PropertyNeedsArgument = 1054;
constexpr int32_t UnexpectedNext = 1055;
constexpr int32_t DefaultOnlyOnProcedures = 1056;
constexpr int32_t DefaultNeedsPublic = 1057;
constexpr int32_t DefaultOnlyOnGet = 1058;
}  // namespace cerr

// The standard text of a compile error number ("Expected 'End'").
std::string compileErrorText(int32_t number);

// A compile error at a place in the source (1-based line and column).
class CompileError : public AutoError {
 public:
  CompileError(int32_t number, int line, int column)
      : AutoError(number, compileErrorText(number), "VBScript compilation error"), line_(line), column_(column) {}
  CompileError(int32_t number, std::string description, int line, int column)
      : AutoError(number, std::move(description), "VBScript compilation error"), line_(line), column_(column) {}
  int line() const noexcept { return line_; }
  int column() const noexcept { return column_; }

 private:
  int line_;
  int column_;
};

}  // namespace vareru::vbs
