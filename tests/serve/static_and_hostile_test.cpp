// Static files (types, conditional GET, ranges, default documents) and hostile requests: none
// may crash the server, leak a source or a file outside the site, or keep it from serving.
#include <gtest/gtest.h>

#include <thread>

#include "site_server.h"

using namespace vareru;
using namespace vareru::test;

namespace {

// A 10-byte text file backs the range cases, so each expected body can be read off its offsets.
TEST(StaticFiles, TypesConditionalGetAndRanges) {
  SiteServer s("static");
  s.write("style.css", "body{}");
  s.write("data.txt", "0123456789");
  s.write("dir/index.html", "<p>index</p>");
  s.write("empty/readme.md", "x");
  s.write("app/default.asp", "<%= \"page\" %>");
  s.start();
  HttpReply r = s.get("/style.css");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("Content-Type"), "text/css; charset=utf-8");
  std::string etag = r.header("ETag");
  ASSERT_FALSE(etag.empty());
  // Sending back the ETag just received, or the Last-Modified value as If-Modified-Since, must
  // each give 304.
  EXPECT_EQ(s.get("/style.css", "If-None-Match: " + etag + "\r\n").status, 304);
  EXPECT_EQ(s.get("/style.css", "If-Modified-Since: " + r.header("Last-Modified") + "\r\n").status, 304);
  struct RangeCase {
    const char* range;
    int status;
    const char* body;
  } ranges[] = {
      {"bytes=2-4", 206, "234"}, {"bytes=7-", 206, "789"}, {"bytes=-2", 206, "89"}, {"bytes=5-100", 206, "56789"},
      {"bytes=20-30", 416, ""},  {"bytes=1-2,4-5", 200, "0123456789"},           {"chunks=1-2", 200, "0123456789"},
  };
  for (const auto& c : ranges) {
    HttpReply rr = s.get("/data.txt", std::string("Range: ") + c.range + "\r\n");
    EXPECT_EQ(rr.status, c.status) << c.range;
    EXPECT_EQ(rr.body, c.body) << c.range;
  }
  // The end is inclusive and the total size follows the slash: bytes 2 to 4 of 10.
  EXPECT_EQ(s.get("/data.txt", "Range: bytes=2-4\r\n").header("Content-Range"), "bytes 2-4/10");
  // An If-Range value that is not the file's current validator makes the Range be ignored, so the
  // whole file comes with 200.
  EXPECT_EQ(s.get("/data.txt", "Range: bytes=2-4\r\nIf-Range: \"stale\"\r\n").status, 200);
  // A folder asked for without its trailing slash is redirected to the slash form; then index.html
  // is served, and default.asp is run rather than shown.
  r = s.get("/dir");
  EXPECT_EQ(r.status, 301);
  EXPECT_EQ(r.header("Location"), "/dir/");
  EXPECT_EQ(s.get("/dir/").body, "<p>index</p>");
  EXPECT_EQ(s.get("/app/").body, "page");
  // A folder with no default document gives 404 and lists nothing.
  EXPECT_EQ(s.get("/empty/").status, 404);  // no listing
  EXPECT_EQ(s.post("/data.txt", "x").status, 405);
}

// Every blocked name holds the text "secret", so a leak shows up in the body whatever the status.
TEST(StaticFiles, SourcesAndDataNeverLeak) {
  SiteServer s("leaks");
  for (const char* f : {"global.asa", "lib.inc", "script.vbs", "page.asp.bak", "page.asp~", "x.tmp", "data.db", "nwind.mdb",
                        "project.xml.diz", ".env", ".git/config", "sub/.hidden.html", "web.config", "x.sqlite"})
    s.write(f, "secret");
  s.write("page.asp", "<% secret = 1 %>shown");
  s.start();
  for (const char* f : {"/global.asa", "/lib.inc", "/script.vbs", "/page.asp.bak", "/page.asp~", "/x.tmp", "/data.db",
                        "/nwind.mdb", "/project.xml.diz", "/.env", "/.git/config", "/sub/.hidden.html", "/web.config",
                        "/x.sqlite", "/GLOBAL.ASA", "/page.asp%20", "/page.asp.", "/page.asp::$DATA"}) {
    HttpReply r = s.get(f);
    EXPECT_EQ(r.status, 404) << f;
    EXPECT_EQ(r.body.find("secret"), std::string::npos) << f;
  }
  // The page itself still runs, and its code, which contains the word secret, does not appear in
  // the output.
  EXPECT_EQ(s.get("/page.asp").body, "shown");
}

TEST(HostileRequests, TraversalInEveryEncoding) {
  std::filesystem::path outside = freshDir("outside");
  test::writeFile(outside / "outside.txt", "outside");
  SiteServer inner("traversal");
  inner.write("ok.txt", "fine");
  // These links point from inside the root to /etc and to a file outside it, so a 404 or 400 for
  // them shows that links leading out of the root are not followed.
  std::filesystem::create_symlink("/etc", inner.root() / "etc-link");
  std::filesystem::create_symlink(outside / "outside.txt", inner.root() / "out.txt");
  inner.start();
  for (const char* p : {"/../outside/outside.txt", "/%2e%2e/outside/outside.txt", "/%2E%2E%2Foutside%2Foutside.txt", "/..%2f..%2fetc%2fpasswd",
                        "/..\\..\\etc\\passwd", "/%2e%2e%5c%2e%2e%5cetc%5cpasswd", "/%252e%252e/etc/passwd",
                        "/%c0%ae%c0%ae/etc/passwd", "/ok.txt%00.asp", "/etc-link/passwd", "/out.txt",
                        "/./././../../../../etc/passwd", "//etc/passwd"}) {
    HttpReply r = inner.get(p);
    // Either status is accepted, but no body may show passwd text ("root:") or the outside file's
    // contents.
    EXPECT_TRUE(r.status == 404 || r.status == 400) << p << " " << r.status;
    EXPECT_EQ(r.body.find("root:"), std::string::npos) << p;
    EXPECT_EQ(r.body.find("outside"), std::string::npos) << p;
  }
  EXPECT_EQ(inner.get("/ok.txt").body, "fine");
}

