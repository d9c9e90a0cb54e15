/*
 * Works out where the engine's per-user and machine-wide files live, each from an environment
 * variable first and a built-in default after. homeFolder backs documentsFolder and
 * userRegistryFile, and cleanFolder gives folder answers their final form. No function here
 * creates a folder or file.
 */
#include "support/paths.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/text.h"

namespace vareru::paths {

namespace fs = std::filesystem;

namespace {

// An environment variable, or empty when unset.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

std::string homeFolder() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  // No HOME (a service or a stripped environment): ask the password database.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when the system sets no limit, so a 16384-byte buffer is used instead.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with found left null when the user has no entry, so both are checked.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return std::string();
}

std::string cleanFolder(std::string path) {
  path = std::string(text::trimSpaces(path));
  if (path.empty()) return path;
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(path), ec);
  if (ec) return std::string();
  // Example: " docs/a/../b/ " run from /home/u becomes "/home/u/docs/b/", then loses its slash to
  // "/home/u/docs/b"; "/" stays "/".
  std::string out = p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::string documentsFolder() {
  for (const char* var : {"VARERU_DOCUMENTS", "XDG_DOCUMENTS_DIR"}) {
    std::string v = env(var);
    // A variable holding only spaces counts as unset, and the next source is tried.
    if (!text::trimSpaces(v).empty()) return cleanFolder(v);
  }
  std::string home = homeFolder();
  if (home.empty()) return std::string();
  return cleanFolder((fs::path(home) / "Documents").string());
}

fs::path libraryDirectory() {
  std::string dir = env("VARERU_LIBRARY_DIR");
  if (!dir.empty()) return fs::path(dir);
  return fs::path(VARERU_INSTALL_DATADIR);
}

std::string libraryFile() {
  Dl_info info{};
  // The address of this function lies in the file that holds the library's code; only an absolute
  // name from the loader is returned.
  if (dladdr(reinterpret_cast<void*>(&libraryFile), &info) && info.dli_fname && info.dli_fname[0] == '/')
    return info.dli_fname;
  // Linked into the program itself, whose name the loader may know only as it was typed.
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

fs::path userRegistryFile() {
  std::string file = env("VARERU_USER_REGISTRY");
  if (!file.empty()) return fs::path(file);
  std::string config = env("XDG_CONFIG_HOME");
  // The XDG rules ignore a relative XDG_CONFIG_HOME.
  if (config.empty() || config.front() != '/') config = (fs::path(homeFolder()) / ".config").string();
  return fs::path(config) / "vareru" / "user.reg";
}

MachineStore machineRegistryFile() {
  std::string file = env("VARERU_MACHINE_REGISTRY");
  if (!file.empty()) return {fs::path(file), false};
  std::string dir = env("VARERU_LIBRARY_DIR");
  std::error_code ec;
  // The library folder's file is used only when it exists there; otherwise the installed default
  // is returned with the compiled-in fallback allowed.
  if (!dir.empty() && fs::exists(fs::path(dir) / "machine.reg", ec)) return {fs::path(dir) / "machine.reg", false};
  return {fs::path(VARERU_INSTALL_DATADIR) / "machine.reg", true};
}

}  // namespace vareru::paths
