#pragma once
// Each subcommand of the tool lives in its own file and adds itself to the parser here.
// The callback it installs sets the exit code the tool returns.
#include <CLI/CLI.hpp>

namespace vareru::app {

struct ExitCode {
  int value = 0;
};

// Add one line per subcommand (and its file beside this one).
void addRunCommand(CLI::App& app, ExitCode& exit);
void addInspectCommand(CLI::App& app, ExitCode& exit);
void addDemoCommand(CLI::App& app, ExitCode& exit);
void addServeCommand(CLI::App& app, ExitCode& exit);

}  // namespace vareru::app
