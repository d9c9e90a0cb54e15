#pragma once
// Runs the vareru tool built with the tests, as a user would from a shell but without one: each
// argument reaches the tool as one word whatever it holds (spaces, quotes, semicolons), so
// paths under any temporary folder and connection strings need no quoting.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_env.h"

extern char** environ;

namespace vareru::test {

struct ToolRun {
  int exit = -1;  // the exit code; 128 + the signal number when a signal ended it
  std::string out, err;
};

struct ToolOptions {
  std::filesystem::path workDir{};                          // empty: the test's own
  std::filesystem::path input{};                            // standard input; empty: /dev/null
  std::vector<std::pair<std::string, std::string>> env{};  // set (or replaced) for the tool only
  std::filesystem::path output{};                          // standard output; empty: captured
};

// `vareru args...`: the exit code and everything written to standard output and error.
inline ToolRun runTool(const std::vector<std::string>& args, const ToolOptions& options = {}) {
  ToolRun r;
  // Standard error goes to a file so that a tool writing much to both streams cannot block on
  // a full pipe we are not reading.
  std::string errName = (std::filesystem::temp_directory_path() / "vareru-tool-err-XXXXXX").string();
  int errFd = mkstemp(errName.data());
  int outPipe[2];
  if (errFd < 0 || pipe(outPipe) != 0) return r;

  std::vector<std::string> words{VARERU_TOOL};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& [k, v] : options.env) replaced |= entry.compare(0, k.size() + 1, k + "=") == 0;
    if (!replaced) envText.push_back(std::move(entry));
  }
  for (const auto& [k, v] : options.env) envText.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string input = options.input.empty() ? "/dev/null" : options.input.string();
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  if (options.output.empty()) posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  else posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  if (!options.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  if (spawned == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(outPipe[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) r.out.append(buf, static_cast<size_t>(n));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    r.err = std::string("cannot start the tool: ") + std::strerror(spawned);
  }
  close(outPipe[0]);
  close(errFd);
  if (spawned == 0) r.err = readFile(errName);
  unlink(errName.c_str());
  return r;
}

// A template package the build installs beside the tool (build/share/vareru/templates), as
// `make run` and a user's installation use them.
inline std::filesystem::path bundledPackage(const std::string& name) {
  return std::filesystem::path(VARERU_TOOL).parent_path().parent_path() / "share" / "vareru" / "templates" / name;
}

}  // namespace vareru::test
