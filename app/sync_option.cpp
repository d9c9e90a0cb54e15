/*
 * Registers the --sync choice on a command and turns the chosen word into console dialogs that
 * answer the keep-or-update question. A command calls addSyncOption while it declares its options,
 * then calls syncDialogs with the parsed string once it runs.
 */
#include "sync_option.h"

#include <iostream>

namespace vareru::app {

void addSyncOption(CLI::App* command, std::string& answer) {
  command
      ->add_option("--sync", answer,
                   "When the database differs from the project: ask (on a terminal; else keep), keep or update")
      ->check(CLI::IsMember({"ask", "keep", "update"}))
      ->default_str("ask");
}

// Only "keep" and "update" preset an answer; "ask" leaves it unset, so the dialogs fall back to
// asking on an interactive terminal. The IsMember check above keeps any other word out.
std::shared_ptr<ConsoleDialogs> syncDialogs(const std::string& answer, const std::string& hint) {
  auto dialogs = std::make_shared<ConsoleDialogs>(std::cin, std::cout, standardStreamsInteractive());
  if (answer == "keep") dialogs->setKeepOrUpdateAnswer(Dialogs::KeepOrUpdate::Keep);
  if (answer == "update") dialogs->setKeepOrUpdateAnswer(Dialogs::KeepOrUpdate::Update);
  dialogs->setUnattendedHint(hint);
  dialogs->setNoteStream(&std::cerr);
  return dialogs;
}

}  // namespace vareru::app
