// MsgBox and InputBox go through the thread's dialogs: scripted answers in tests, and without
// a terminal the console dialogs print the prompt and take the default answer.
#include <gtest/gtest.h>

#include <sstream>

#include "support/dialogs.h"
#include "vbscript/host/script_control.h"

using namespace vareru;
using namespace vareru::vbs;

namespace {

class ScriptedDialogs : public Dialogs {
 public:
  std::vector<std::string> asked;
  int answer = 0;
  std::optional<std::string> text;
  int messageBox(std::string_view prompt, int style, std::string_view title) override {
    asked.push_back(std::string(title) + "|" + std::string(prompt) + "|" + std::to_string(style));
    return answer;
  }
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                      std::string_view defaultText) override {
    asked.push_back(std::string(title) + "|" + std::string(prompt) + "|" + std::string(defaultText));
    return text;
  }
};

TEST(Dialogs, MsgBoxAndInputBoxAskThroughTheThreadsDialogs) {
  auto dialogs = std::make_shared<ScriptedDialogs>();
  DialogsScope scope(dialogs);
  ScriptControl sc;
  dialogs->answer = 7;
  EXPECT_EQ(toLong(sc.Eval("MsgBox(\"Go on?\", vbYesNo + vbQuestion, \"Check\")")), 7);
  EXPECT_EQ(toLong(sc.Eval("MsgBox(\"Done\")")), 7);
  dialogs->text = "typed";
  EXPECT_EQ(toString(sc.Eval("InputBox(\"Name?\", \"Ask\", \"none\")")), "typed");
  dialogs->text.reset();  // cancelled
  EXPECT_EQ(toString(sc.Eval("InputBox(\"Name?\")")), "");
  EXPECT_EQ(dialogs->asked, (std::vector<std::string>{"Check|Go on?|36", "VBScript|Done|0", "Ask|Name?|none",
                                                        "VBScript|Name?|"}));
  EXPECT_THROW(sc.Eval("MsgBox(Null)"), AutoError);
  EXPECT_EQ(sc.Error().Number, 94);
}

TEST(Dialogs, WithoutATerminalThePromptIsPrintedAndTheDefaultTaken) {
  std::istringstream in;
  std::ostringstream out;
  ConsoleDialogs console(in, out, false);
  EXPECT_EQ(console.messageBox("Saved", 0, "T"), 1);                  // OK
  EXPECT_EQ(console.messageBox("Replace?", 4, "T"), 6);               // Yes of Yes/No
  EXPECT_EQ(console.messageBox("Replace?", 4 + 256, "T"), 7);         // No as default button 2
  EXPECT_EQ(console.messageBox("Retry?", 2 + 512, "T"), 5);           // Ignore of Abort/Retry/Ignore
  EXPECT_EQ(console.messageBox("Odd", 3 + 768, "T"), 6);              // no fourth button: the first
  EXPECT_EQ(console.inputBox("Name?", "T", "anonymous"), "anonymous");
  EXPECT_EQ(out.str(), "Saved\nReplace?\nReplace?\nRetry?\nOdd\nName?\n");
}

TEST(Dialogs, OnATerminalTheAnswerIsRead) {
  std::istringstream in("n\nmaybe\ncancel\n\nAlice\n");
  std::ostringstream out;
  ConsoleDialogs console(in, out, true);
  EXPECT_EQ(console.messageBox("Replace?", 4, "T"), 7);
  EXPECT_EQ(console.messageBox("Save?", 3, "T"), 2);  // "maybe" is asked again, then Cancel
  EXPECT_EQ(console.inputBox("Name?", "T", "x"), "x");  // an empty line takes the default
  EXPECT_EQ(console.inputBox("Name?", "T", "x"), "Alice");
  EXPECT_EQ(console.inputBox("Name?", "T", "x"), std::nullopt);  // end of input: cancelled
}

}  // namespace
