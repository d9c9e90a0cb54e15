// The vareru command-line tool.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "commands.h"
#include "generated/build_info.h"
#include "ui/terminal_progress.h"

namespace {

// Output that never reached its file (a full disk, `> /dev/full`) is a failure of the whole
// run: the exit code says so, or a script's caller would take a truncated report for a whole one.
int finishOutput(int code) {
  errno = 0;
  bool failed = !std::cout.flush() || std::fflush(stdout) != 0 || std::ferror(stdout);
  if (!failed) return code;
  int e = errno;
  std::cerr << "vareru: cannot write the output" << (e ? std::string(": ") + std::strerror(e) : std::string()) << '\n';
  return code == 0 ? 1 : code;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Vareru: generates a web application from a database schema and a template package"};
  app.require_subcommand(0, 1);
  app.set_version_flag("--version", VARERU_VERSION_TEXT, "Print the library version and exit");
  vareru::app::ExitCode exit;
  // Long operations report progress on the terminal; Ctrl-C during a generation asks it to
  // stop cleanly instead of killing the process.
  vareru::ProgressSinkScope progress(std::make_shared<vareru::TerminalProgressSink>());
  std::vector<char*> args(argv, argv + argc);
  std::vector<std::string> scriptArgs = vareru::app::takeScriptArguments(args);
  // Subcommands register here, one line each.
  vareru::app::addRunCommand(app, exit, std::move(scriptArgs));
  vareru::app::addInspectCommand(app, exit);
  vareru::app::addDemoCommand(app, exit);
  vareru::app::addServeCommand(app, exit);
  vareru::app::addGenerateCommand(app, exit);
  vareru::app::addNewCommand(app, exit);
  vareru::app::addSyncCommand(app, exit);
  try {
    app.parse(static_cast<int>(args.size()), args.data());
  } catch (const CLI::ParseError& e) {
    return finishOutput(app.exit(e));
  }
  if (app.get_subcommands().empty()) {
    std::cout << app.help();
    return finishOutput(0);
  }
  return finishOutput(exit.value);
}
