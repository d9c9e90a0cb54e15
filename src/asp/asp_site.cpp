/*
 * Builds the site's services on construction: the session store defaults to memory, and the
 * creatable classes from ADO, CDO and the options are gathered into one factory. Each page run,
 * Application event and session end gets its own PageRun, and events outside a request use an
 * empty HttpRequest. startApplication runs Application_OnStart once; shutdown ends sessions and
 * then runs Application_OnEnd if the application started.
 */
#include "asp/asp_site.h"

#include <ctime>
#include <iostream>

#include "asp/ado/ado_classes.h"
#include "asp/cdo/cdo_classes.h"
#include "asp/page_error.h"
#include "asp/page_run.h"
#include "core/class_factory.h"

namespace vareru::asp {

namespace fs = std::filesystem;

AspSite::AspSite(const fs::path& folder, SiteOptions options)
    : folder_(folder), options_(std::move(options)), pages_(folder_) {
  if (!options_.sessions) options_.sessions = makeMemorySessionStore();
  std::vector<CreatableClass> all = adoClasses();
  for (CreatableClass& c : cdoClasses()) all.push_back(std::move(c));
  if (options_.classes)
    for (const CreatableClass& c : options_.classes->classes()) all.push_back(c);
  classes_ = std::make_unique<ClassFactory>(std::move(all));
}

AspSite::~AspSite() = default;

const ClassFactory& AspSite::classes() const { return *classes_; }

void AspSite::log(const std::string& line) const {
  if (options_.log) options_.log(line);
  else std::cerr << line << '\n';
}

std::shared_ptr<const PageProgram> AspSite::globalAsa() {
  fs::path file = folder_.root() / "global.asa";
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return nullptr;
  try {
    // A global.asa that fails to compile is logged and treated as absent, so pages still run
    // without its events.
    return pages_.get(file, true);
  } catch (const PageError& e) {
    log(e.file() + ", line " + std::to_string(e.line()) + ": Active Server Pages error '" + e.code() + "' " + e.title() +
        ": " + e.description());
    return nullptr;
  }
}

void AspSite::startApplication() {
  // Holding the mutex through OnStart makes other threads that call in wait until it finishes, and
  // then return.
  std::lock_guard lock(startMutex_);
  if (started_) return;
  started_ = true;
  HttpRequest none;
  PageRun run(*this, none);
  run.runApplicationEvent("Application_OnStart");
}

HttpResponse AspSite::run(const HttpRequest& request, const fs::path& page) {
  PageRun run(*this, request);
  return run.run(page);
}

void AspSite::endExpiredSessions() { endSessionsBefore(std::time(nullptr)); }

void AspSite::endSessionsBefore(int64_t time) {
  // Each expired session gets its own PageRun for Session_OnEnd.
  for (SessionRecord& r : options_.sessions->takeExpired(time)) {
    HttpRequest none;
    PageRun run(*this, none);
    run.endSession(std::move(r));
  }
}

void AspSite::shutdown() {
  if (ended_) return;
  ended_ = true;
  // Sessions kept in this process end with it; those in a shared database live on for the
  // other servers.
  endSessionsBefore(options_.sessions->shared() ? std::time(nullptr) : INT64_MAX);
  // Application_OnEnd runs only if Application_OnStart did.
  if (started_) {
    HttpRequest none;
    PageRun run(*this, none);
    run.runApplicationEvent("Application_OnEnd");
  }
}

}  // namespace vareru::asp
