// The vareru command-line tool.
#include <CLI/CLI.hpp>
#include <iostream>

#include "commands.h"
#include "generated/build_info.h"
#include "ui/terminal_progress.h"

int main(int argc, char** argv) {
  CLI::App app{"Vareru: generates a web application from a database schema and a template package"};
  app.require_subcommand(0, 1);
  app.set_version_flag("--version", VARERU_VERSION_TEXT, "Print the library version and exit");
  vareru::app::ExitCode exit;
  // Long operations report progress on the terminal; Ctrl-C during a generation asks it to
  // stop cleanly instead of killing the process.
  vareru::ProgressSinkScope progress(std::make_shared<vareru::TerminalProgressSink>());
  // Subcommands register here, one line each.
  vareru::app::addRunCommand(app, exit);
  vareru::app::addInspectCommand(app, exit);
  vareru::app::addDemoCommand(app, exit);
  vareru::app::addServeCommand(app, exit);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  if (app.get_subcommands().empty()) {
    std::cout << app.help();
    return 0;
  }
  return exit.value;
}
