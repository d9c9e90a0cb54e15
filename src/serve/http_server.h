#pragma once
// The HTTP front of `vareru serve`: libmicrohttpd reads and writes the connections (keep-alive,
// header size limit, read and write time-outs) on one polling thread, and a pool of worker
// threads runs the pages, so a slow client never holds a worker and a slow page never holds
// the other connections. Static files are sent from the polling thread straight from the file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "asp/asp_site.h"

namespace vareru::serve {

struct ServerOptions {
  std::string bind = "127.0.0.1";
  uint16_t port = 8080;  // 0 picks a free port
  int threads = 0;       // page workers; 0 means one per processor
  size_t maxBodyBytes = size_t{32} << 20;
  size_t maxHeaderBytes = size_t{64} << 10;
  unsigned idleTimeoutSeconds = 30;
  unsigned maxConnections = 1000;
  // One line per request in the common log format; stderr when empty.
  std::function<void(const std::string&)> accessLog;
};

class HttpServer {
 public:
  HttpServer(asp::AspSite& site, ServerOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Starts listening; raises std::runtime_error when the address cannot be bound.
  void start();
  uint16_t port() const;
  // The URL the server answers on ("http://127.0.0.1:8080/").
  std::string url() const;
  // Stops accepting connections, lets the requests in flight finish (up to `graceSeconds`),
  // then closes everything.
  void stop(unsigned graceSeconds = 30);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vareru::serve
