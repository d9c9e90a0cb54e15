#pragma once
// A site: the folder of ASP pages with its global.asa, the compiled pages, the Application
// values and the sessions. run() executes one page for one request, on the calling thread,
// with its own script state (locale, Err, random seed, Option Explicit), and gives the
// response. Many threads call run() at once.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "asp/ado/connection_pool.h"
#include "asp/application_object.h"
#include "asp/http_exchange.h"
#include "asp/page_cache.h"
#include "asp/session_store.h"
#include "asp/site_folder.h"

namespace vareru {
class ClassFactory;
}

namespace vareru::asp {

struct SiteOptions {
  // Error pages show only that an error happened; the log still has the detail.
  bool production = false;
  int32_t scriptTimeoutSeconds = 90;
  int32_t sessionTimeoutMinutes = 20;
  // Where sessions live; memory when null.
  std::shared_ptr<SessionStore> sessions;
  // Classes pages create besides the runtime's and ADO's own (the library's creatable classes).
  const ClassFactory* classes = nullptr;
  // Where errors are logged (one line each); stderr when empty.
  std::function<void(const std::string&)> log;
};

// The name of the session cookie.
constexpr std::string_view kSessionCookie = "ASPSESSIONID";

class AspSite {
 public:
  AspSite(const std::filesystem::path& folder, SiteOptions options);
  ~AspSite();
  AspSite(const AspSite&) = delete;
  AspSite& operator=(const AspSite&) = delete;

  const SiteFolder& folder() const { return folder_; }
  const SiteOptions& options() const { return options_; }
  // Runs the page file (below the folder) for the request.
  HttpResponse run(const HttpRequest& request, const std::filesystem::path& page);
  // Ends the sessions whose time ran out (Session_OnEnd); the server calls it now and then.
  void endExpiredSessions();
  // Ends every session held in memory and the application (Session_OnEnd, Application_OnEnd).
  // Called once when the server stops.
  void shutdown();

  // The pieces a request uses (page_run.cpp).
  PageCache& pages() { return pages_; }
  ApplicationState& applicationState() { return application_; }
  ConnectionPool& connections() { return connections_; }
  SessionStore& sessions() { return *options_.sessions; }
  const ClassFactory& classes() const;
  void log(const std::string& line) const;
  // The program of global.asa (null when the site has none); reloaded when it changes.
  std::shared_ptr<const PageProgram> globalAsa();
  // Runs Application_OnStart once, before the first page.
  void startApplication();

 private:
  void endSessionsBefore(int64_t time);

  SiteFolder folder_;
  SiteOptions options_;
  PageCache pages_;
  ApplicationState application_;
  ConnectionPool connections_;
  std::unique_ptr<ClassFactory> classes_;
  std::mutex startMutex_;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace vareru::asp
