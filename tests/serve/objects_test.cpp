// The intrinsic objects' members, each through real HTTP requests on loopback.
#include <gtest/gtest.h>

#include "site_server.h"

using namespace vareru;
using namespace vareru::test;

namespace {

TEST(RequestObject, CollectionsAndLookupOrder) {
  SiteServer s("request");
  // Lists each query key once with its values joined by ", ", then prints: the count and second
  // value of a, the second key's name, Empty and a count of 0 for a missing key, the raw query
  // string, and Request("b").
  s.write("q.asp",
          "<% Dim k: For Each k In Request.QueryString: Response.Write k & \"=\" & Request.QueryString(k) & \";\": Next %>"
          "|<%= Request.QueryString(\"a\").Count %>|<%= Request.QueryString(\"a\")(2) %>|<%= Request.QueryString.Key(2) %>"
          "|<%= IsEmpty(Request.QueryString(\"none\")) %>|<%= Request.QueryString(\"none\").Count %>"
          "|<%= Request.QueryString %>|<%= Request(\"b\") %>");
  s.write("f.asp",
          "<%= Request.Form(\"name\") %>|<%= Len(Request.Form(\"name\")) %>|<%= Request.Form.Count %>|<%= Request(\"x\") %>"
          "|<%= Request.TotalBytes %>");
  s.write("c.asp",
          "<%= Request.Cookies(\"plain\") %>|<%= Request.Cookies(\"keyed\")(\"k2\") %>|<%= Request.Cookies(\"keyed\").HasKeys %>"
          "|<%= Request.Cookies(\"plain\").HasKeys %>|<%= Request.Cookies.Count %>|<%= Request(\"plain\") %>");
  s.write("v.asp",
          "<% Dim n: For Each n In Array(\"REQUEST_METHOD\", \"QUERY_STRING\", \"SCRIPT_NAME\", \"URL\", \"PATH_INFO\", "
          "\"HTTP_USER_AGENT\", \"HTTP_X_CUSTOM_THING\", \"REMOTE_ADDR\", \"SERVER_NAME\", \"HTTPS\", \"CONTENT_LENGTH\", "
          "\"CONTENT_TYPE\"): Response.Write n & \"=\" & Request.ServerVariables(n) & \";\": Next %>"
          "<%= Right(Request.ServerVariables(\"PATH_TRANSLATED\"), 6) %>|<%= InStr(Request.ServerVariables(\"ALL_HTTP\"), "
          "\"HTTP_USER_AGENT:probe\") > 0 %>|<%= Request.ServerVariables(\"SERVER_PORT\") > 0 %>");
  s.start();
  // a appears twice, so its values join as 1 and the decoded é, and the + in b decodes to a space.
  // The raw string keeps its encoding.
  EXPECT_EQ(s.get("/q.asp?a=1&b=x+y&a=%C3%A9").body, "a=1, é;b=x y;|2|é|b|True|0|a=1&b=x+y&a=%C3%A9|x y");
  // x is in both the query and the form, and Request("x") returns the query value. Jürgen <b> is
  // 10 characters, and TotalBytes is the 35-byte body.
  EXPECT_EQ(s.post("/f.asp?x=fromquery", "name=J%C3%BCrgen+%3Cb%3E&x=fromform").body, "Jürgen <b>|10|2|fromquery|35");
  // A multipart body is not parsed into Form: pages read it with BinaryRead.
  EXPECT_EQ(s.post("/f.asp", "--b\r\n\r\nname=x\r\n--b--", "multipart/form-data; boundary=b").body, "|0|0||20");
  // keyed holds the subkeys k1 and k2, so it HasKeys and its k2 decodes %26 to &. plain has no
  // subkeys, and Request("plain") returns the cookie's value.
  EXPECT_EQ(s.get("/c.asp", "Cookie: plain=one%20two; keyed=k1=a&k2=b%26c\r\n").body, "one two|b&c|True|False|2|one two");
  // A custom header shows up as HTTP_ plus its name in upper case, with dashes turned into
  // underscores. PATH_TRANSLATED, ALL_HTTP and SERVER_PORT are checked only in part: the tail of
  // the path, a substring and a positive port.
  EXPECT_EQ(s.post("/v.asp?z=1", "", "text/plain", "User-Agent: probe\r\nX-Custom-Thing: yes\r\n").body,
            "REQUEST_METHOD=POST;QUERY_STRING=z=1;SCRIPT_NAME=/v.asp;URL=/v.asp;PATH_INFO=/v.asp;HTTP_USER_AGENT=probe;"
            "HTTP_X_CUSTOM_THING=yes;REMOTE_ADDR=127.0.0.1;SERVER_NAME=localhost;HTTPS=off;CONTENT_LENGTH=0;"
            "CONTENT_TYPE=text/plain;/v.asp|True|True");
}

TEST(RequestObject, BinaryReadAndFormExcludeEachOther) {
  SiteServer s("binary");
  // BinaryRead(n) returns a byte array and sets n to the count read. Three bytes give ab and the
  // first byte of é, so MidB yields b and the third byte is 195. Asking for 100 more returns the
  // remaining 4 bytes and sets n to 4.
  s.write("b.asp",
          "<% Dim n, d: n = 3: d = Request.BinaryRead(n): Response.Write TypeName(d) & \"|\" & VarType(d) & \"|\" & n & "
          "\"|\" & LenB(d) & \"|\" & UBound(d) & \"|\" & MidB(d, 2, 1) & \"|\" & AscB(MidB(d, 3)) : n = 100: d = "
          "Request.BinaryRead(n): Response.Write \"|\" & n & \"|\" & d %>");
  // Reading Form after BinaryRead fails with ASP 0207, and the reverse order in fb.asp fails with
  // ASP 0206.
  s.write("bf.asp", "<% Dim n: n = 1: Request.BinaryRead n: Response.Write Request.Form(\"a\") %>");
  s.write("fb.asp", "<% Response.Write Request.Form(\"a\"): Dim n: n = 1: Request.BinaryRead n %>");
  s.start();
  EXPECT_EQ(s.post("/b.asp", std::string("ab\xC3\xA9xyz", 7), "application/octet-stream").body, "Byte()|8209|3|3|2|b|195|4|\xA9xyz");
  HttpReply r = s.post("/bf.asp", "a=1");
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find("ASP 0207"), std::string::npos) << r.body;
  r = s.post("/fb.asp", "a=1");
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find("ASP 0206"), std::string::npos) << r.body;
}

