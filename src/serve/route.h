#pragma once
// Which file a request path names, and what is done with it: .asp pages run, files of an
// allowed type are sent, a folder gets its default document (default.asp, index.asp,
// index.html) or a redirect to its name with a slash; everything else is "not found". Dot
// files and paths that leave the site folder (by "..", in any encoding, or by a symbolic
// link) are never reached, and a folder is never listed.
#include <filesystem>
#include <string>
#include <string_view>

#include "asp/site_folder.h"

namespace vareru::serve {

struct Route {
  enum Kind { Page, File, Redirect, NotFound, BadRequest } kind = NotFound;
  std::filesystem::path file;
  std::string path;         // the decoded URL path
  std::string location;     // for Redirect
  std::string contentType;  // for File
};

// `rawPath` is the path of the request line, still percent-encoded.
Route routeRequest(const asp::SiteFolder& site, std::string_view rawPath, std::string_view rawQuery);

}  // namespace vareru::serve
