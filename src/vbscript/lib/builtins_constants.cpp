// The vb... constants of the language.
#include "vbscript/lib/builtins.h"

namespace vareru::vbs {

// Returns the same table on every call, built the first time; builtins.cpp keeps pointers to its
// values, which stay valid because the table is never changed after it is built.
const std::vector<ConstantDef>& languageConstants() {
  // The helper sets each constant's type: i makes a 16-bit Integer, l a 32-bit Long. Values past
  // 32767, such as vbMsgBoxSetForeground 65536, need l; the colours use l throughout, even vbRed
  // 255.
  auto i = [](int v) { return Variant(static_cast<int16_t>(v)); };
  auto l = [](int32_t v) { return Variant(v); };
  // Some names share a value (vbCrLf and vbNewLine, vbOKOnly and vbDefaultButton1). vbObjectError
  // is cast from unsigned first, so 0x80040000 becomes the negative Long -2147221504. Lookups
  // ignore letter case, so vbcrlf finds vbCrLf.
  static const std::vector<ConstantDef> table = {
      {"vbCrLf", Variant("\r\n")}, {"vbCr", Variant("\r")}, {"vbLf", Variant("\n")},
      {"vbNewLine", Variant("\r\n")}, {"vbTab", Variant("\t")}, {"vbNullString", Variant("")},
      {"vbNullChar", Variant(std::string(1, '\0'))}, {"vbFormFeed", Variant("\f")},
      {"vbVerticalTab", Variant("\v")},
      {"vbBinaryCompare", i(0)}, {"vbTextCompare", i(1)}, {"vbDatabaseCompare", i(2)},
      {"vbObjectError", l(static_cast<int32_t>(0x80040000u))},
      // VarType results.
      {"vbEmpty", i(0)}, {"vbNull", i(1)}, {"vbInteger", i(2)}, {"vbLong", i(3)}, {"vbSingle", i(4)},
      {"vbDouble", i(5)}, {"vbCurrency", i(6)}, {"vbDate", i(7)}, {"vbString", i(8)}, {"vbObject", i(9)},
      {"vbError", i(10)}, {"vbBoolean", i(11)}, {"vbVariant", i(12)}, {"vbDataObject", i(13)},
      {"vbDecimal", i(14)}, {"vbByte", i(17)}, {"vbArray", i(8192)},
      // Days and weeks.
      {"vbUseSystemDayOfWeek", i(0)}, {"vbSunday", i(1)}, {"vbMonday", i(2)}, {"vbTuesday", i(3)},
      {"vbWednesday", i(4)}, {"vbThursday", i(5)}, {"vbFriday", i(6)}, {"vbSaturday", i(7)},
      {"vbUseSystem", i(0)}, {"vbFirstJan1", i(1)}, {"vbFirstFourDays", i(2)}, {"vbFirstFullWeek", i(3)},
      // Date formats.
      {"vbGeneralDate", i(0)}, {"vbLongDate", i(1)}, {"vbShortDate", i(2)}, {"vbLongTime", i(3)},
      {"vbShortTime", i(4)},
      // Tristate.
      {"vbUseDefault", i(-2)}, {"vbTrue", i(-1)}, {"vbFalse", i(0)},
      // Message box buttons, icons and results.
      {"vbOKOnly", i(0)}, {"vbOKCancel", i(1)}, {"vbAbortRetryIgnore", i(2)}, {"vbYesNoCancel", i(3)},
      {"vbYesNo", i(4)}, {"vbRetryCancel", i(5)}, {"vbCritical", i(16)}, {"vbQuestion", i(32)},
      {"vbExclamation", i(48)}, {"vbInformation", i(64)}, {"vbDefaultButton1", i(0)},
      {"vbDefaultButton2", i(256)}, {"vbDefaultButton3", i(512)}, {"vbDefaultButton4", i(768)},
      {"vbApplicationModal", i(0)}, {"vbSystemModal", i(4096)}, {"vbMsgBoxHelpButton", i(16384)},
      {"vbMsgBoxSetForeground", l(65536)}, {"vbMsgBoxRight", l(524288)}, {"vbMsgBoxRtlReading", l(1048576)},
      {"vbOK", i(1)}, {"vbCancel", i(2)},
      {"vbAbort", i(3)}, {"vbRetry", i(4)}, {"vbIgnore", i(5)}, {"vbYes", i(6)}, {"vbNo", i(7)},
      // Colours.
      {"vbBlack", l(0)}, {"vbRed", l(0xFF)}, {"vbGreen", l(0xFF00)}, {"vbYellow", l(0xFFFF)},
      {"vbBlue", l(0xFF0000)}, {"vbMagenta", l(0xFF00FF)}, {"vbCyan", l(0xFFFF00)}, {"vbWhite", l(0xFFFFFF)},
  };
  // Callers receive the table by reference, not a copy.
  return table;
}

}  // namespace vareru::vbs
