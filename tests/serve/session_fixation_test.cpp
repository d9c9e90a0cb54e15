// Session tokens are only ever made by the server: a token a client presents that the store
// does not know (made up, planted by someone else, or of an abandoned session) starts a new
// session under a new token, so a token an attacker knows never becomes a victim's session.
#include <gtest/gtest.h>

#include <thread>

#include "site_server.h"

using namespace vareru;
using namespace vareru::test;

namespace {

TEST(SessionFixation, UnknownAndAbandonedTokensAreNeverAdopted) {
  SiteServer s("fixation");
  s.write("count.asp", "<% Session(\"n\") = Session(\"n\") + 1 %><%= Session(\"n\") %>|<%= Session.SessionID %>");
  s.write("abandon.asp", "<% Session.Abandon %>bye");
  s.start();
  const std::string planted = "ASPSESSIONID=0123456789abcdef0123456789abcdef";
  HttpReply r = s.get("/count.asp", "Cookie: " + planted + "\r\n");
  std::string issued = cookiePair(r.header("Set-Cookie"));
  ASSERT_TRUE(issued.starts_with("ASPSESSIONID=")) << r.raw;
  EXPECT_NE(issued, planted);
  // The planted token is still unknown; the issued one carries the session.
  EXPECT_EQ(s.get("/count.asp", "Cookie: " + planted + "\r\n").body.substr(0, 2), "1|");
  HttpReply second = s.get("/count.asp", "Cookie: " + issued + "\r\n");
  EXPECT_EQ(second.body.substr(0, 2), "2|");
  std::string id = second.body.substr(2);

  s.get("/abandon.asp", "Cookie: " + issued + "\r\n");
  HttpReply after = s.get("/count.asp", "Cookie: " + issued + "\r\n");
  EXPECT_EQ(after.body.substr(0, 2), "1|");
  EXPECT_NE(after.body.substr(2), id);
  std::string renewed = cookiePair(after.header("Set-Cookie"));
  EXPECT_TRUE(renewed.starts_with("ASPSESSIONID=")) << after.raw;
  EXPECT_NE(renewed, issued);
}

// A request of the session that is still running when another one abandons it (a page that
// loads while the user logs out) must not store the session again when it ends.
TEST(SessionFixation, RequestRunningDuringAbandonDoesNotBringTheSessionBack) {
  for (bool database : {false, true}) {
    asp::SiteOptions o;
    if (database)
      o.sessions = asp::makeDatabaseSessionStore("Provider=SQLite;Data Source=" +
                                                 (freshDir("abandon-race-db") / "sessions.db").string());
    SiteServer s("abandon-race", o);
    s.write("count.asp", "<% Session(\"n\") = Session(\"n\") + 1 %><%= Session(\"n\") %>");
    // Waits until the other request has abandoned the session, then a little longer so that
    // the abandoned session is gone from the store before this one ends.
    s.write("slow.asp",
            "<% Session(\"slow\") = 1: Dim t: t = Timer\r\n"
            "Do While Application(\"abandoned\") <> True And Timer - t < 10: Loop\r\n"
            "t = Timer: Do While Timer - t < 0.3: Loop %>done");
    s.write("logout.asp", "<% Session.Abandon: Application(\"abandoned\") = True %>bye");
    s.start();
    std::string cookie = "Cookie: " + cookiePair(s.get("/count.asp").header("Set-Cookie")) + "\r\n";
    ASSERT_EQ(s.get("/count.asp", cookie).body, "2");
    std::string slow;
    std::thread t([&] { slow = s.get("/slow.asp", cookie).body; });
    EXPECT_EQ(s.get("/logout.asp", cookie).body, "bye");
    t.join();
    EXPECT_EQ(slow, "done");
    EXPECT_EQ(s.get("/count.asp", cookie).body, "1") << (database ? "database store" : "memory store");
    EXPECT_TRUE(s.errors().empty()) << s.errors().front();
  }
}

// HttpOnly and SameSite=Lax always; Secure when the client came over HTTPS, which behind a
// proxy that ends TLS is what X-Forwarded-Proto says.
TEST(SessionFixation, CookieFlags) {
  SiteServer s("cookie-flags");
  s.write("count.asp", "<% Session(\"n\") = 1 %>");
  s.start();
  struct Case {
    std::string headers;
    bool secure;
  } cases[] = {
      {"", false},
      {"X-Forwarded-Proto: https\r\n", true},
      {"X-Forwarded-Proto: HTTPS, http\r\n", true},
      {"X-Forwarded-Proto: http\r\n", false},
  };
  for (const Case& c : cases) {
    std::string cookie = s.get("/count.asp", c.headers).header("Set-Cookie");
    EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("; SameSite=Lax"), std::string::npos) << cookie;
    EXPECT_EQ(cookie.find("; Secure") != std::string::npos, c.secure) << c.headers << cookie;
  }
}

}  // namespace
