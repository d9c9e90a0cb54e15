// `vareru demo`: the main job in one command, on the bundled Chinook sample. It copies the
// sample database into a demo folder, creates a project from it (vareru new), applies the demo
// settings (lookups, master/detail, search, exports: resources/script/demo.vbs), generates the
// application with the default template package (vareru generate) and serves it (vareru serve),
// which prints the URL. Each step runs this same program with the step's own command, so the
// demo does exactly what a user typing the commands would do.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "library/library.h"
#include "support/paths.h"
#include "support/resources.h"
#include "vbscript/host/script_control.h"
#include "vbscript/host/wscript.h"

extern char** environ;

namespace vareru::app {

namespace {

namespace fs = std::filesystem;

struct DemoOptions {
  int port = 8080;
  std::string bind = "127.0.0.1";
  std::string dir;
  std::string sample;
  std::string templatePackage;
  bool reset = false;
  bool noServe = false;
};

const char* const kName = "vareru demo: ";

std::string selfProgram() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("vareru") : p.string();
}

// Where the demo lives unless --dir says otherwise: the user's data folder.
fs::path defaultDemoFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "vareru" / "demo";
  std::string home = paths::homeFolder();
  if (!home.empty()) return fs::path(home) / ".local" / "share" / "vareru" / "demo";
  return fs::current_path() / "vareru-demo";
}

// Runs this program with the arguments and waits; the child's exit status, or -1.
int runStep(const std::vector<std::string>& args) {
  // What this process printed goes out before the step's own lines.
  std::cout.flush();
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (int err = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ); err != 0) {
    std::cerr << kName << "cannot start " << args[0] << ": " << std::strerror(err) << '\n';
    return -1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

// Runs the demo settings script (built into the library) on the project file.
int applyDemoSettings(const fs::path& project) {
  auto code = resources::find("script/demo.vbs");
  if (!code) {
    std::cerr << kName << "the demo settings script is missing from this build\n";
    return 1;
  }
  vbs::ScriptControl sc;
  sc.setTimeout(-1);
  sc.setClassFactory(&libraryClasses());
  auto wscript = makeRef<vbs::WScriptObject>("demo.vbs", std::vector<std::string>{project.string()}, std::cout, std::cerr);
  wscript->setClassFactory(&libraryClasses());
  sc.AddObject("WScript", wscript, false);
  try {
    sc.AddCode(std::string(*code));
  } catch (const vbs::QuitRequest& q) {
    return q.code;
  } catch (const AutoError&) {
    const vbs::ScriptErrorInfo& e = sc.Error();
    std::cerr << kName << "demo.vbs(" << e.Line << ", " << e.Column << ") " << e.Description << '\n';
    return 1;
  }
  return 0;
}

int demo(const DemoOptions& o) {
  const std::string self = selfProgram();
  const fs::path dir = fs::absolute(o.dir.empty() ? defaultDemoFolder() : fs::path(o.dir)).lexically_normal();
  const fs::path library = paths::libraryDirectory();
  const fs::path sample = o.sample.empty() ? library / "samples" / "chinook.db" : fs::absolute(o.sample);
  std::string package = o.templatePackage;
  if (package.empty() && fs::exists(library / "templates" / "default.zip")) package = (library / "templates" / "default.zip").string();
  if (!package.empty()) package = fs::absolute(package).lexically_normal().string();

  std::error_code ec;
  if (!fs::is_regular_file(sample)) {
    std::cerr << kName << "the Chinook sample " << sample.string() << " is missing (give one with --sample)\n";
    return 2;
  }
  if (o.reset) fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  if (ec) {
    std::cerr << kName << "cannot create " << dir.string() << ": " << ec.message() << '\n';
    return 1;
  }
  // The demo works on its own copy, so adding and deleting records never touches the sample.
  const fs::path db = dir / "chinook.db";
  if (!fs::exists(db)) {
    fs::copy_file(sample, db, ec);
    if (ec) {
      std::cerr << kName << "cannot copy the sample to " << db.string() << ": " << ec.message() << '\n';
      return 1;
    }
    fs::permissions(db, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  }
  const fs::path project = dir / "chinook.vpj";
  const fs::path site = dir / "site";

  std::cout << "Demo folder: " << dir.string() << '\n';
  std::vector<std::string> create = {self, "new", db.string(), "-o", project.string(), "--name", "Chinook", "--dest", site.string()};
  if (!package.empty()) create.insert(create.end(), {"--template", package});
  if (int rc = runStep(create); rc != 0) {
    std::cerr << kName << "creating the project failed\n";
    return rc < 0 ? 1 : rc;
  }
  if (int rc = applyDemoSettings(project); rc != 0) return rc;
  std::vector<std::string> generate = {self, "generate", project.string(), "--overwrite", "all", "--template-changed", "update"};
  if (!package.empty()) generate.insert(generate.end(), {"--template", package});
  if (int rc = runStep(generate); rc != 0) {
    std::cerr << kName << "generating the application failed\n";
    return rc < 0 ? 1 : rc;
  }
  if (o.noServe) return 0;
  // The server takes this process over: Ctrl-C stops it directly.
  std::vector<std::string> serve = {self, "serve", site.string(), "--port", std::to_string(o.port), "--bind", o.bind};
  std::vector<char*> argv;
  for (const auto& a : serve) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::cout.flush();
  execv(self.c_str(), argv.data());
  std::cerr << kName << "cannot start the server: " << std::strerror(errno) << '\n';
  return 1;
}

}  // namespace

void addDemoCommand(CLI::App& app, ExitCode& exit) {
  auto opts = std::make_shared<DemoOptions>();
  CLI::App* cmd = app.add_subcommand("demo", "Create, generate and serve the demo application over the Chinook sample");
  cmd->footer(
      "Copies the Chinook sample database into the demo folder (kept between runs, so records you add\n"
      "stay), creates the project (vareru new), applies the demo settings (lookups, master/detail,\n"
      "search, exports), generates the application with the default template package (vareru generate)\n"
      "and serves it (vareru serve), printing the URL. Ctrl-C stops the server.");
  cmd->add_option("--port", opts->port, "Port of the server (default 8080)")->check(CLI::Range(1, 65535));
  cmd->add_option("--bind", opts->bind, "Address of the server (default 127.0.0.1)");
  cmd->add_option("--dir", opts->dir, "Demo folder (default ~/.local/share/vareru/demo)")->type_name("DIR");
  cmd->add_option("--sample", opts->sample, "The SQLite database to start from (default: the installed Chinook sample)")
      ->type_name("FILE");
  cmd->add_option("--template", opts->templatePackage,
                  "Template package: a zip archive or an unpacked package folder (default: the installed one)")
      ->type_name("PACKAGE");
  cmd->add_flag("--reset", opts->reset, "Start again from the sample: remove the demo folder first");
  cmd->add_flag("--no-serve", opts->noServe, "Create and generate only; do not start the server");
  cmd->callback([opts, &exit] { exit.value = demo(*opts); });
}

}  // namespace vareru::app
