// `vareru serve DIR`: runs a folder of ASP pages as a web site until SIGINT or SIGTERM.
#include <signal.h>

#include <filesystem>
#include <iostream>

#include "asp/asp_site.h"
#include "commands.h"
#include "library/library.h"
#include "serve/http_server.h"

namespace vareru::app {

namespace {

// Defaults match the option help: threads 0 means one per processor, and maxBody is 32 << 20 =
// 33,554,432 bytes.
struct ServeOptions {
  std::string folder;
  std::string bind = "127.0.0.1";
  int port = 8080;
  int threads = 0;
  bool production = false;
  int scriptTimeout = 90;
  int sessionTimeout = 20;
  std::string sessionStore;
  size_t maxBody = size_t{32} << 20;
};

// Returns 2 when the folder is not a directory, the session store cannot be opened or the server
// fails to start. Returns 0 once SIGINT or SIGTERM has stopped it.
int serve(const ServeOptions& o) {
  std::error_code ec;
  // The error_code form reports an unreadable path as "not a folder" instead of throwing.
  if (!std::filesystem::is_directory(o.folder, ec)) {
    std::cerr << "vareru serve: " << o.folder << " is not a folder\n";
    return 2;
  }
  // The signals are taken by this thread alone (sigwait below): every thread started from here
  // on inherits the blocked mask, so no worker is interrupted by them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // This must run before the server starts its threads, or they would not inherit the blocked
  // mask.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // With SIGPIPE ignored, writing to a connection the client closed fails as an error instead of
  // ending the process.
  signal(SIGPIPE, SIG_IGN);

  asp::SiteOptions site;
  site.production = o.production;
  site.scriptTimeoutSeconds = o.scriptTimeout;
  site.sessionTimeoutMinutes = o.sessionTimeout;
  site.classes = &libraryClasses();
  try {
    // With no --session-store, site.sessions keeps the default that SiteOptions gives it.
    if (!o.sessionStore.empty()) site.sessions = asp::makeDatabaseSessionStore(o.sessionStore);
  } catch (const std::exception& e) {
    std::cerr << "vareru serve: cannot open the session store: " << e.what() << '\n';
    return 2;
  }
  asp::AspSite aspSite(o.folder, std::move(site));
  serve::ServerOptions server;
  server.bind = o.bind;
  // The option's 0 to 65535 range check makes this narrowing cast lossless.
  server.port = static_cast<uint16_t>(o.port);
  server.threads = o.threads;
  server.maxBodyBytes = o.maxBody;
  serve::HttpServer http(aspSite, server);
  try {
    http.start();
  } catch (const std::exception& e) {
    std::cerr << "vareru serve: " << e.what() << '\n';
    return 2;
  }
  std::cout << "Serving " << aspSite.folder().root().string() << " on " << http.url() << std::endl;
  int sig = 0;
  // Blocks until SIGINT or SIGTERM arrives; since both are blocked, they are delivered here rather
  // than to a handler.
  sigwait(&stopSignals, &sig);
  std::cerr << "vareru serve: stopping (finishing the requests in flight)" << std::endl;
  // The server stops first, finishing requests in flight, so no page is still running when the
  // site shuts down.
  http.stop();
  aspSite.shutdown();
  return 0;
}

}  // namespace

// CLI::Range checks reject out-of-range values before the callback runs serve.
void addServeCommand(CLI::App& app, ExitCode& exit) {
  auto o = std::make_shared<ServeOptions>();
  CLI::App* cmd = app.add_subcommand("serve", "Serve a folder of ASP pages over HTTP");
  cmd->add_option("folder", o->folder, "The site folder")->required();
  cmd->add_option("--port", o->port, "Port to listen on (0 picks a free one)")->check(CLI::Range(0, 65535));
  cmd->add_option("--bind", o->bind, "Address to listen on (numeric IPv4 or IPv6)");
  cmd->add_option("--threads", o->threads, "Page worker threads (default: one per processor)")->check(CLI::Range(0, 256));
  cmd->add_flag("--production", o->production, "Plain error pages (the detail goes to the log only)");
  cmd->add_option("--script-timeout", o->scriptTimeout, "Default Server.ScriptTimeout in seconds")->check(CLI::Range(1, 86400));
  cmd->add_option("--session-timeout", o->sessionTimeout, "Default Session.Timeout in minutes")->check(CLI::Range(1, 1440));
  cmd->add_option("--session-store", o->sessionStore,
                  "Keep sessions in this database (a connection string) so several servers share them");
  cmd->add_option("--max-body", o->maxBody, "Largest request body accepted, in bytes");
  cmd->callback([o, &exit] { exit.value = serve(*o); });
}

}  // namespace vareru::app