TEST(ResponseObject, OutputHeadersAndControlFlow) {
  SiteServer s("response");
  // Writing Null adds nothing, 1.5 writes as 1.5, and Response.End stops the page, so the text
  // after it is never sent.
  s.write("w.asp", "a<% Response.Write 1.5 & \"b\": Response.Write Null %>c<% Response.End %>never");
  // Clear drops the output buffered so far, so only the later text is sent.
  s.write("clear.asp", "gone<% Response.Clear %>kept");
  // Redirect sends 302 with the given Location and ends the page before never is written.
  s.write("redirect.asp", "x<% Response.Redirect \"/target.asp?a=1\" %>never");
  // Charset is appended to ContentType in the header, Status sets the code, and Expires = 0 still
  // produces an Expires header.
  s.write("headers.asp",
          "<% Response.ContentType = \"text/plain\": Response.Charset = \"utf-8\": Response.Status = \"201 Created\": "
          "Response.AddHeader \"X-Thing\", \"v\": Response.CacheControl = \"no-cache\": Response.Expires = 0 %>ok");
  // The space in a's value is sent as +. The keyed cookie joins its subkeys with & and lists
  // expires, domain, path and secure in that order, while a gets the default path of /.
  s.write("cookies.asp",
          "<% Response.Cookies(\"a\") = \"x y\": Response.Cookies(\"k\")(\"one\") = \"1\": Response.Cookies(\"k\")(\"two\") = "
          "\"2\": Response.Cookies(\"k\").Path = \"/app\": Response.Cookies(\"k\").Domain = \"example.com\": "
          "Response.Cookies(\"k\").Secure = True: Response.Cookies(\"k\").Expires = #2030-01-02 03:04:05# %>");
  // Adding a header after Flush fails the page with ASP 0156, even though Clear ran in between.
  s.write("flush.asp", "a<% Response.Flush: Response.Clear: Response.AddHeader \"X\", \"y\" %>");
  s.write("crlf.asp", "<% Response.AddHeader \"X-Evil\", \"a\" & vbCrLf & \"Set-Cookie: b=1\" %>");
  s.write("crlf2.asp", "<% Response.Redirect \"/x\" & vbLf & \"Location: http://evil/\" %>");
  s.write("bin.asp", "<% Response.ContentType = \"application/octet-stream\": Response.BinaryWrite ChrB(0) & ChrB(255) %>");
  s.write("latin.asp", "<% Response.CodePage = 1252: Response.Charset = \"windows-1252\": Response.Write \"é€\" %>");
  s.start();
  EXPECT_EQ(s.get("/w.asp").body, "a1.5bc");
  EXPECT_EQ(s.get("/clear.asp").body, "kept");
  HttpReply r = s.get("/redirect.asp");
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.header("Location"), "/target.asp?a=1");
  EXPECT_EQ(r.body.find("never"), std::string::npos);
  r = s.get("/headers.asp");
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(r.header("X-Thing"), "v");
  EXPECT_EQ(r.header("Cache-Control"), "no-cache");
  EXPECT_FALSE(r.header("Expires").empty());
  r = s.get("/cookies.asp");
  std::vector<std::string> cookies;
  // The session cookie is skipped, so only the page's own cookies are compared, in the order they
  // were set.
  for (const std::string& c : r.all("Set-Cookie"))
    if (!c.starts_with("ASPSESSIONID=")) cookies.push_back(c);
  ASSERT_GE(cookies.size(), 2u);
  EXPECT_EQ(cookies[0], "a=x+y; path=/");
  EXPECT_EQ(cookies[1], "k=one=1&two=2; expires=Wed, 02 Jan 2030 03:04:05 GMT; domain=example.com; path=/app; secure");
  r = s.get("/flush.asp");
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find("ASP 0156"), std::string::npos);
  // A header or Redirect value that contains CR or LF fails the page, and no part of the injected
  // text reaches the headers or the raw reply.
  for (const char* page : {"/crlf.asp", "/crlf2.asp"}) {
    r = s.get(page);
    EXPECT_EQ(r.status, 500) << page;
    EXPECT_EQ(r.header("X-Evil"), "") << page;
    EXPECT_EQ(r.header("Location").find("evil"), std::string::npos) << page;
    EXPECT_EQ(r.raw.find("\r\nSet-Cookie: b=1"), std::string::npos) << page;
  }
  // BinaryWrite sends the bytes 0 and 255 unchanged.
  EXPECT_EQ(s.get("/bin.asp").body, std::string("\0\xFF", 2));
  // With CodePage 1252, each character goes out as a single byte: é as 0xE9 and € as 0x80.
  EXPECT_EQ(s.get("/latin.asp").body, "\xE9\x80");
}

