/*
 * Serves the site over HTTP with libmicrohttpd. onUri gives each request an Exchange, which
 * libmicrohttpd hands back through ctx to every later callback. handle is called repeatedly: its
 * first call fills the request, then it collects upload chunks, and finally it routes. Static
 * files and errors are queued straight away. A page suspends its connection and runs on the
 * WorkerPool, which stores the reply and resumes the connection; the resumed call sends the reply.
 * onCompleted logs the exchange and frees it, and a sweeper thread ends expired sessions about
 * every 30 seconds until stop.
 */
#include "serve/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/text.h"
#include "serve/route.h"
#include "serve/static_files.h"

namespace vareru::serve {

namespace {

// A fixed set of threads that run queued jobs in order.
class WorkerPool {
 public:
  // Threads start running loop at once and live until stop.
  explicit WorkerPool(int n) {
    for (int i = 0; i < n; ++i) threads_.emplace_back([this] { loop(); });
  }
  ~WorkerPool() { stop(); }
  void post(std::function<void()> job) {
    {
      std::lock_guard g(mutex_);
      jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
  }
  // Jobs already queued still run before the threads exit, because loop returns only once the
  // queue is empty. A second call finds no threads and only sets the flag again.
  void stop() {
    {
      std::lock_guard g(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (auto& t : threads_)
      if (t.joinable()) t.join();
    threads_.clear();
  }

 private:
  void loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock g(mutex_);
        ready_.wait(g, [&] { return stopping_ || !jobs_.empty(); });
        // Reached with an empty queue only when stopping, so every queued job is run before a
        // thread ends.
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // The job runs outside the lock, so the other threads can take further jobs meanwhile.
      job();
    }
  }
  std::vector<std::thread> threads_;
  std::deque<std::function<void()>> jobs_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool stopping_ = false;
};

// Gives an empty string for a null address or a family other than IPv4 or IPv6.
std::string addressText(const sockaddr* a) {
  char buf[INET6_ADDRSTRLEN] = "";
  if (!a) return "";
  if (a->sa_family == AF_INET) inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, buf, sizeof buf);
  else if (a->sa_family == AF_INET6) inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, buf, sizeof buf);
  return buf;
}

uint16_t portOf(const sockaddr* a) {
  if (!a) return 0;
  if (a->sa_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(a)->sin_port);
  if (a->sa_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(a)->sin6_port);
  return 0;
}

}  // namespace

struct HttpServer::Impl {
  asp::AspSite& site;
  ServerOptions options;
  MHD_Daemon* daemon = nullptr;
  std::unique_ptr<WorkerPool> pool;
  // Counts exchanges whose begin has run; onCompleted decrements it, and stop waits for it to
  // reach zero.
  std::atomic<int> active{0};
  // The port actually listened on, which differs from options.port when that is 0.
  uint16_t boundPort = 0;
  std::mutex logMutex;
  std::thread sweeper;
  std::mutex sweepMutex;
  std::condition_variable sweepWake;
  bool stopping = false;

  Impl(asp::AspSite& s, ServerOptions o) : site(s), options(std::move(o)) {}

  // One request from its first header to its last byte sent.
  struct Exchange {
    // started is set by begin, answered once a response is queued, reply is filled by the worker,
    // and status and bytes feed the access log.
    Impl* server;
    std::string rawUri;
    asp::HttpRequest request;
    std::string rawPath;
    bool started = false;
    bool answered = false;
    std::optional<asp::HttpResponse> reply;
    int status = 0;
    uint64_t bytes = 0;
  };

