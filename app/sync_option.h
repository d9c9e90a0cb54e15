#pragma once
// How a command that loads a project answers the question a changed database raises (keep
// the project's definition or update it): --sync ask|keep|update for the commands that load a
// project, --keep / --update for `vareru sync`. "ask" asks on a terminal; without one the
// project's definition is kept and the output says how to update it.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "support/dialogs.h"

namespace vareru::app {

void addSyncOption(CLI::App* command, std::string& answer);

// Dialogs on the standard streams that answer keep-or-update as `answer` says ("ask", "keep"
// or "update"); `hint` tells an unattended run how to choose next time. The note an unattended
// run prints goes to standard error, so a script's or command's own output stays clean.
std::shared_ptr<ConsoleDialogs> syncDialogs(const std::string& answer, const std::string& hint);

}  // namespace vareru::app