TEST(HostileRequests, OversizedSlowAndLooping) {
  asp::SiteOptions o;
  // Limits are kept small so that each case below goes over one: a 1 s script time-out, a
  // 1000-byte body, 8192 header bytes and a 2 s idle time-out.
  o.scriptTimeoutSeconds = 1;
  serve::ServerOptions so;
  so.maxBodyBytes = 1000;
  so.maxHeaderBytes = 8192;
  so.idleTimeoutSeconds = 2;
  SiteServer s("hostile", o, so);
  s.write("ok.asp", "<%= \"ok\" & Request.QueryString(\"q\") %>");
  s.write("loop.asp", "<% Do: Loop %>");
  s.write("form.asp", "<%= Request.Form.Count %>");
  s.start();
  HttpReply r = s.get("/ok.asp", "X-Big: " + std::string(20000, 'a') + "\r\n");
  // The 20000-byte header is over the 8192 limit; 0 is accepted as well, for a server that closes
  // without replying.
  EXPECT_TRUE(r.status == 431 || r.status == 413 || r.status == 400 || r.status == 0) << r.status;
  EXPECT_EQ(s.post("/ok.asp", std::string(5000, 'x')).status, 413);
  // One chunk of 0x1000, that is 4096 bytes, goes over the 1000-byte body limit even though no
  // Content-Length announces it.
  r = rawRequest(s.port(), "POST /ok.asp HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
                               std::string("1000\r\n") + std::string(4096, 'y') + "\r\n0\r\n\r\n");
  EXPECT_NE(r.status, 200);
  // A slow client holds a connection, not a worker: other requests go on meanwhile.
  int slow = connectTo(s.port());
  ASSERT_GE(slow, 0);
  // Only part of a request head is sent, and the connection stays open until the end of the test.
  send(slow, "GET /ok.asp HTTP/1.1\r\nHo", 25, MSG_NOSIGNAL);
  EXPECT_EQ(s.get("/ok.asp").body, "ok");
  // An endless page ends with its time-out; the server keeps serving.
  r = s.get("/loop.asp");
  // The endless loop is ended by the 1 s script time-out with a 500 whose body names ASP 0113, and
  // the next request is served normally.
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find("ASP 0113"), std::string::npos);
  EXPECT_EQ(s.get("/ok.asp").body, "ok");
  // Invalid UTF-8 in the query string becomes U+FFFD; malformed bodies give empty forms.
  EXPECT_EQ(s.get("/ok.asp?q=%ff%c3(%e2%82").body, "ok\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD");
  // The name's quote is never closed and no closing boundary follows, so no field is counted.
  EXPECT_EQ(s.post("/form.asp", "--x\r\nContent-Disposition: form-data; name=\"a\r\n\r\n\x01\x02", "multipart/form-data; boundary=x").body, "0");
  EXPECT_EQ(s.post("/form.asp", "%%%&&==&=%zz&a=%", "application/x-www-form-urlencoded").status, 200);
  for (const char* bad : {"GARBAGE\r\n\r\n", "GET\r\n\r\n", "GET / HTTP/9.9\r\n\r\n", "GET relative HTTP/1.1\r\nHost: x\r\n\r\n",
                          "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03"}) {
    // Each malformed request waits at most 3 s for a reply and must never get 200.
    HttpReply b = rawRequest(s.port(), bad, 3000);
    EXPECT_NE(b.status, 200) << bad;
  }
  close(slow);
  // Only now is the slow connection closed, so all the checks above ran while it was held open.
  EXPECT_EQ(s.get("/ok.asp").body, "ok");
}

TEST(Server, ConcurrentRequestsAndAccessLog) {
  SiteServer s("concurrent");
  // Application.Lock around the increment keeps concurrent requests from losing updates, so the
  // counter must end at exactly 100.
  s.write("n.asp", "<% Application.Lock: Application(\"n\") = Application(\"n\") + 1: Application.Unlock %><%= \"x\" %>");
  s.start();
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  // 4 threads of 25 requests each make 100 requests.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i)
        if (s.get("/n.asp").body == "x") ++good;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 100);
  // The page is written after start() and still served, so pages are found when they are
  // requested.
  s.write("count.asp", "<%= Application(\"n\") %>");
  EXPECT_EQ(s.get("/count.asp").body, "100");
  auto log = s.accessLog();
  ASSERT_FALSE(log.empty());
  // The first entry must hold the quoted request line followed by 200 and 1; the body of n.asp is
  // the single byte "x".
  EXPECT_NE(log[0].find("\"GET /n.asp HTTP/1.1\" 200 1"), std::string::npos) << log[0];
}

}  // namespace
