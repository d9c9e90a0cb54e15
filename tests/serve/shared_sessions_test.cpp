// Two `vareru serve` processes keep their sessions in one PostgreSQL database, as servers
// behind a load balancer do: a visitor's session follows it from one to the other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "data/data_fixtures.h"
#include "site_server.h"

using namespace vareru;
using namespace vareru::test;

namespace {

// A `vareru serve` child process on a free port.
class ServeProcess {
 public:
  // Forks a child whose stdout goes into a pipe, then reads that pipe until the first newline
  // arrives or 20 seconds pass, and takes the port from that text. If pipe fails, pid_ stays -1
  // and port_ stays 0; if nothing usable is read, port_ stays 0 too, which the test's ASSERT_NE
  // checks catch.
  ServeProcess(const std::filesystem::path& site, const std::string& store) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    // In the child, the tool's stdout becomes the pipe's write end, so the first line it prints
    // reaches the parent; both original pipe ends are then closed because the duplicate on
    // descriptor 1 is enough.
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      execl(VARERU_TOOL, VARERU_TOOL, "serve", site.c_str(), "--port", "0", "--threads", "2", "--session-store",
            store.c_str(), static_cast<char*>(nullptr));
      // Reached only if execl fails; _exit leaves the child without running the test process's
      // exit handlers or flushing its copied stdio buffers.
      _exit(127);
    }
    // The parent must close its own write end, or read would never return 0 after the child closes
    // stdout, and the loop would run on to the deadline.
    close(out[1]);
    std::string text;
    char buf[256];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      // Polling in steps of at most 500 ms keeps the deadline checked even while the child prints
      // nothing.
      if (poll(&p, 1, 500) <= 0) continue;
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    // With text such as "x:43817\n", atoi reads 43817 and stops at the newline; the last colon is
    // used, so earlier colons in the line do not matter.
    size_t colon = text.rfind(':');
    if (colon != std::string::npos) port_ = static_cast<uint16_t>(std::atoi(text.c_str() + colon + 1));
  }
  // SIGTERM followed by a blocking waitpid, so the child is reaped before the next test starts;
  // skipped when fork failed.
  ~ServeProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  uint16_t port() const { return port_; }
  HttpReply get(const std::string& path, const std::string& headers = "") {
    return rawRequest(port_, "GET " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" + headers + "\r\n");
  }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

// Without a known PG_PORT the test is skipped, unless VARERU_REQUIRE_SERVERS is exactly "1", in
// which case it fails.
TEST(SharedSessions, TwoServersOnePostgresqlStore) {
  auto port = serverFact("PG_PORT");
  if (!port) {
    const char* required = std::getenv("VARERU_REQUIRE_SERVERS");
    if (required && std::string(required) == "1") FAIL() << "the PostgreSQL test server is not running";
    GTEST_SKIP() << "the PostgreSQL test server is not running (scripts/start-test-servers)";
  }
  useTestOdbcConfig();
  std::string store = "Driver={PostgreSQL Unicode};Servername=" + serverFact("PG_HOST").value_or("127.0.0.1") +
                      ";Port=" + *port + ";Database=" + serverFact("PG_SCRATCH_DATABASE").value_or("scratch") +
                      ";UID=" + serverFact("PG_USER").value_or("vareru") + ";PWD=" + serverFact("PG_PASSWORD").value_or("");
  std::filesystem::path site = freshDir("shared-sessions");
  // The session also holds an array of a non-ASCII string and a date, so both types have to
  // survive being stored by one process and loaded by the other.
  writeFile(site / "count.asp",
            "<% Session(\"n\") = Session(\"n\") + 1: Session(\"who\") = Array(\"é\", #2020-01-02#) %>"
            "<%= Session(\"n\") %>|<%= Session.SessionID %>|<%= Session(\"who\")(0) %>");
  writeFile(site / "end.asp", "<% Session.Abandon %>");
  ServeProcess a(site, store), b(site, store);
  ASSERT_NE(a.port(), 0);
  ASSERT_NE(b.port(), 0);
  HttpReply first = a.get("/count.asp");
  ASSERT_EQ(first.status, 200) << first.body;
  std::string cookie = "Cookie: " + cookiePair(first.header("Set-Cookie")) + "\r\n";
  // id runs from the first '|' to the end, so it is "|<SessionID>|é" and each later reply must be
  // its counter followed by that same text.
  std::string id = first.body.substr(first.body.find('|'));
  EXPECT_EQ(first.body, "1" + id);
  // Process b sees the n = 1 that a stored and answers 2 under the same SessionID.
  EXPECT_EQ(b.get("/count.asp", cookie).body, "2" + id);
  EXPECT_EQ(a.get("/count.asp", cookie).body, "3" + id);
  b.get("/end.asp", cookie);
  // After b abandons the session, a finds nothing under the cookie and starts again at 1.
  EXPECT_EQ(a.get("/count.asp", cookie).body.substr(0, 2), "1|");
}

}  // namespace
