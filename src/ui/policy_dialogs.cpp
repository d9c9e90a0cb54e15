/*
 * Wraps another Dialogs and answers some prompts from a GenerationPolicy instead of asking. These
 * are overwrite and template-change prompts, folder creation and database overwrite. Each answer
 * taken from the policy is written to report_. Prompts the policy leaves at Ask, and all other
 * calls, go to inner_ unchanged.
 */
#include "ui/policy_dialogs.h"

#include <ostream>

namespace vareru {

namespace {
// Returned by askQuestion when the policy decides the answer.
constexpr int kYes = 6, kNo = 7;
}  // namespace

void PolicyDialogs::note(const std::string& key, const std::string& text) {
  // Only the first answer of each key is printed; later ones are silent, since insert fails for a
  // key already present.
  if (noted_.insert(key).second) report_ << text << '\n' << std::flush;
}

int PolicyDialogs::messageBox(std::string_view prompt, int style, std::string_view title) {
  return inner_->messageBox(prompt, style, title);
}

std::optional<std::string> PolicyDialogs::inputBox(std::string_view prompt, std::string_view title,
                                                   std::string_view defaultText) {
  return inner_->inputBox(prompt, title, defaultText);
}

Dialogs::OverwriteAnswer PolicyDialogs::askOverwrite(std::string_view message, std::string_view title) {
  switch (policy_.overwrite) {
    case GenerationPolicy::Overwrite::All:
      note("overwrite", std::string(message) +
                            " Existing outputs are replaced where the project allows it (--overwrite all).");
      return {OverwriteAnswer::Overwrite, true};
    case GenerationPolicy::Overwrite::Skip:
      note("overwrite", std::string(message) + " Existing outputs are kept (--overwrite skip).");
      return {OverwriteAnswer::Skip, true};
    case GenerationPolicy::Overwrite::Ask: break;
  }
  // Reached for Ask, and for any value the switch does not list, leaving the answer to inner_.
  return inner_->askOverwrite(message, title);
}

bool PolicyDialogs::askKeepTemplate(std::string_view message, std::string_view title) {
  switch (policy_.templateChanged) {
    case GenerationPolicy::TemplateChanged::Keep:
      note("template", "The template package changed; the unpacked files are kept (--template-changed keep).");
      // True keeps the unpacked files; false has the package unpacked again.
      return true;
    case GenerationPolicy::TemplateChanged::Update:
      note("template", "The template package changed; it is unpacked again (--template-changed update).");
      return false;
    case GenerationPolicy::TemplateChanged::Ask: break;
  }
  return inner_->askKeepTemplate(message, title);
}

int PolicyDialogs::askQuestion(Question which, std::string_view prompt, std::string_view title) {
  // With createFolders false, or for any other question, the later checks or inner_ decide.
  if (which == Question::CreateFolder && policy_.createFolders) {
    // Unlike note, folder and database answers are reported every time, each with its own prompt.
    report_ << prompt << " Created.\n" << std::flush;
    return kYes;
  }
  if (which == Question::OverwriteDatabase) {
    if (policy_.overwrite == GenerationPolicy::Overwrite::All) {
      report_ << prompt << " Replaced (--overwrite all).\n" << std::flush;
      return kYes;
    }
    if (policy_.overwrite == GenerationPolicy::Overwrite::Skip) {
      report_ << prompt << " Kept (--overwrite skip).\n" << std::flush;
      return kNo;
    }
  }
  // Reached for a database overwrite under Ask, for a folder question with createFolders false,
  // and for every other question.
  return inner_->askQuestion(which, prompt, title);
}

}  // namespace vareru
