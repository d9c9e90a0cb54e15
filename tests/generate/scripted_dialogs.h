#pragma once
// Dialogs that answer generation questions from a script of answers and record every question,
// so tests drive the overwrite, template-changed and database questions without a terminal.
#include <deque>
#include <string>
#include <vector>

#include "support/dialogs.h"

namespace vareru::test {

class ScriptedDialogs : public Dialogs {
 public:
  std::vector<std::string> asked;  // "kind|message" for every question and message box
  std::deque<OverwriteAnswer> overwrites;  // answers in turn; Skip when they run out
  std::deque<bool> keeps;                  // template-changed answers; false when they run out
  std::deque<int> questions;               // Yes/No/Cancel answers; vbYes when they run out

  int messageBox(std::string_view prompt, int, std::string_view) override {
    asked.push_back("box|" + std::string(prompt));
    return 1;
  }
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view, std::string_view d) override {
    asked.push_back("input|" + std::string(prompt));
    return std::string(d);
  }
  OverwriteAnswer askOverwrite(std::string_view message, std::string_view) override {
    asked.push_back("overwrite|" + std::string(message));
    if (overwrites.empty()) return {OverwriteAnswer::Skip, false};
    OverwriteAnswer a = overwrites.front();
    overwrites.pop_front();
    return a;
  }
  bool askKeepTemplate(std::string_view message, std::string_view) override {
    asked.push_back("template|" + std::string(message));
    if (keeps.empty()) return false;
    bool k = keeps.front();
    keeps.pop_front();
    return k;
  }
  int askQuestion(Question, std::string_view prompt, std::string_view) override {
    asked.push_back("question|" + std::string(prompt));
    if (questions.empty()) return 6;
    int q = questions.front();
    questions.pop_front();
    return q;
  }
  size_t count(std::string_view kind) const {
    size_t n = 0;
    for (const std::string& a : asked)
      if (a.compare(0, kind.size() + 1, std::string(kind) + "|") == 0) ++n;
    return n;
  }
};

}  // namespace vareru::test
