// `vareru run script.vbs [args...]`: runs a script file as a command-line automation host.
#include <algorithm>
#include <iostream>
#include <string_view>

#include "commands.h"
#include "sync_option.h"
#include "library/library.h"
#include "support/text_file.h"
#include "vbscript/host/script_control.h"
#include "vbscript/host/wscript.h"

namespace vareru::app {

namespace {

// Filled in two steps: args before parsing (taken from argv by takeScriptArguments), script and
// sync by the parser; sync stays "ask" unless --sync is given.
struct RunOptions {
  std::string script;
  std::string sync = "ask";
  std::vector<std::string> args;
};

// Exit codes: 2 when the file cannot be read, the code passed to a script's quit request, 1 on a
// script error (reported as script(line, column) source number: description), otherwise 0.
int runScript(const RunOptions& o) {
  std::string code;
  try {
    code = readTextFile(o.script);
  } catch (const FileReadError& e) {
    std::cerr << "vareru run: " << e.what() << '\n';
    return 2;
  }

  // A project the script loads answers the keep-or-update question as --sync says.
  DialogsScope syncAnswers(syncDialogs(o.sync, "Run again with --sync update to update the project."));
  vbs::ScriptControl sc;
  sc.setTimeout(-1);
  sc.setClassFactory(&libraryClasses());
  // The script's command-line arguments reach the script through this object, registered under the
  // name WScript.
  auto wscript = makeRef<vbs::WScriptObject>(o.script, o.args, std::cout, std::cerr);
  wscript->setClassFactory(&libraryClasses());
  sc.AddObject("WScript", wscript, false);
  try {
    sc.AddCode(code);
  } catch (const vbs::QuitRequest& q) {
    return q.code;
  } catch (const AutoError&) {
    const vbs::ScriptErrorInfo& e = sc.Error();
    // Flushing first puts the script's own output ahead of the error text when both streams go to
    // one terminal.
    std::cout << std::flush;
    std::cerr << o.script << '(' << e.Line << ", " << e.Column << ") " << e.Source << ' ' << e.Number << ": "
              << e.Description << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

// The options live in a shared_ptr so the callback can still reach them after this function
// returns.
void addRunCommand(CLI::App& app, ExitCode& exit, std::vector<std::string> scriptArgs) {
  auto opts = std::make_shared<RunOptions>();
  opts->args = std::move(scriptArgs);
  CLI::App* run = app.add_subcommand("run", "Run a VBScript file as a command-line automation host");
  addSyncOption(run, opts->sync);
  run->add_option("script", opts->script, "The script file (UTF-8, or UTF-16 with a byte order mark)")->required();
  run->footer(
      "Script arguments: everything after the script goes to the script untouched, options included\n"
      "(WScript.Arguments); a \"--\" right after the script is dropped, so\n"
      "  vareru run script.vbs -- --help\n"
      "hands the script \"--help\". Arguments written /name:value are also in WScript.Arguments.Named.");
  run->callback([opts, &exit] { exit.value = runScript(*opts); });
}

// Worked example: vareru run --sync keep s.vbs -- --help skips --sync and its value (script = 4),
// drops the "--" (first = 6), returns {"--help"} and cuts argv to "vareru run --sync keep s.vbs".
// Without "run" and a script word, it returns nothing and leaves argv unchanged.
std::vector<std::string> takeScriptArguments(std::vector<char*>& args) {
  if (args.size() < 3 || std::string_view(args[1]) != "run") return {};
  size_t script = 2;
  // A "--" right after run makes the next word the script, even if it starts with '-'.
  if (std::string_view(args[script]) == "--") {
    ++script;
  } else {
    // `run`'s own options (--help) come before the script; the first other word names it.
    while (script < args.size() && args[script][0] == '-' && std::string_view(args[script]) != "-")
      script += std::string_view(args[script]) == "--sync" ? 2 : 1;  // the one option with a value
  }
  if (script >= args.size()) return {};
  size_t first = script + 1;
  if (first < args.size() && std::string_view(args[first]) == "--") ++first;
  // The min covers a script that is the last word: first then equals the size and nothing is
  // taken.
  std::vector<std::string> taken(args.begin() + static_cast<std::ptrdiff_t>(std::min(first, args.size())), args.end());
  // The parser now sees nothing after the script, so script options never reach it.
  args.resize(script + 1);
  return taken;
}

}  // namespace vareru::app