  void logLine(const Exchange& x) {
    char when[64];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(when, sizeof when, "%d/%b/%Y:%H:%M:%S %z", &tm);
    std::string uri;
    // Quotes and control characters in the URI become '?', so the quoted request field stays
    // intact and the entry stays on one line.
    for (char c : x.rawUri) uri += (c == '"' || static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    std::string line = x.request.remoteAddr + " - - [" + when + "] \"" + x.request.method + " " + uri + " " +
                       x.request.protocol + "\" " + std::to_string(x.status) + " " +
                       (x.bytes ? std::to_string(x.bytes) : std::string("-"));
    std::lock_guard g(logMutex);
    if (options.accessLog) options.accessLog(line);
    else std::cerr << line << std::endl;
  }

  // The pointer returned here becomes *ctx for handle and onCompleted, so each request owns
  // exactly one Exchange.
  static void* onUri(void*, const char* uri, MHD_Connection*) {
    auto* x = new Exchange;
    x->rawUri = uri ? uri : "";
    return x;
  }

  static void onCompleted(void* cls, MHD_Connection*, void** ctx, MHD_RequestTerminationCode) {
    auto* x = static_cast<Exchange*>(*ctx);
    *ctx = nullptr;
    if (!x) return;
    Impl& self = *static_cast<Impl*>(cls);
    // active is decremented only for exchanges whose begin incremented it, and only exchanges that
    // got a status are logged.
    if (x->started) {
      if (x->status) self.logLine(*x);
      --self.active;
    }
    delete x;
  }

  static MHD_Result onHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
    headers->emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
  }