TEST(ServerObject, MembersAndOtherPages) {
  SiteServer s("server");
  // HTMLEncode also escapes single and double quotes. URLEncode turns a space into + and encodes
  // both / and the UTF-8 bytes of é. Both MapPath results end in the site's own paths,
  // ScriptTimeout reads 90, and a Guid is 38 characters that differ between two reads.
  s.write("m.asp",
          "<%= Server.HTMLEncode(\"<a href='x'>&\"\"</a>\") %>|<%= Server.URLEncode(\"a b/é\") %>|"
          "<%= Right(Server.MapPath(\"x.txt\"), 6) %>|<%= Right(Server.MapPath(\"/sub/y.txt\"), 10) %>|"
          "<%= TypeName(Server.CreateObject(\"Scripting.Dictionary\")) %>|<%= Server.ScriptTimeout %>|"
          "<% Dim g: Set g = Server.CreateObject(\"Scriptlet.TypeLib\") %><%= Len(g.Guid) & (g.Guid <> g.Guid) %>");
  // Creates the sub folder under the site root.
  s.write("sub/z.txt", "");
  s.write("escape.asp", "<%= Server.MapPath(\"../../etc\") %>");
  s.write("exec.asp", "a<% Server.Execute \"part.asp\" %>c<% Server.Transfer \"/sub/end.asp\" %>never");
  s.write("part.asp", "[<%= Request.ServerVariables(\"SCRIPT_NAME\") %>]");
  s.write("sub/end.asp", "<%= \"end\" %>");
  s.start();
  EXPECT_EQ(s.get("/m.asp").body,
            "&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;|a+b%2F%C3%A9|/x.txt|/sub/y.txt|Dictionary|90|38True");
  // A path that climbs above the site root fails the page instead of returning a path.
  EXPECT_EQ(s.get("/escape.asp").status, 500);
  // Execute runs part.asp, which sees its own SCRIPT_NAME, and then returns. Transfer runs end.asp
  // and does not return, so never is not written.
  EXPECT_EQ(s.get("/exec.asp").body, "a[/part.asp]cend");
}

