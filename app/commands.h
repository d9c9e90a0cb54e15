#pragma once
// Each subcommand of the tool lives in its own file and adds itself to the parser here.
// The callback it installs sets the exit code the tool returns.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace vareru::app {

struct ExitCode {
  int value = 0;
};

// Add one line per subcommand (and its file beside this one).
// What follows the script of `vareru run` (less a "--" right after it) belongs to the script,
// options included: takeScriptArguments removes it from the words the parser sees, and
// addRunCommand hands it to the script.
std::vector<std::string> takeScriptArguments(std::vector<char*>& args);
void addRunCommand(CLI::App& app, ExitCode& exit, std::vector<std::string> scriptArgs);
void addInspectCommand(CLI::App& app, ExitCode& exit);
void addDemoCommand(CLI::App& app, ExitCode& exit);
void addServeCommand(CLI::App& app, ExitCode& exit);
void addGenerateCommand(CLI::App& app, ExitCode& exit);
void addNewCommand(CLI::App& app, ExitCode& exit);
void addSyncCommand(CLI::App& app, ExitCode& exit);

}  // namespace vareru::app