  // The response handle is released right after queuing in both outcomes; setting answered makes
  // later calls of handle discard upload data.
  MHD_Result send(MHD_Connection* c, Exchange& x, int status, MHD_Response* r) {
    if (!r) return MHD_NO;
    x.status = status;
    x.answered = true;
    MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(status), r);
    MHD_destroy_response(r);
    return ok;
  }

  MHD_Result sendText(MHD_Connection* c, Exchange& x, int status, const std::string& title,
                      std::vector<std::pair<std::string, std::string>> headers = {}) {
    std::string body = "<!DOCTYPE html>\n<html><head><title>" + title + "</title></head><body><h1>" + title +
                       "</h1></body></html>\n";
    x.bytes = body.size();
    // The body is a local string, so libmicrohttpd is told to copy it.
    MHD_Response* r = MHD_create_response_from_buffer(body.size(), body.data(), MHD_RESPMEM_MUST_COPY);
    if (!r) return MHD_NO;
    MHD_add_response_header(r, "Content-Type", "text/html; charset=utf-8");
    for (const auto& [k, v] : headers) MHD_add_response_header(r, k.c_str(), v.c_str());
    return send(c, x, status, r);
  }

  MHD_Result sendReply(MHD_Connection* c, Exchange& x) {
    asp::HttpResponse& rep = *x.reply;
    // The body moves to a heap string that the free callback deletes once libmicrohttpd is done
    // with it, so it is not copied; it is deleted here only if the response cannot be made.
    auto* body = new std::string(std::move(rep.body));
    x.bytes = body->size();
    MHD_Response* r = MHD_create_response_from_buffer_with_free_callback_cls(
        body->size(), body->data(), [](void* p) { delete static_cast<std::string*>(p); }, body);
    if (!r) {
      delete body;
      return MHD_NO;
    }
    for (const auto& [k, v] : rep.headers) MHD_add_response_header(r, k.c_str(), v.c_str());
    return send(c, x, rep.status, r);
  }

  MHD_Result sendFile(MHD_Connection* c, Exchange& x, const Route& route) {
    if (x.request.method != "GET" && x.request.method != "HEAD")
      return sendText(c, x, 405, "Method Not Allowed", {{"Allow", "GET, HEAD"}});
    StaticReply s = staticReply(route.file, route.contentType, x.request.header("If-None-Match"),
                                x.request.header("If-Modified-Since"), x.request.header("Range"),
                                x.request.header("If-Range"));
    if (s.status == 404) return sendText(c, x, 404, "Not Found");
    MHD_Response* r = nullptr;
    if (s.sendFile) {
      int fd = ::open(route.file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return sendText(c, x, 404, "Not Found");
      // Once the response exists it owns the descriptor; only a failed creation closes it here.
      r = MHD_create_response_from_fd_at_offset64(s.length, fd, s.offset);
      if (!r) {
        ::close(fd);
        return MHD_NO;
      }
      x.bytes = s.length;
    } else {
      // Replies without a body (304, 416) use an empty buffer; bytes stays 0.
      r = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
    }
    if (!r) return MHD_NO;
    for (const auto& [k, v] : s.headers) MHD_add_response_header(r, k.c_str(), v.c_str());
    return send(c, x, s.status, r);
  }

  // Runs once per exchange. For example, "/a/b.asp?x=1" gives rawPath "/a/b.asp" and rawQuery
  // "x=1". The local address reported is the bind option, not the accepted socket's address.
  void begin(MHD_Connection* c, Exchange& x, const char* method, const char* version) {
    x.server = this;
    x.started = true;
    ++active;
    asp::HttpRequest& r = x.request;
    r.method = method ? method : "GET";
    r.protocol = version ? version : "HTTP/1.1";
    size_t q = x.rawUri.find('?');
    x.rawPath = x.rawUri.substr(0, q);
    if (q != std::string::npos) r.rawQuery = x.rawUri.substr(q + 1);
    MHD_get_connection_values(c, MHD_HEADER_KIND, &Impl::onHeader, &r.headers);
    if (const MHD_ConnectionInfo* ci = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
      r.remoteAddr = addressText(ci->client_addr);
      r.remotePort = portOf(ci->client_addr);
    }
    r.localAddr = options.bind;
    r.serverPort = boundPort;
  }

  // Called first with headers only, then once for each upload chunk, then with no data once the
  // body is complete, and once more after a suspended page is resumed.
  MHD_Result handle(MHD_Connection* c, const char* method, const char* version, const char* upload,
                    size_t* uploadSize, void** ctx) {
    auto* x = static_cast<Exchange*>(*ctx);
    if (!x) return MHD_NO;
    if (!x->started) {
      begin(c, *x, method, version);
      if (const std::string* len = x->request.header("Content-Length")) {
        char* end = nullptr;
        unsigned long long n = std::strtoull(len->c_str(), &end, 10);
        // An unreadable Content-Length such as "12a" or "", or one above maxBodyBytes, is answered
        // with 413 before any body is read.
        if (end == len->c_str() || *end || n > options.maxBodyBytes) return sendText(c, *x, 413, "Payload Too Large");
      }
      return MHD_YES;
    }
    if (*uploadSize) {
      // After an early reply, the remaining chunks are consumed and dropped so the exchange can
      // finish.
      if (x->answered) {
        *uploadSize = 0;
        return MHD_YES;
      }
      if (x->request.body.size() + *uploadSize > options.maxBodyBytes) {
        // A body without a length that grows past the limit: the connection is closed, as a
        // reply cannot be sent before the body has been read.
        return MHD_NO;
      }
      x->request.body.append(upload, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    if (x->answered) return MHD_YES;
    // This is the call that follows MHD_resume_connection: the worker's reply is sent.
    if (x->reply) return sendReply(c, *x);

    Route route = routeRequest(site.folder(), x->rawPath, x->request.rawQuery);
    x->request.path = route.path;
    switch (route.kind) {
      case Route::BadRequest: return sendText(c, *x, 400, "Bad Request");
      case Route::NotFound: return sendText(c, *x, 404, "Not Found");
      case Route::Redirect: return sendText(c, *x, 301, "Moved Permanently", {{"Location", route.location}});
      case Route::File: return sendFile(c, *x, route);
      case Route::Page: break;
    }
    // The page runs on a worker; the connection waits, suspended, without holding this thread.
    MHD_suspend_connection(c);
    pool->post([this, c, x, file = route.file] {
      // Only std::exception is caught; it is logged through the site, and the client gets a fixed
      // 500 page.
      try {
        x->reply = site.run(x->request, file);
      } catch (const std::exception& e) {
        site.log(x->request.path + ": " + e.what());
        asp::HttpResponse r;
        r.status = 500;
        r.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
        r.body = "<!DOCTYPE html>\n<html><head><title>Internal Server Error</title></head><body><h1>Internal Server "
                 "Error</h1></body></html>\n";
        x->reply = std::move(r);
      }
      MHD_resume_connection(c);
    });
    return MHD_YES;
  }

  static MHD_Result onRequest(void* cls, MHD_Connection* c, const char*, const char* method, const char* version,
                              const char* upload, size_t* uploadSize, void** ctx) {
    return static_cast<Impl*>(cls)->handle(c, method, version, upload, uploadSize, ctx);
  }

  void sweepLoop() {
    std::unique_lock g(sweepMutex);
    while (!stopping) {
      // Wakes after 30 seconds or when stop notifies. The lock is released around
      // endExpiredSessions, so stop can set the flag without waiting for a sweep, and a failed
      // sweep is logged without ending the loop.
      sweepWake.wait_for(g, std::chrono::seconds(30));
      if (stopping) break;
      g.unlock();
      try {
        site.endExpiredSessions();
      } catch (const std::exception& e) {
        site.log(std::string("ending expired sessions: ") + e.what());
      }
      g.lock();
    }
  }
};

HttpServer::HttpServer(asp::AspSite& site, ServerOptions options) : impl_(std::make_unique<Impl>(site, std::move(options))) {}

HttpServer::~HttpServer() { stop(0); }

void HttpServer::start() {
  Impl& s = *impl_;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICHOST accepts only an address literal, so a host name such as "localhost" fails here.
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  addrinfo* found = nullptr;
  std::string port = std::to_string(s.options.port);
  if (getaddrinfo(s.options.bind.c_str(), port.c_str(), &hints, &found) != 0 || !found)
    throw std::runtime_error("cannot bind to '" + s.options.bind + "': not a numeric IPv4 or IPv6 address");
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> guard(found, freeaddrinfo);
  // hardware_concurrency may return 0, hence the floor of one worker.
  int threads = s.options.threads > 0 ? s.options.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // The pool exists before the daemon, because handle may post to it as soon as requests arrive.
  s.pool = std::make_unique<WorkerPool>(threads);
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
  if (found->ai_family == AF_INET6) flags |= MHD_USE_IPv6;
  s.daemon = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &Impl::onRequest, &s,
      MHD_OPTION_SOCK_ADDR, found->ai_addr,
      MHD_OPTION_URI_LOG_CALLBACK, &Impl::onUri, &s,
      MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, &s,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, s.options.maxHeaderBytes,
      MHD_OPTION_CONNECTION_TIMEOUT, s.options.idleTimeoutSeconds,
      MHD_OPTION_CONNECTION_LIMIT, s.options.maxConnections,
      MHD_OPTION_LISTENING_ADDRESS_REUSE, 1u,
      MHD_OPTION_END);
  if (!s.daemon) {
    s.pool.reset();
    throw std::runtime_error("cannot listen on " + s.options.bind + ":" + port + ": " + std::strerror(errno));
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(s.daemon, MHD_DAEMON_INFO_BIND_PORT);
  // With port 0, the port the daemon chose is read back; the requested port is kept when the
  // information is unavailable.
  s.boundPort = info ? info->port : s.options.port;
  s.sweeper = std::thread([&s] { s.sweepLoop(); });
}

uint16_t HttpServer::port() const { return impl_->boundPort; }

std::string HttpServer::url() const {
  const std::string& b = impl_->options.bind;
  std::string host = b.find(':') != std::string::npos ? "[" + b + "]" : b;
  return "http://" + host + ":" + std::to_string(impl_->boundPort) + "/";
}

// Does nothing before start or after an earlier stop, since daemon is cleared. The destructor
// passes 0, so it skips the wait for requests in flight.
void HttpServer::stop(unsigned graceSeconds) {
  Impl& s = *impl_;
  if (!s.daemon) return;
  // Quiescing stops new connections and hands back the listening socket, which is closed here.
  MHD_socket listener = MHD_quiesce_daemon(s.daemon);
  if (listener != MHD_INVALID_SOCKET) ::close(listener);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(graceSeconds);
  // The in-flight count is polled every 20 ms until it reaches zero or the deadline passes.
  while (s.active.load() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // A page still running after the grace time is waited for (its script time-out ends it).
  s.pool->stop();
  // The pool is stopped first, so queued pages still run and resume their connections before the
  // daemon is shut down.
  MHD_stop_daemon(s.daemon);
  s.daemon = nullptr;
  {
    std::lock_guard g(s.sweepMutex);
    s.stopping = true;
  }
  s.sweepWake.notify_all();
  if (s.sweeper.joinable()) s.sweeper.join();
}

}  // namespace vareru::serve
