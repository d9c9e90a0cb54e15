// The generation questions on a terminal, and answered by the command line's policy.
#include <gtest/gtest.h>

#include <sstream>

#include "ui/policy_dialogs.h"

using namespace vareru;
using Answer = Dialogs::OverwriteAnswer;

namespace {

// Both fields must match because an answer pairs a choice with whether it holds for every later
// file.
bool same(const Answer& a, Answer::Choice c, bool all) { return a.choice == c && a.all == all; }

}  // namespace

TEST(GenerationQuestions, TheTerminalOffersEveryChoice) {
  struct Case {
    const char* typed;
    Answer::Choice choice;
    bool all;
  } cases[] = {
      {"\n", Answer::Overwrite, false},     {"o\n", Answer::Overwrite, false}, {"a\n", Answer::Overwrite, true},
      {"S\n", Answer::Skip, false},         {"skip all\n", Answer::Skip, true}, {"x\nc\n", Answer::Cancel, false},
      {"", Answer::Skip, false},  // the input ended: nothing is replaced
  };
  for (const Case& c : cases) {
    std::istringstream in(c.typed);
    std::ostringstream out;
    // The third argument tells the dialogs a terminal is present; the quiet case below passes
    // false.
    ConsoleDialogs d(in, out, true);
    EXPECT_TRUE(same(d.askOverwrite("File x already exists!", "P"), c.choice, c.all)) << c.typed;
    // The prompt is prefixed with the title passed as the second argument.
    EXPECT_NE(out.str().find("P: File x already exists!\n"), std::string::npos);
  }
  std::istringstream keep("k\n"), overwrite("\n");
  std::ostringstream out;
  // "k" keeps the unpacked template; an empty line takes the default, which replaces it.
  EXPECT_TRUE(ConsoleDialogs(keep, out, true).askKeepTemplate("changed", "P"));
  EXPECT_FALSE(ConsoleDialogs(overwrite, out, true).askKeepTemplate("changed", "P"));

  // Without a terminal: existing outputs are replaced and the package unpacked again.
  std::istringstream none;
  std::ostringstream said;
  ConsoleDialogs quiet(none, said, false);
  // Without a terminal, no input is read and the fixed answers apply, but the message is still
  // written.
  EXPECT_TRUE(same(quiet.askOverwrite("File x already exists!", "P"), Answer::Overwrite, true));
  EXPECT_FALSE(quiet.askKeepTemplate("changed", "P"));
  EXPECT_NE(said.str().find("File x already exists!"), std::string::npos);
}

TEST(GenerationQuestions, ThePolicyAnswersAndSaysSoOnce) {
  std::istringstream in;
  std::ostringstream terminal, report;
  auto inner = std::make_shared<ConsoleDialogs>(in, terminal, false);

  GenerationPolicy skip;
  skip.overwrite = GenerationPolicy::Overwrite::Skip;
  skip.templateChanged = GenerationPolicy::TemplateChanged::Keep;
  skip.createFolders = true;
  PolicyDialogs d(inner, skip, report);
  // The policy answers without consulting the inner dialogs, so the terminal stays empty.
  EXPECT_TRUE(same(d.askOverwrite("File a already exists!", "P"), Answer::Skip, true));
  // The second overwrite question gets the same answer but adds no line to the report: the policy
  // is explained once.
  EXPECT_TRUE(same(d.askOverwrite("File b already exists!", "P"), Answer::Skip, true));
  EXPECT_TRUE(d.askKeepTemplate("changed", "P"));
  // createFolders answers 6 and reports "Created."; the database question follows the skip policy,
  // answering 7 and reporting "Kept".
  EXPECT_EQ(d.askQuestion(Dialogs::Question::CreateFolder, "Folder \"db\" not exists! Do you want to create it?", "P"), 6);
  EXPECT_EQ(d.askQuestion(Dialogs::Question::OverwriteDatabase, "Database \"x\" already exists! Overwrite?", "P"), 7);
  EXPECT_EQ(report.str(),
            "File a already exists! Existing outputs are kept (--overwrite skip).\n"
            "The template package changed; the unpacked files are kept (--template-changed keep).\n"
            "Folder \"db\" not exists! Do you want to create it? Created.\n"
            "Database \"x\" already exists! Overwrite? Kept (--overwrite skip).\n");
  EXPECT_EQ(terminal.str(), "");

  // "ask" hands the question to the dialogs underneath.
  PolicyDialogs ask(inner, GenerationPolicy{}, report);
  EXPECT_TRUE(same(ask.askOverwrite("File c already exists!", "P"), Answer::Overwrite, true));
  EXPECT_NE(terminal.str().find("File c already exists!"), std::string::npos);
}
