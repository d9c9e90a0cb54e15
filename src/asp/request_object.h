#pragma once
// The Request object: what the browser sent. Request("name") looks in QueryString, Form,
// Cookies, ClientCertificate and ServerVariables, in that order. A URL-encoded body fills Form;
// any other body (multipart uploads) is read by the page with BinaryRead. Form and BinaryRead
// exclude each other, as they consume the same body.
#include <string>

#include "asp/http_exchange.h"
#include "asp/request_collections.h"
#include "core/member_table.h"

namespace vareru::asp {

// What ServerVariables needs to know beyond the request itself.
struct ScriptLocation {
  std::string virtualPath;   // SCRIPT_NAME, URL, PATH_INFO
  std::string physicalPath;  // PATH_TRANSLATED
  std::string siteFolder;    // APPL_PHYSICAL_PATH
};

class Request : public AutoClass<Request> {
 public:
  static const MemberTable& members();
  Request(const HttpRequest& request, ScriptLocation location, int32_t codePage);

  Ref<RequestCollection> QueryString();
  Ref<RequestCollection> Form();
  Ref<RequestCookies> Cookies();
  Ref<RequestCollection> ServerVariables();
  Ref<RequestCollection> ClientCertificate();
  int32_t TotalBytes() const { return static_cast<int32_t>(request_.body.size()); }
  // Reads up to `count` bytes of the body from where the last read stopped; `count` becomes
  // the number read.
  Variant BinaryRead(Variant& count);
  Variant Item(const Variant& name);

  // Server.Execute and Server.Transfer run other pages with the same request: their
  // ServerVariables name the page that runs.
  void setLocation(ScriptLocation location);
  const HttpRequest& http() const { return request_; }
  // The code page request text is read in; the page's may change it before collections load.
  void setCodePage(int32_t cp) { codePage_ = cp; }

 private:
  const HttpRequest& request_;
  ScriptLocation location_;
  int32_t codePage_;
  Ref<RequestCollection> query_, form_, variables_, certificate_;
  Ref<RequestCookies> cookies_;
  size_t readPos_ = 0;
  bool binaryRead_ = false;
};

}  // namespace vareru::asp
