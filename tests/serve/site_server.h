/*
 * Runs a site for one test on a port the system picks and sends it requests over loopback.
 * SiteServer gives each test a fresh folder; pages are written into it, start() builds the AspSite
 * and the HttpServer over it, and get and post go through rawRequest. Site log lines and access
 * log lines are gathered under one mutex, since server threads add them while the test reads
 * copies. rawRequest sends the bytes unchanged and fills status, headers and body only when the
 * reply has a complete head.
 */
#pragma once
// A site served on a free loopback port for one test, and a small HTTP client that writes
// requests byte for byte (hostile ones included) and reads the whole reply.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "asp/asp_site.h"
#include "serve/http_server.h"
#include "test_env.h"

namespace vareru::test {

// A status of 0 with empty headers and body means no parsable reply: the connection failed, the
// time ran out, or no blank line ended the head.
struct HttpReply {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string raw;
  // Names are compared without case; header returns the first match or "" when none is there,
  // while all returns every match in order, such as several Set-Cookie lines.
  std::string header(std::string_view name) const {
    for (const auto& [k, v] : headers)
      if (strcasecmp(k.c_str(), std::string(name).c_str()) == 0) return v;
    return "";
  }
  std::vector<std::string> all(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : headers)
      if (strcasecmp(k.c_str(), std::string(name).c_str()) == 0) out.push_back(v);
    return out;
  }
};

inline int connectTo(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends the bytes and reads until the server closes (or the time runs out).
inline HttpReply rawRequest(uint16_t port, const std::string& bytes, int timeoutMs = 20000) {
  HttpReply r;
  int fd = connectTo(port);
  if (fd < 0) return r;
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a connection the server already closed into an error instead
    // of a SIGPIPE; a failed send stops sending, but whatever reply came is still read.
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buf[65536];
  for (;;) {
    // The time left is computed again on each pass, so timeoutMs bounds the whole read and not
    // each recv.
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) break;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    r.raw.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  size_t end = r.raw.find("\r\n\r\n");
  // With fewer than 12 bytes or no blank line only raw is filled, so callers can still print it.
  if (r.raw.size() < 12 || end == std::string::npos) return r;
  // In "HTTP/1.1 200 OK" the code starts at offset 9, so atoi gives 200.
  r.status = std::atoi(r.raw.c_str() + 9);
  // Header lines start after the status line; each is split at its first colon, leading spaces of
  // the value are dropped, and a line without a colon is skipped.
  size_t i = r.raw.find("\r\n") + 2;
  while (i < end) {
    size_t e = r.raw.find("\r\n", i);
    std::string line = r.raw.substr(i, e - i);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      size_t v = colon + 1;
      while (v < line.size() && line[v] == ' ') ++v;
      r.headers.emplace_back(line.substr(0, colon), line.substr(v));
    }
    i = e + 2;
  }
  // The body is the raw rest after the blank line, with no chunked decoding and no use of
  // Content-Length; the Connection: close sent by get and post makes it end where the server
  // closes.
  r.body = r.raw.substr(end + 4);
  return r;
}

class SiteServer {
 public:
  // Any log callbacks the caller put in the options are replaced; both new ones capture this and
  // lock mutex_, because they are called from server threads. Port 0 lets the system choose a free
  // port, and a thread count of 0 becomes 2.
  explicit SiteServer(const std::string& name, asp::SiteOptions site = {}, serve::ServerOptions server = {})
      : root_(freshDir(name)) {
    site.log = [this](const std::string& line) {
      std::lock_guard g(mutex_);
      errors_.push_back(line);
    };
    siteOptions_ = std::move(site);
    server.port = 0;
    if (server.threads == 0) server.threads = 2;
    server.accessLog = [this](const std::string& line) {
      std::lock_guard g(mutex_);
      access_.push_back(line);
    };
    serverOptions_ = std::move(server);
  }
  ~SiteServer() { stop(); }

  const std::filesystem::path& root() const { return root_; }
  void write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    writeFile(root_ / relative, text);
  }
  // Starts serving (after the pages the test needs at start are written).
  void start() {
    // Must run before port(), get or post, since port() dereferences http_; the options are copied
    // into the site and server only here, so pages written earlier are in place when serving
    // begins.
    site_ = std::make_unique<asp::AspSite>(root_, siteOptions_);
    http_ = std::make_unique<serve::HttpServer>(*site_, serverOptions_);
    http_->start();
  }
  void stop() {
    // The HTTP server stops first, so no request is left running when the site shuts down; both
    // pointers are then reset, so a second call does nothing.
    if (http_) http_->stop(5);
    if (site_) site_->shutdown();
    http_.reset();
    site_.reset();
  }
  uint16_t port() const { return http_->port(); }
  asp::AspSite& site() { return *site_; }

  HttpReply get(const std::string& path, const std::string& headers = "") {
    return rawRequest(port(), "GET " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" + headers + "\r\n");
  }
  HttpReply post(const std::string& path, const std::string& body,
                 const std::string& type = "application/x-www-form-urlencoded", const std::string& headers = "") {
    // Content-Length is the byte size of body, and any extra headers follow it before the blank
    // line.
    return rawRequest(port(), "POST " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\nContent-Type: " + type +
                                  "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body);
  }
  // Copies are made under the lock, so the caller gets a snapshot that server threads no longer
  // change.
  std::vector<std::string> errors() {
    std::lock_guard g(mutex_);
    return errors_;
  }
  std::vector<std::string> accessLog() {
    std::lock_guard g(mutex_);
    return access_;
  }

 private:
  std::filesystem::path root_;
  asp::SiteOptions siteOptions_;
  serve::ServerOptions serverOptions_;
  std::unique_ptr<asp::AspSite> site_;
  std::unique_ptr<serve::HttpServer> http_;
  // Guards errors_ and access_, which the log callbacks fill from server threads.
  std::mutex mutex_;
  std::vector<std::string> errors_, access_;
};

// The cookie pair ("name=value") of a Set-Cookie header, for sending it back.
inline std::string cookiePair(const std::string& setCookie) { return setCookie.substr(0, setCookie.find(';')); }

}  // namespace vareru::test
