// `vareru run script.vbs [args...]`: runs a script file as a command-line automation host.
#include <fstream>
#include <iostream>
#include <sstream>

#include "commands.h"
#include "library/library.h"
#include "vbscript/host/script_control.h"
#include "vbscript/host/wscript.h"

namespace vareru::app {

namespace {

struct RunOptions {
  std::string script;
  std::vector<std::string> args;
};

int runScript(const RunOptions& o) {
  std::ifstream in(o.script, std::ios::binary);
  if (!in) {
    std::cerr << "vareru run: cannot read " << o.script << '\n';
    return 2;
  }
  std::stringstream buf;
  buf << in.rdbuf();

  vbs::ScriptControl sc;
  sc.setTimeout(-1);
  sc.setClassFactory(&libraryClasses());
  auto wscript = makeRef<vbs::WScriptObject>(o.script, o.args, std::cout, std::cerr);
  wscript->setClassFactory(&libraryClasses());
  sc.AddObject("WScript", wscript, false);
  try {
    sc.AddCode(buf.str());
  } catch (const vbs::QuitRequest& q) {
    return q.code;
  } catch (const AutoError&) {
    const vbs::ScriptErrorInfo& e = sc.Error();
    std::cout << std::flush;
    std::cerr << o.script << '(' << e.Line << ", " << e.Column << ") " << e.Source << ' ' << e.Number << ": "
              << e.Description << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

void addRunCommand(CLI::App& app, ExitCode& exit) {
  auto opts = std::make_shared<RunOptions>();
  CLI::App* run = app.add_subcommand("run", "Run a VBScript file as a command-line automation host");
  run->add_option("script", opts->script, "The script file")->required();
  // Everything after the script goes to the script untouched, options included.
  run->prefix_command();
  run->callback([opts, run, &exit] {
    opts->args = run->remaining();
    exit.value = runScript(*opts);
  });
}

}  // namespace vareru::app