TEST(SessionObject, CookieCounterAbandonAndValuesOnly) {
  SiteServer s("session");
  // Session("n") starts Empty, and Empty + 1 gives 1.
  s.write("count.asp", "<% Session(\"n\") = Session(\"n\") + 1 %><%= Session(\"n\") %>|<%= Session.SessionID %>");
  s.write("contents.asp",
          "<% Session(\"a\") = Array(1, \"two\"): Session.Contents(\"b\") = #2001-02-03#: Session(\"c\") = Null: "
          "Session.Contents.Remove \"c\": Dim k: For Each k In Session.Contents: Response.Write k & \";\": Next %>"
          "<%= Session(\"a\")(1) %>|<%= Session.Contents.Count %>|<%= Session.Timeout %>");
  s.write("object.asp", "<% Set Session(\"d\") = CreateObject(\"Scripting.Dictionary\") %>");
  s.write("abandon.asp", "<% Session.Abandon %>bye");
  s.write("plain.asp", "<%= Session(\"nothing\") %>plain");
  s.start();
  // A page that never uses its session keeps none and sets no cookie.
  EXPECT_EQ(s.get("/plain.asp").header("Set-Cookie"), "");
  HttpReply first = s.get("/count.asp");
  std::string cookie = first.header("Set-Cookie");
  ASSERT_NE(cookie.find("ASPSESSIONID="), std::string::npos);
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Lax"), std::string::npos);
  std::string send = "Cookie: " + cookiePair(cookie) + "\r\n";
  // The body from the | onward is the session id, which must stay the same on the second request.
  std::string id = first.body.substr(first.body.find('|'));
  EXPECT_EQ(first.body, "1" + id);
  HttpReply second = s.get("/count.asp", send);
  EXPECT_EQ(second.body, "2" + id);
  // A request that carries a known session cookie gets no new Set-Cookie.
  EXPECT_EQ(second.header("Set-Cookie"), "");
  // A made-up or foreign session token starts a fresh session.
  EXPECT_EQ(s.get("/count.asp", "Cookie: ASPSESSIONID=00000000000000000000000000000000\r\n").body.substr(0, 2), "1|");
  // The session still holds n from count.asp, and c is removed, leaving n, a and b in that order.
  // Timeout reads 20.
  EXPECT_EQ(s.get("/contents.asp", send).body, "n;a;b;two|3|20");
  HttpReply obj = s.get("/object.asp", send);
  // Storing an object in Session fails the page.
  EXPECT_EQ(obj.status, 500);
  EXPECT_NE(obj.body.find("holds values only"), std::string::npos);
  s.get("/abandon.asp", send);
  // After Abandon, the same cookie no longer finds the session, so the counter starts again at 1.
  EXPECT_EQ(s.get("/count.asp", send).body.substr(0, 2), "1|");
}

TEST(SessionObject, SqliteStoreMadeOnFirstUse) {
  asp::SiteOptions o;
  std::filesystem::path db = freshDir("session-db") / "sessions.db";
  // Sessions are kept in a SQLite file inside a fresh folder. The counter survives between
  // requests through that file, which then holds one session.
  o.sessions = asp::makeDatabaseSessionStore("Provider=SQLite;Data Source=" + db.string());
  SiteServer s("session-sqlite", o);
  s.write("count.asp", "<% Session(\"n\") = Session(\"n\") + 1 %><%= Session(\"n\") %>");
  s.start();
  HttpReply first = s.get("/count.asp");
  EXPECT_EQ(first.body, "1");
  EXPECT_EQ(s.get("/count.asp", "Cookie: " + cookiePair(first.header("Set-Cookie")) + "\r\n").body, "2");
  EXPECT_EQ(o.sessions->count(), 1u);
}

