// The shell's special folders, mapped onto the XDG folders of a Linux desktop.
#include <cstdlib>
#include <filesystem>

#include "support/common_utils.h"
#include "support/paths.h"

namespace vareru {

namespace {

// $var when set and absolute, else the home folder joined with fallback.
std::string xdgFolder(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && *v == '/') return paths::cleanFolder(v);
  std::string home = paths::homeFolder();
  if (home.empty()) return std::string();
  return paths::cleanFolder((std::filesystem::path(home) / fallback).string());
}

}  // namespace

std::string GetSpecialFolderPath(int32_t /*ownerWindow*/, int32_t folderId) {
  // The high byte carries flags (such as "create if missing"), not the folder.
  switch (folderId & 0xFF) {
    case kFolderDocuments: return paths::documentsFolder();
    case kFolderDesktop:
    case kFolderDesktopDirectory: return xdgFolder("XDG_DESKTOP_DIR", "Desktop");
    case kFolderAppData: return xdgFolder("XDG_CONFIG_HOME", ".config");
    case kFolderLocalAppData: return xdgFolder("XDG_DATA_HOME", ".local/share");
    case kFolderInternetCache: return xdgFolder("XDG_CACHE_HOME", ".cache");
    case kFolderProfile: return paths::cleanFolder(paths::homeFolder());
    default: return std::string();
  }
}

}  // namespace vareru
