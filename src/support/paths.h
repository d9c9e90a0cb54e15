#pragma once
// Where the engine's per-user and machine-wide files live on this platform. Every location can
// be moved by an environment variable, which is how tests and packagers point the engine at
// folders of their own.
#include <filesystem>
#include <string>

namespace vareru::paths {

// The user's home folder ($HOME, else the password database); empty when unknown.
std::string homeFolder();

// The user's documents folder: $VARERU_DOCUMENTS, else $XDG_DOCUMENTS_DIR, else ~/Documents.
// Absolute, without a trailing separator; empty when no home folder is known.
std::string documentsFolder();

// The folder that stands beside the library file (extensions, machine defaults):
// $VARERU_LIBRARY_DIR, else the installed share/vareru.
std::filesystem::path libraryDirectory();

// The per-user registry store: $VARERU_USER_REGISTRY, else
// ${XDG_CONFIG_HOME:-~/.config}/vareru/user.reg.
std::filesystem::path userRegistryFile();

// The machine-wide registry store: $VARERU_MACHINE_REGISTRY, else machine.reg in
// $VARERU_LIBRARY_DIR when it is there, else the installed share/vareru/machine.reg.
struct MachineStore {
  std::filesystem::path file;
  // True for the installed default location: when that file is missing (a library used from
  // its build tree), the defaults compiled into the library stand in for it.
  bool embeddedFallback = false;
};
MachineStore machineRegistryFile();

// The file the library's code lives in (the shared library, or the program it is linked
// into); empty when it cannot be told.
std::string libraryFile();

// A folder path as the engine hands it out: spaces trimmed, absolute, normalised, and without
// a trailing separator (except for the root itself). Empty stays empty.
std::string cleanFolder(std::string path);

}  // namespace vareru::paths