TEST(ApplicationObject, ValuesLocksAndGlobalAsaEvents) {
  SiteServer s("application");
  // global.asa counts application starts, session starts (under Lock) and session ends, and gives
  // each new session fromStart.
  s.write("global.asa",
          "<script language=\"VBScript\" runat=\"server\">\n"
          "Sub Application_OnStart\n  Application(\"started\") = Application(\"started\") + 1\nEnd Sub\n"
          "Sub Session_OnStart\n  Application.Lock\n  Application(\"sessions\") = Application(\"sessions\") + 1\n"
          "  Application.Unlock\n  Session(\"fromStart\") = \"yes\"\nEnd Sub\n"
          "Sub Session_OnEnd\n  Application(\"ended\") = Application(\"ended\") + 1\nEnd Sub\n"
          "</script>\n");
  s.write("a.asp",
          "<% Application.Lock: Application(\"hits\") = Application(\"hits\") + 1: Application.Unlock %>"
          "<%= Application(\"started\") %>|<%= Application(\"sessions\") %>|<%= Application(\"ended\") %>|"
          "<%= Session(\"fromStart\") %>|<%= Application.Contents.Count %>");
  s.write("end.asp", "<% Session.Abandon %>");
  s.write("forget.asp", "<% Application.Lock %>locked and left");
  s.start();
  HttpReply r = s.get("/a.asp");
  // On the first request, the application has started once, one session has started and none has
  // ended. Contents holds started, sessions and hits, which makes 3.
  EXPECT_EQ(r.body, "1|1||yes|3");
  std::string send = "Cookie: " + cookiePair(r.header("Set-Cookie")) + "\r\n";
  // The same session again starts nothing, so the values do not change.
  EXPECT_EQ(s.get("/a.asp", send).body, "1|1||yes|3");
  s.get("/end.asp", send);
  // A page that forgets Unlock does not block the others: the lock ends with the page.
  s.get("/forget.asp");
  // Sessions has reached 3 and ended is 1, and Contents now also holds ended, which makes 4 keys.
  EXPECT_EQ(s.get("/a.asp").body, "1|3|1|yes|4");
}

TEST(PageRun, ScriptStateIsPerRequest) {
  SiteServer s("state");
  // The pages run in turn. clean.asp reads Err as 0 and the locale as 1033, so the Err.Raise and
  // SetLocale from earlier requests do not carry over.
  s.write("explicit.asp", "<% Option Explicit\nDim a: a = 1 %><%= a %>");
  // Without Option Explicit, assigning to an undeclared variable creates it.
  s.write("loose.asp", "<% b = 2 %><%= b %>");
  s.write("err.asp", "<% On Error Resume Next: Err.Raise 7 %><%= Err.Number %>");
  s.write("clean.asp", "<%= Err.Number %>|<%= GetLocale() %>");
  s.write("locale.asp", "<% SetLocale 1031 %><%= GetLocale() %>");
  s.start();
  EXPECT_EQ(s.get("/explicit.asp").body, "1");
  EXPECT_EQ(s.get("/loose.asp").body, "2");
  EXPECT_EQ(s.get("/err.asp").body, "7");
  EXPECT_EQ(s.get("/locale.asp").body, "1031");
  EXPECT_EQ(s.get("/clean.asp").body, "0|1033");
}

TEST(PageRun, ErrorPagesInDevelopmentAndProduction) {
  const char* page = "<html>\n<% Dim a\na = CInt(\"x\") %>\n</html>";
  SiteServer dev("errdev");
  dev.write("e.asp", page);
  dev.write("inc.asp", "<!--#include file=\"nothere.inc\"-->");
  dev.start();
  HttpReply r = dev.get("/e.asp");
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find("VBScript runtime error '800a000d'"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find("Type mismatch"), std::string::npos);
  EXPECT_NE(r.body.find("/e.asp, line 3"), std::string::npos);
  r = dev.get("/inc.asp");
  EXPECT_EQ(r.status, 500);
  // A missing include file fails the page with ASP 0126.
  EXPECT_NE(r.body.find("ASP 0126"), std::string::npos);
  // The development site also records the error, with the page and line.
  ASSERT_FALSE(dev.errors().empty());
  EXPECT_NE(dev.errors()[0].find("/e.asp, line 3"), std::string::npos);

  asp::SiteOptions o;
  o.production = true;
  SiteServer prod("errprod", o);
  prod.write("e.asp", page);
  prod.start();
  r = prod.get("/e.asp");
  EXPECT_EQ(r.status, 500);
  // In production, the reply leaves out the page name and the message, while errors() still keeps
  // the message.
  EXPECT_EQ(r.body.find("e.asp"), std::string::npos);
  EXPECT_EQ(r.body.find("mismatch"), std::string::npos);
  ASSERT_FALSE(prod.errors().empty());
  EXPECT_NE(prod.errors()[0].find("Type mismatch"), std::string::npos);
}

}  // namespace
