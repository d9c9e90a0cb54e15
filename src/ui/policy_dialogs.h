#pragma once
// The questions of a generation run answered by a policy given on the command line: overwrite
// all or skip all existing outputs, keep or update a changed template package, create missing
// folders. What the policy leaves open ("ask") goes to the dialogs underneath (the terminal).
// Every answer the policy gives is printed the first time it applies, so an unattended run
// says what it decided.
#include <iosfwd>
#include <memory>
#include <set>

#include "support/dialogs.h"

namespace vareru {

struct GenerationPolicy {
  enum class Overwrite { Ask, All, Skip } overwrite = Overwrite::Ask;
  enum class TemplateChanged { Ask, Keep, Update } templateChanged = TemplateChanged::Ask;
  bool createFolders = false;  // answer "create" without asking
};

class PolicyDialogs : public Dialogs {
 public:
  PolicyDialogs(std::shared_ptr<Dialogs> inner, GenerationPolicy policy, std::ostream& report)
      : inner_(std::move(inner)), policy_(policy), report_(report) {}

  int messageBox(std::string_view prompt, int style, std::string_view title) override;
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                      std::string_view defaultText) override;
  OverwriteAnswer askOverwrite(std::string_view message, std::string_view title) override;
  bool askKeepTemplate(std::string_view message, std::string_view title) override;
  int askQuestion(Question which, std::string_view prompt, std::string_view title) override;

 private:
  // Prints the note the first time the rule `key` applies.
  void note(const std::string& key, const std::string& text);

  std::shared_ptr<Dialogs> inner_;
  GenerationPolicy policy_;
  std::ostream& report_;
  std::set<std::string> noted_;
};

}  // namespace vareru
