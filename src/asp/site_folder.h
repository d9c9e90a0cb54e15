#pragma once
// The folder a site is served from, and the one rule for reaching files in it. A virtual path
// ("/dir/page.asp") maps to a file below the folder after ".", ".." and symbolic links are
// resolved; a path that would land outside the folder maps to nothing. The server, the include
// directives and Server.MapPath all go through here, so no route reaches past the folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vareru::asp {

class SiteFolder {
 public:
  // The folder must exist; it is kept in its canonical form.
  explicit SiteFolder(const std::filesystem::path& root);

  const std::filesystem::path& root() const { return root_; }
  // The file of a virtual path; "\" separates like "/". Nothing when the path leaves the folder
  // or holds a NUL.
  std::optional<std::filesystem::path> resolve(std::string_view virtualPath) const;
  // A path relative to the virtual folder `base` ("/dir/"), or absolute from the site's root.
  std::optional<std::filesystem::path> resolveFrom(std::string_view baseFolder, std::string_view path) const;
  // The virtual path ("/dir/page.asp") of a file below the folder.
  std::string virtualPathOf(const std::filesystem::path& file) const;
  // Whether a canonical path lies in the folder (or is the folder).
  bool contains(const std::filesystem::path& canonical) const;

 private:
  std::filesystem::path root_;
  std::string rootText_;
};

// The folder part of a virtual path: "/dir/page.asp" gives "/dir/".
std::string virtualFolderOf(std::string_view virtualPath);

}  // namespace vareru::asp
