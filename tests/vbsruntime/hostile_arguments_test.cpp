// Every function of the library, given values of every kind in each argument (Null, Empty,
// huge and negative numbers, texts, dates, arrays, objects), returns a value or raises an
// error of the language; none crashes or misbehaves (the sanitizer build checks the latter).
#include <gtest/gtest.h>

#include "support/dialogs.h"
#include "vbscript/lib/builtins.h"
#include "vbscript/host/script_control.h"

using namespace vareru;
using namespace vareru::vbs;

namespace {

// Answers every question with its default, silently.
class SilentDialogs : public Dialogs {
 public:
  int messageBox(std::string_view, int style, std::string_view) override { return messageButtons(style).defaultAnswer; }
  std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view d) override {
    return std::string(d);
  }
};

const char* const kValues[] = {
    "Empty", "Null", "\"\"", "\"abc\"", "\"12\"", "-1", "0", "1", "2147483647", "-2147483648", "1E+300",
    "-1E+300", "0.5", "#1/1/100#", "#12/31/9999 23:59:59#", "True", "Nothing", "Array(1, 2)", "d", "\"\xC3\xA9\xCE\xBB\"",
    "String(3, \"x\")", "\"%u12\"", "\"yyyy\"", "\"ww\"", "CCur(\"922337203685477\")",
};

TEST(HostileArguments, NoFunctionCrashesOnAnyKindOfValue) {
  DialogsScope quiet(std::make_shared<SilentDialogs>());
  ScriptControl sc;
  sc.AddCode("Dim d : Set d = CreateObject(\"Scripting.Dictionary\") : d.Add 1, 2");
  using TableFn = std::span<const BuiltinDef> (*)();
  const TableFn tables[] = {conversionBuiltins, inspectionBuiltins, stringBuiltins, arrayBuiltins, objectBuiltins,
                            searchBuiltins,     mathBuiltins,       dateBuiltins,   formatBuiltins, dialogBuiltins};
  int calls = 0, errors = 0;
  for (TableFn table : tables) {
    for (const BuiltinDef& f : table()) {
      size_t most = std::min<size_t>(f.maxArgs, 4);
      for (size_t arity = f.minArgs; arity <= most; ++arity) {
        // Each argument in turn takes every value while the others stay at 1.
        for (size_t pos = 0; pos < std::max<size_t>(arity, 1); ++pos) {
          for (const char* v : kValues) {
            if (arity == 0 && v != kValues[0]) break;
            std::string call = std::string(f.name) + "(";
            for (size_t i = 0; i < arity; ++i) call += std::string(i ? ", " : "") + (i == pos ? v : "1");
            call += ")";
            ++calls;
            try {
              sc.Eval("TypeName(" + call + ")");
            } catch (const AutoError& e) {
              ++errors;
              EXPECT_GT(e.number(), 0) << call;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(calls, 2000);
  EXPECT_GT(errors, 0);
}

}  // namespace
