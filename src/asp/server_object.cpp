/*
 * Implements the Server object on two references it does not own: a SiteFolder for mapping paths
 * and a PageHost that runs pages, keeps the time-out, creates objects and holds the last error.
 * The three encoding methods pass their argument through textOf before the web_text encoders.
 * MapPath resolves against the folder of the host's current page. The member tables expose
 * Server's methods to scripts, and AspErrorInfo's fields as read-only members.
 */
#include "asp/server_object.h"

#include "asp/response_object.h"
#include "asp/web_text.h"
#include "core/variant_convert.h"
#include "vbscript/lang/run_state.h"

namespace vareru::asp {

namespace {
// Unwraps the argument with valueOf; Null becomes an empty string, and any other value goes
// through toString.
std::string textOf(const Variant& v) {
  Variant p = valueOf(v);
  return p.isNull() ? std::string() : toString(p);
}
}  // namespace

std::string Server::HTMLEncode(const Variant& text) const { return htmlEncode(textOf(text)); }
std::string Server::URLEncode(const Variant& text) const { return urlEncode(textOf(text)); }
std::string Server::URLPathEncode(const Variant& text) const { return urlPathEncode(textOf(text)); }

std::string Server::MapPath(const std::string& path) const {
  // Any "://" in the path marks it as a URL rather than a virtual path, so it is refused with ASP
  // 0172.
  if (path.find("://") != std::string::npos)
    throw AutoError(static_cast<int32_t>(0x80004005u), "ASP 0172: The Path parameter for the MapPath method must be a virtual path.",
                    "Server object");
  // A path starting with "/" or "\" is taken from the site root; any other is relative to the
  // current page's folder, so "img/a.gif" on "/dir/page.asp" maps to root/dir/img/a.gif.
  auto file = site_.resolveFrom(virtualFolderOf(host_.currentPage()), path);
  // Nothing comes back when the path climbs above the root, when a link leads outside, or when it
  // holds a NUL; all of these raise ASP 0175.
  if (!file)
    throw AutoError(static_cast<int32_t>(0x80004005u),
                    "ASP 0175: The '..' characters are not allowed to leave the site folder in the Path parameter for the "
                    "MapPath method.",
                    "Server object");
  return file->string();
}

void Server::setScriptTimeout(int32_t seconds) {
  // Zero and negative time-outs raise; any positive count goes to the host.
  if (seconds < 1) throw AutoError(err::InvalidProcedureCall, "Server.ScriptTimeout must be at least 1 second.", "Server object");
  host_.setScriptTimeout(seconds);
}

void Server::Transfer(const std::string& path) {
  host_.executePage(path);
  // The other page has already written to the same Response; aborting with Response.End's number
  // stops the calling page, so nothing after Transfer runs. Execute, by contrast, returns and the
  // caller continues.
  throw vbs::ScriptAbort{AutoError(Response::kEndNumber, "Server.Transfer", "Server object")};
}

const MemberTable& Server::members() {
  static const MemberTable t("Server", {
      method("CreateObject", &Server::CreateObject),
      method("HTMLEncode", &Server::HTMLEncode),
      method("URLEncode", &Server::URLEncode),
      method("URLPathEncode", &Server::URLPathEncode),
      method("MapPath", &Server::MapPath),
      prop("ScriptTimeout", &Server::ScriptTimeout, &Server::setScriptTimeout),
      method("Execute", &Server::Execute),
      method("Transfer", &Server::Transfer),
      method("GetLastError", &Server::GetLastError),
  });
  return t;
}

const MemberTable& AspErrorInfo::members() {
  // Each member is a getter with no setter that copies one field into a Variant, so scripts can
  // read an ASPError but not change it.
  static const MemberTable t("ASPError", {
      raw("ASPCode", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<AspErrorInfo&>(o).ASPCode); }),
      raw("Number", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<AspErrorInfo&>(o).Number); }),
      raw("Category", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<AspErrorInfo&>(o).Category); }),
      raw("File", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<AspErrorInfo&>(o).File); }),
      raw("Line", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<AspErrorInfo&>(o).Line); }),
      raw("Column", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<AspErrorInfo&>(o).Column); }),
      raw("Source", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<AspErrorInfo&>(o).Source); }),
      raw("Description", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<AspErrorInfo&>(o).Description); }),
      raw("ASPDescription", [](AutoObject& o, std::span<Variant>) { return Variant(static_cast<AspErrorInfo&>(o).ASPDescription); }),
  });
  return t;
}

}  // namespace vareru::asp
