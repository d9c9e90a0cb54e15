// `vareru sync PROJECT.vpj`: brings a saved project up to date with its database and saves it,
// or with --check lists what differs without changing anything (exit 1 when something
// differs, 2 when the database cannot be read), so it can guard a CI pipeline.
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "core/engine_state.h"
#include "library/library.h"
#include "persist/project_file.h"
#include "schema/schema_check.h"
#include "schema/synchronization.h"
#include "sync_option.h"

namespace vareru::app {

namespace {

struct SyncOptions {
  std::string project;
  bool check = false;
  bool keep = false;
  bool update = false;
};

constexpr const char* kName = "vareru sync: ";

int synchronize(const SyncOptions& o) {
  const std::string file = std::filesystem::absolute(o.project).lexically_normal().string();
  std::string answer = o.keep ? "keep" : o.update ? "update" : "ask";
  DialogsScope dialogs(syncDialogs(answer, "Choose with --keep or --update."));

  // The project as its file has it: the comparison is this command's own.
  Ref<DIZ> project = NewProject();
  LoadProject(*project, file);
  if (!project->ProjErr().empty()) {
    std::cerr << kName << "cannot load " << file << ": " << project->ProjErr() << '\n';
    return 2;
  }
  std::vector<std::string> differences;
  int16_t count = CheckDB(*project, &differences);
  if (count < 0) {
    std::cerr << kName << "cannot read the database of " << file << ": " << project->ProjErr() << '\n';
    return 2;
  }
  for (const auto& line : differences) std::cout << line << '\n';
  if (o.check) {
    if (count == 0 && differences.empty()) {
      std::cout << "The project matches its database.\n";
      return 0;
    }
    std::cout << differences.size() << " difference" << (differences.size() == 1 ? "" : "s") << " (CheckDB "
              << count << "); run vareru sync " << o.project << " to update the project\n";
    return 1;
  }
  if (count == 0 && differences.empty()) {
    std::cout << "The project matches its database; nothing to do.\n";
    return 0;
  }
  try {
    SynchronizeDB(*project);
  } catch (const std::exception& e) {
    std::cerr << kName << "the synchronisation stopped, the project file is unchanged: " << e.what() << '\n';
    return 1;
  }
  if (!project->ProjErr().empty()) {
    std::cerr << kName << "cannot read the database of " << file << ": " << project->ProjErr() << '\n';
    return 2;
  }
  try {
    // Written to a temporary file and renamed over the project: a failure keeps the old one.
    project->Save(file);
  } catch (const std::exception& e) {
    std::cerr << kName << "cannot save " << file << ": " << e.what() << '\n';
    return 1;
  }
  std::cout << "Synchronised; saved " << file << '\n';
  return 0;
}

}  // namespace

void addSyncCommand(CLI::App& app, ExitCode& exit) {
  auto opts = std::make_shared<SyncOptions>();
  CLI::App* cmd = app.add_subcommand("sync", "Bring a project up to date with its database (or --check what differs)");
  cmd->add_option("project", opts->project, "The project file")->required()->type_name("PROJECT.vpj");
  cmd->add_flag("--check", opts->check,
                "Only list what differs: exit 1 when anything does, 2 when the database cannot be read");
  auto* keep = cmd->add_flag("--keep", opts->keep, "Keep the project's primary keys where the database's changed");
  auto* update = cmd->add_flag("--update", opts->update, "Take the database's primary keys where they changed");
  keep->excludes(update);
  cmd->footer(
      "Without --keep or --update a changed primary key is asked about on a terminal and kept without one.\n"
      "Settings you made (captions, generate flags, tags, lookups) stay on every table and field that\n"
      "still matches the database; the project file changes only when the whole synchronisation succeeded.");
  cmd->callback([opts, &exit] { exit.value = synchronize(*opts); });
}

}  // namespace vareru::app
