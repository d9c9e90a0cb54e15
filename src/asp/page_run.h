#pragma once
// One request running a page: the intrinsic objects, global.asa's session events, the page's
// script, pages it runs with Server.Execute and Server.Transfer, and the error page when the
// script fails. Lives on the request's thread for the request's duration.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "asp/application_object.h"
#include "asp/asp_site.h"
#include "asp/page_engine.h"
#include "asp/request_object.h"
#include "asp/response_object.h"
#include "asp/server_object.h"
#include "asp/session_object.h"

namespace vareru::asp {

// Why a page failed, as the error page and the log show it.
struct PageFailure {
  std::string category;  // "VBScript runtime error", "Active Server Pages error", "ADODB.Connection error"
  std::string code;      // "800a000d" or "ASP 0126"
  std::string title;     // for ASP errors: "Include file not found"
  std::string description;
  std::string file;
  int32_t line = 0;
  std::string lineText;
  int32_t number = 0;
};

class PageRun : public PageHost {
 public:
  PageRun(AspSite& site, const HttpRequest& request);
  ~PageRun() override;
  HttpResponse run(const std::filesystem::path& page);
  // Application_OnStart and Application_OnEnd: no request, no session.
  void runApplicationEvent(const char* name);
  // Session_OnEnd of a session that timed out.
  void endSession(SessionRecord record);

  // PageHost
  void executePage(const std::string& path) override;
  void setScriptTimeout(int32_t seconds) override;
  int32_t scriptTimeout() const override { return timeoutSeconds_; }
  std::string currentPage() const override { return pages_.empty() ? std::string("/") : pages_.back(); }
  Ref<AutoObject> lastError() const override;
  Ref<AutoObject> createObject(const std::string& progId) override;

 private:
  // Runs a program; raises PageFailureSignal (through the scripts above it) when it fails.
  void execute(const PageProgram& program, const std::string& virtualPath);
  class Nesting;
  void addObjects(PageScript& script, bool withRequest, const Ref<Session>& session);
  void makeObjects(const std::string& virtualPath, const std::string& file, int32_t codePage);
  void openSession(const PageProgram& program);
  void closeSession();
  // Runs a global.asa procedure if the site defines it; false when it does not.
  bool runEvent(const char* name, bool withRequest, const Ref<Session>& session);
  void fail(PageFailure failure);
  void writeErrorPage();

  AspSite& site_;
  ConnectionPoolScope pool_;
  const HttpRequest& http_;
  Ref<Request> request_;
  Ref<Response> response_;
  Ref<Server> server_;
  Ref<Application> application_;
  Ref<Session> session_;
  std::vector<std::string> pages_;
  std::vector<PageScript*> scripts_;
  int32_t timeoutSeconds_;
  std::optional<PageFailure> failure_;
};

}  // namespace vareru::asp
