// `vareru generate PROJECT.vpj`: loads a project and generates its application (GenScript), or
// with --check counts the outputs that generation would replace (GenCheck).
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "commands.h"
#include "sync_option.h"
#include "core/auto_error.h"
#include "library/library.h"
#include "support/dialogs.h"
#include "ui/policy_dialogs.h"

namespace vareru::app {

namespace {

namespace fs = std::filesystem;

struct GenerateOptions {
  std::string project;
  std::string dest;
  std::string templatePackage;
  std::string overwrite;
  std::string templateChanged;
  std::string sync = "ask";
  std::vector<std::string> extensions;
  bool check = false;
};

const char* const kName = "vareru generate: ";

// A path of the project taken relative to the project file's folder; absolute paths, and
// Windows paths with a drive letter, stay as they are.
std::string besideProject(const std::string& path, const fs::path& projectFile) {
  if (path.empty() || path.front() == '/' || path.front() == '\\' || (path.size() >= 2 && path[1] == ':')) return path;
  return (projectFile.parent_path() / path).lexically_normal().string();
}

std::string absolutePath(const std::string& path) { return fs::absolute(path).lexically_normal().string(); }

// ProjErr as lines for the terminal.
void printError(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  std::cerr << kName << out << '\n';
}

GenerationPolicy policyFor(const GenerateOptions& o) {
  // Without a terminal nothing can be asked: existing outputs are replaced (as far as the
  // project allows), a changed template package is unpacked again, missing folders are made.
  const bool interactive = standardStreamsInteractive();
  GenerationPolicy p;
  p.createFolders = !interactive;
  if (o.overwrite == "all" || (o.overwrite.empty() && !interactive)) p.overwrite = GenerationPolicy::Overwrite::All;
  else if (o.overwrite == "skip") p.overwrite = GenerationPolicy::Overwrite::Skip;
  if (o.templateChanged == "keep") p.templateChanged = GenerationPolicy::TemplateChanged::Keep;
  else if (o.templateChanged == "update" || (o.templateChanged.empty() && !interactive))
    p.templateChanged = GenerationPolicy::TemplateChanged::Update;
  return p;
}

int generate(const GenerateOptions& o) {
  const fs::path projectFile = absolutePath(o.project);
  if (!fs::is_regular_file(projectFile)) {
    std::cerr << kName << "no project file " << o.project << '\n';
    return 2;
  }
  Ref<DIZ> project = NewProject();
  ProjectLoad loaded = ProjectLoad::Failed;
  try {
    DialogsScope syncAnswers(syncDialogs(o.sync, "Run again with --sync update to update the project."));
    loaded = LoadProjectFile(*project, projectFile.string());
  } catch (const AutoError& e) {
    printError(e.description());
    return 1;
  }
  if (loaded == ProjectLoad::Failed) {
    printError(project->ProjErr());
    return 1;
  }
  if (loaded == ProjectLoad::NotCompared) {
    // The warning was shown; the pages are made from the project's stored definition, as on a
    // machine that cannot reach the production database.
    std::cerr << kName << "generating from the project's stored definition of the database\n";
    project->setProjErr("");
  }
  for (const std::string& x : o.extensions) {
    // NAME or NAME=PACKAGE (the package in the library's extensions folder; NAME.zip by default).
    const size_t eq = x.find('=');
    const std::string name = x.substr(0, eq);
    const std::string package = eq == std::string::npos ? name + ".zip" : x.substr(eq + 1);
    if (name.empty() || package.empty()) {
      std::cerr << kName << "--extension wants NAME or NAME=PACKAGE, not \"" << x << "\"\n";
      return 2;
    }
    project->AddExtension(name, package);
  }
  project->setDestination(o.dest.empty() ? besideProject(project->Destination(), projectFile) : absolutePath(o.dest));
  if (!o.templatePackage.empty()) {
    project->setTemplate(absolutePath(o.templatePackage));
  } else {
    // A package beside the project; else the name stays for the engine to find among the
    // installed packages.
    std::string beside = besideProject(project->Template(), projectFile);
    if (fs::exists(beside)) project->setTemplate(beside);
  }

  DialogsScope dialogs(std::make_shared<PolicyDialogs>(currentDialogs(), policyFor(o), std::cerr));
  if (o.check) {
    int16_t n = project->GenCheck();
    if (!project->ProjErr().empty()) {
      printError(project->ProjErr());
      return 1;
    }
    std::cout << n << '\n';
    return 0;
  }
  try {
    project->GenScript();
  } catch (const AutoError& e) {
    printError(project->ProjErr().empty() ? e.description() : project->ProjErr());
    return e.description() == "Generation cancelled by user!" ? 130 : 1;
  }
  if (!project->ProjErr().empty()) {
    printError(project->ProjErr());
    return 1;
  }
  std::cout << "Generated into " << project->Destination() << '\n';
  return 0;
}

}  // namespace

void addGenerateCommand(CLI::App& app, ExitCode& exit) {
  auto opts = std::make_shared<GenerateOptions>();
  CLI::App* cmd = app.add_subcommand("generate", "Generate the web application of a project from its template package");
  cmd->footer(
      "The project's Destination and Template settings name the output folder and the template package;\n"
      "relative paths in the project are taken from the project file's folder, those given here from the\n"
      "working folder. Without a terminal nothing is asked: existing outputs are replaced where the project\n"
      "allows it (with .bak backups when the BackupFile setting is on), a changed template package is\n"
      "unpacked again, and missing folders are created; each of these is printed when it applies.\n"
      "Exit status: 0 done, 1 failed (the reason is printed), 2 bad arguments, 130 cancelled (Ctrl-C).");
  cmd->add_option("project", opts->project, "The project file (.vpj)")->required();
  addSyncOption(cmd, opts->sync);
  cmd->add_option("--extension", opts->extensions,
                  "Generate with this extension package as well (NAME, or NAME=PACKAGE; repeatable), besides "
                  "those registered in the user's registry")
      ->type_name("NAME[=PACKAGE]");
  cmd->add_option("--dest", opts->dest, "Write the application into DIR (instead of the project's Destination)")
      ->type_name("DIR");
  cmd->add_option("--template", opts->templatePackage,
                  "Use this template package: a zip archive, or an unpacked package folder while developing a "
                  "template (copied again whenever a file in it changes)")
      ->type_name("PACKAGE");
  cmd->add_option("--overwrite", opts->overwrite,
                  "Existing output files: ask (on a terminal), all (replace those the project allows to be "
                  "replaced), skip (keep them all). Default: ask on a terminal, else all")
      ->check(CLI::IsMember({"ask", "all", "skip"}));
  cmd->add_option("--template-changed", opts->templateChanged,
                  "When the package differs from the unpacked copy: ask, keep (the unpacked files), update "
                  "(unpack again). Default: ask on a terminal, else update")
      ->check(CLI::IsMember({"ask", "keep", "update"}));
  cmd->add_flag("--check", opts->check,
                "Generate nothing; print how many existing outputs generation would replace (0: none)");
  cmd->callback([opts, &exit] { exit.value = generate(*opts); });
}

}  // namespace vareru::app
