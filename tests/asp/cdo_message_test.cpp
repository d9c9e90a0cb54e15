// CDO.Message sending to an SMTP sink on loopback: the dialogue, the message as it arrives,
// and the errors a page catches with On Error Resume Next.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "asp/asp_site.h"
#include "test_env.h"

using namespace vareru;
namespace fs = std::filesystem;

namespace {

// An SMTP server on a free loopback port that answers one session at a time and records what
// the client sent: the command lines and the DATA text (still dot-stuffed, as on the wire).
struct SinkOptions {
  // When this is empty the EHLO reply leaves out the AUTH line altogether, which is how a case
  // checks what the client does when neither mechanism is offered.
  std::string auth = "PLAIN LOGIN";  // the mechanisms EHLO offers
  std::string refuse = "";           // a RCPT TO holding this text gets 550
  // This covers both AUTH PLAIN and the last step of AUTH LOGIN; the LOGIN prompts before that
  // step are still answered with 334.
  bool refuseLogin = false;          // AUTH gets 535
  // The session still reads and drops lines until the client closes or 10 seconds pass with no
  // input, so the client holds an open connection that never greets; the timeout case relies on
  // this.
  bool silent = false;               // never greets
};

// Each sink owns one listening socket and one server thread. The port is fixed in the constructor,
// so port() can be passed to a page as soon as the sink exists. The recorded commands, the DATA
// text and the session count are read under m_ while the thread may still be writing them.
class SmtpSink {
 public:
  // Binding with sin_port left at 0 lets the kernel choose a free port, and getsockname reads that
  // choice back. Any bind or listen failure aborts, so no test runs against a socket that is not
  // listening.
  explicit SmtpSink(SinkOptions o = {}) : o_(std::move(o)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd_, 4) != 0) std::abort();
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The thread starts last because serve reads fd_, and fd_ is set only after bind and listen
    // succeed.
    thread_ = std::thread([this] { serve(); });
  }
  // stop_ is set before the join so serve's 50 ms poll loop can exit. A session still in progress
  // keeps the join waiting until it ends. The listening socket is closed only after the thread is
  // gone.
  ~SmtpSink() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  uint16_t port() const { return port_; }
  // The vector is copied under the lock. Commands from every session of this sink pile up here,
  // while data_ keeps only the text of the last DATA.
  std::vector<std::string> commands() {
    std::lock_guard g(m_);
    return commands_;
  }
  std::string data() {
    std::lock_guard g(m_);
    return data_;
  }
  // Every accepted connection counts, silent ones included; the failure table uses this to prove
  // that a refused field never opened a connection.
  int sessions() {
    std::lock_guard g(m_);
    return sessions_;
  }

 private:
  // Connections are served one at a time: a session runs to its end before the next accept. The
  // short poll timeout lets the loop notice stop_ instead of blocking in accept.
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      {
        std::lock_guard g(m_);
        ++sessions_;
      }
      session(c);
      close(c);
    }
  }
  // MSG_NOSIGNAL stops a write to a client that has already closed from raising SIGPIPE in the
  // test process; a short send is not retried.
  void say(int c, const std::string& s) { send(c, s.data(), s.size(), MSG_NOSIGNAL); }
  // Returns one line without its CR LF and leaves any later bytes in buf for the next call, so
  // pipelined commands come out one by one. Example: buf "EHLO x\r\nMAIL" gives out "EHLO x" and
  // leaves "MAIL". A bare LF never ends a line. The call gives false after 10 s with no data, on
  // close or on a receive error.
  bool line(int c, std::string& buf, std::string& out) {
    for (;;) {
      size_t e = buf.find("\r\n");
      if (e != std::string::npos) {
        out = buf.substr(0, e);
        buf.erase(0, e + 2);
        return true;
      }
      pollfd p{c, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) return false;
      char b[4096];
      ssize_t n = recv(c, b, sizeof b, 0);
      if (n <= 0) return false;
      buf.append(b, static_cast<size_t>(n));
    }
  }
  // Every command line is recorded before it is answered, the AUTH LOGIN credential lines
  // included. Lines between DATA and the lone dot are not recorded, because the inner DATA loop
  // reads them.
  void session(int c) {
    std::string buf, l;
    if (o_.silent) {
      while (line(c, buf, l)) {
      }
      return;
    }
    say(c, "220 sink ready\r\n");
    int loginStep = 0;
    while (line(c, buf, l)) {
      {
        std::lock_guard g(m_);
        commands_.push_back(l);
      }
      // Only the first four characters are compared, so "EHLO host" and "RCPT TO:<...>" both
      // match; a shorter line yields a shorter verb that matches nothing and gets the default 250.
      std::string verb = l.substr(0, 4);
      // loginStep walks through AUTH LOGIN. It is 1 after the command; the user-name line raises
      // it to 2 and gets the second 334 prompt; the password line raises it to 3 and gets 235 or
      // 535. It then drops back to 0 so later lines are dispatched normally.
      if (loginStep > 0) {
        say(c, ++loginStep == 2 ? "334 UGFzc3dvcmQ6\r\n" : o_.refuseLogin ? "535 5.7.8 bad credentials\r\n" : "235 ok\r\n");
        if (loginStep == 3) loginStep = 0;
      } else if (verb == "EHLO") {
        // Every line of the multi-line reply but the last starts with "250-", and the final "250 "
        // tells the client the reply is complete.
        say(c, "250-sink greets you\r\n250-8BITMIME\r\n" + (o_.auth.empty() ? "" : "250-AUTH " + o_.auth + "\r\n") + "250 SIZE 100000\r\n");
      } else if (l == "AUTH LOGIN") {
        loginStep = 1;
        say(c, "334 VXNlcm5hbWU6\r\n");
      } else if (l.starts_with("AUTH PLAIN ")) {
        say(c, o_.refuseLogin ? "535 5.7.8 bad credentials\r\n" : "235 ok\r\n");
      } else if (verb == "RCPT" && !o_.refuse.empty() && l.find(o_.refuse) != std::string::npos) {
        say(c, "550 5.1.1 <" + o_.refuse + ">: no such user\r\n");
      } else if (verb == "DATA") {
        // Each DATA line is stored with its CR LF restored, so data_ keeps the dot-stuffing
        // ("..hidden") and leaves out the closing dot. If the connection drops before the dot, the
        // text read so far is still stored.
        say(c, "354 go on\r\n");
        std::string text;
        while (line(c, buf, l) && l != ".") text += l + "\r\n";
        {
          std::lock_guard g(m_);
          data_ = text;
        }
        say(c, "250 2.0.0 queued\r\n");
      } else if (verb == "QUIT") {
        say(c, "221 bye\r\n");
        return;
      } else {
        // MAIL FROM, RCPT lines that are not refused, and any unknown command are all accepted
        // here.
        say(c, "250 ok\r\n");
      }
    }
  }

  SinkOptions o_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex m_;
  std::vector<std::string> commands_;
  std::string data_;
  int sessions_ = 0;
};

// Runs a page that builds a message (the script lines given) and sends it to the port; the
// page shows "sent" or the error it caught as "number|description|source".
std::string sendFrom(uint16_t port, const std::string& script, const std::string& extraConfig = "") {
  // Each call writes its page into a fresh directory, so cases share no files. extraConfig lines
  // go inside the With block before .Update, so they can set a field again to a new value. The
  // script lines run after the default From, To, Subject and TextBody, so they can replace those
  // values.
  fs::path root = test::freshDir("cdo");
  test::writeFile(root / "send.asp",
                  "<% Option Explicit\r\n"
                  "Const S = \"http://schemas.microsoft.com/cdo/configuration/\"\r\n"
                  "Dim cfg, m\r\n"
                  "Set cfg = Server.CreateObject(\"CDO.Configuration\")\r\n"
                  "With cfg.Fields\r\n"
                  "  .Item(S & \"sendusing\") = 2\r\n"
                  "  .Item(S & \"smtpserver\") = \"127.0.0.1\"\r\n"
                  "  .Item(S & \"smtpserverport\") = " + std::to_string(port) + "\r\n"
                  "  .Item(S & \"smtpconnectiontimeout\") = 5\r\n" + extraConfig +
                  "  .Update\r\n"
                  "End With\r\n"
                  "Set m = CreateObject(\"CDO.Message\")\r\n"
                  "Set m.Configuration = cfg\r\n"
                  "m.From = \"site@example.com\"\r\n"
                  "m.To = \"a@example.com\"\r\n"
                  "m.Subject = \"Hello\"\r\n"
                  "m.TextBody = \"Body\"\r\n" + script + "\r\n"
                  "On Error Resume Next\r\n"
                  "m.Send\r\n"
                  "If Err.Number = 0 Then Response.Write \"sent\" Else Response.Write Hex(Err.Number) & \"|\" & "
                  "Err.Description & \"|\" & Err.Source\r\n"
                  "%>");
  // The page is run directly by its file path, and the response body is the page's whole output.
  asp::AspSite site(root, {});
  asp::HttpRequest request;
  request.path = "/send.asp";
  return site.run(request, root / "send.asp").body;
}

// A port nothing listens on.
uint16_t closedPort() {
  // A free port is found by binding to port 0; the socket is then closed without ever listening,
  // so a connect to that number is refused.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), len);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// Keeps everything up to and including the CR LF that ends the last header line, and drops the
// blank line and the body.
std::string headersOf(const std::string& data) { return data.substr(0, data.find("\r\n\r\n") + 2); }

TEST(CdoMessage, SendsEnvelopeHeadersAndBody) {
  SmtpSink sink;
  std::string out = sendFrom(sink.port(),
                             "m.From = \"Site Admin <site@example.com>\"\r\n"
                             "m.To = \"a@example.com; \"\"Last, First\"\" <b@example.com>\"\r\n"
                             "m.Cc = \"Jürgen <c@example.com>, A@example.com\"\r\n"
                             "m.Bcc = \"hidden@example.com\"\r\n"
                             "m.ReplyTo = \"help@example.com\"\r\n"
                             "m.Subject = \"Grüße – dein Passwort\"\r\n"
                             "m.TextBody = \"Zürich\" & vbCrLf & \".hidden\" & vbCrLf & \".\" & vbCrLf & \"a=b \" & vbLf & \"end\"\r\n"
                             "m.HTMLBody = \"<p>Zürich</p>\"");
  ASSERT_EQ(out, "sent");
  std::vector<std::string> c = sink.commands();
  // Eight is EHLO, MAIL, four RCPT, DATA and QUIT.
  ASSERT_GE(c.size(), 8u);
  // No AUTH follows EHLO, because the default configuration does not ask for authentication.
  EXPECT_TRUE(c[0].starts_with("EHLO ")) << c[0];
  // Bcc gets the mail; the Cc address that repeats To in other letter case is sent to once.
  EXPECT_EQ(std::vector<std::string>(c.begin() + 1, c.end()),
            (std::vector<std::string>{"MAIL FROM:<site@example.com>", "RCPT TO:<a@example.com>", "RCPT TO:<b@example.com>",
                                      "RCPT TO:<c@example.com>", "RCPT TO:<hidden@example.com>", "DATA", "QUIT"}));
  // d is the DATA text exactly as the sink stored it, dot-stuffing included.
  std::string d = sink.data(), h = headersOf(d);
  EXPECT_NE(h.find("From: Site Admin <site@example.com>\r\n"), std::string::npos) << h;
  EXPECT_NE(h.find("To: a@example.com, \"Last, First\" <b@example.com>\r\n"), std::string::npos) << h;
  // Only the non-ASCII display name becomes an encoded word; the addresses and the plain ASCII
  // entry stay as written.
  EXPECT_NE(h.find("Cc: =?utf-8?B?SsO8cmdlbg==?= <c@example.com>, A@example.com\r\n"), std::string::npos) << h;
  EXPECT_NE(h.find("Reply-To: help@example.com\r\n"), std::string::npos) << h;
  EXPECT_NE(h.find("Subject: =?utf-8?B?R3LDvMOfZSDigJMgZGVpbiBQYXNzd29ydA==?=\r\n"), std::string::npos) << h;
  // Date must be the very first header line.
  EXPECT_TRUE(h.starts_with("Date: ")) << h;
  EXPECT_NE(h.find("Message-ID: <"), std::string::npos) << h;
  // The Message-ID ends with the sender's domain, and MIME-Version comes straight after it.
  EXPECT_NE(h.find("@example.com>\r\nMIME-Version: 1.0\r\n"), std::string::npos) << h;
  EXPECT_NE(h.find("Content-Type: multipart/alternative;\r\n boundary=\"----=_Part_"), std::string::npos) << h;
  EXPECT_EQ(d.find("hidden@"), std::string::npos) << "Bcc must not reach the headers";
  // The text part, quoted-printable, with the lines that start with a dot stuffed on the wire
  // and the lone LF made a CR LF.
  EXPECT_NE(d.find("Content-Type: text/plain; charset=\"utf-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                   "Z=C3=BCrich\r\n..hidden\r\n..\r\na=3Db=20\r\nend\r\n"),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("Content-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                   "<p>Z=C3=BCrich</p>\r\n"),
            std::string::npos)
      << d;
  // The message ends with the closing boundary line; the sink has already removed the terminating
  // dot.
  EXPECT_TRUE(d.ends_with("--\r\n")) << d;
  // Checks each line of the DATA text: i steps past every CR LF, and the length between line
  // starts, CR LF excluded, must be at most 78.
  for (size_t i = 0, e; (e = d.find("\r\n", i)) != std::string::npos; i = e + 2) EXPECT_LE(e - i, 78u);
}

TEST(CdoMessage, SingleBodyLongSubjectAndCharset) {
  SmtpSink sink;
  // A run of 100 x's is one word too long for a single header line.
  std::string subject(100, 'x');
  ASSERT_EQ(sendFrom(sink.port(),
                     "m.Subject = \"" + subject + " \" & String(30, \"y\")\r\n"
                     "m.TextBody = \"Café \" & String(100, \"z\")\r\n"
                     "m.BodyPart.Charset = \"iso-8859-1\""),
            "sent");
  std::string d = sink.data();
  // A word too long for one header line is sent as encoded words on folded lines.
  EXPECT_NE(d.find("Subject: =?utf-8?B?eHh4"), std::string::npos) << d;
  EXPECT_NE(d.find("?=\r\n =?utf-8?B?"), std::string::npos) << d;
  // The charset set on BodyPart reaches the text part's Content-Type, while the Subject is still
  // sent as utf-8 encoded words.
  EXPECT_NE(d.find("Content-Type: text/plain; charset=\"iso-8859-1\"\r\n"), std::string::npos) << d;
  // Under iso-8859-1 the é is one byte, =E9, where UTF-8 would give two escaped bytes.
  EXPECT_NE(d.find("\r\n\r\nCaf=E9 zzz"), std::string::npos) << d;
  // "Café " plus 100 z's is longer than a quoted-printable line may be, so a soft break "=" CR LF
  // splits it.
  EXPECT_NE(d.find("z=\r\nzz"), std::string::npos) << "a soft line break in the long line: " << d;
  EXPECT_EQ(d.find("multipart"), std::string::npos);
}

TEST(CdoMessage, AuthenticatesWithPlainOrLogin) {
  const std::string auth = "  .Item(S & \"smtpauthenticate\") = 1\r\n  .Item(S & \"sendusername\") = \"mailer\"\r\n"
                           "  .Item(S & \"sendpassword\") = \"s3cret\"\r\n";
  {
    // The fields set through the message, in the other ways pages write them.
    SmtpSink sink;
    // The field name is written "SendPassword" here and lowercase elsewhere, yet the send works;
    // the sink offers both mechanisms and the client picks PLAIN.
    ASSERT_EQ(sendFrom(sink.port(),
                       "m.Configuration.Fields(S & \"smtpauthenticate\") = 1\r\n"
                       "m.Configuration.Fields.Item(S & \"sendusername\").Value = \"mailer\"\r\n"
                       "m.Configuration.Fields.Item(S & \"SendPassword\") = \"s3cret\""),
              "sent");
    // Index 1 is the command right after EHLO.
    EXPECT_EQ(sink.commands().at(1), "AUTH PLAIN AG1haWxlcgBzM2NyZXQ=");  // "\0mailer\0s3cret"
  }
  {
    // The sink offers only LOGIN, so the client must use the two-prompt exchange; the next two
    // recorded lines are the encoded user name and password.
    SmtpSink sink({"LOGIN", "", false, false});
    ASSERT_EQ(sendFrom(sink.port(), "", auth), "sent");
    std::vector<std::string> c = sink.commands();
    EXPECT_EQ(std::vector<std::string>(c.begin() + 1, c.begin() + 5),
              (std::vector<std::string>{"AUTH LOGIN", "bWFpbGVy", "czNjcmV0", "MAIL FROM:<site@example.com>"}));
  }
  {
    // Without authentication asked, no AUTH is sent even when offered.
    SmtpSink sink;
    ASSERT_EQ(sendFrom(sink.port(), ""), "sent");
    EXPECT_EQ(sink.commands().at(1), "MAIL FROM:<site@example.com>");
  }
}

// Every failure reaches the page as an error it can catch, with the reason in its text; the
// fields that would add header lines are refused before any connection is made.
TEST(CdoMessage, FailuresAreCatchableErrors) {
  // A user name is given but no password.
  const std::string auth = "  .Item(S & \"smtpauthenticate\") = 1\r\n  .Item(S & \"sendusername\") = \"u\"\r\n";
  // sessions is the number of connections the sink should accept: 1 when the failure happens
  // during the dialogue, 0 when the message is refused before any connect.
  struct Case {
    SinkOptions sink;
    std::string script, config, expected;
    int sessions;
  } cases[] = {
      {{"PLAIN", "nobody@example.com", false, false}, "m.To = \"a@example.com, nobody@example.com\"", "",
       "8004020F|The server rejected one or more recipient addresses. The server response was: 550 5.1.1 "
       "<nobody@example.com>: no such user|CDO.Message.1",
       1},
      {{"PLAIN", "", true, false}, "", auth,
       "80040217|The SMTP server refused the user name or password. The server response was: 535 5.7.8 bad "
       "credentials|CDO.Message.1",
       1},
      {{"", "", false, false}, "", auth, "80040217|The SMTP server 127.0.0.1:PORT does not offer AUTH PLAIN or AUTH LOGIN", 1},
      {{"PLAIN", "", false, true}, "", "  .Item(S & \"smtpconnectiontimeout\") = 1\r\n",
       "80040212|The SMTP server 127.0.0.1:PORT did not answer within 1 second.|CDO.Message.1", 1},
      {{}, "m.Subject = \"Hi\" & vbCrLf & \"Bcc: victim@example.com\"", "",
       "80070057|The Subject field holds a line break; a message field cannot add header lines", 0},
      {{}, "m.To = \"a@example.com\" & vbLf & \"Bcc: victim@example.com\"", "", "80070057|The To field holds a line break", 0},
      {{}, "m.ReplyTo = \"x@example.com\" & vbCr & \"X: y\"", "", "80070057|The ReplyTo field holds a line break", 0},
      {{}, "m.To = \"not an address\"", "", "80070057|The To field holds 'not an address', which is not an e-mail address", 0},
      {{}, "m.Cc = \"Jo <jö@example.com>\"", "",
       "80070057|The Cc field holds 'Jo <jö@example.com>': addresses with characters outside ASCII", 0},
      {{}, "m.To = \"\"", "", "8004020C|At least one recipient is required", 0},
      {{}, "m.From = \"\"", "", "8004020D|At least one of the From or Sender fields is required", 0},
      {{}, "", "  .Item(S & \"smtpserver\") = \"\"\r\n  .Item(S & \"sendusing\") = Empty\r\n",
       "80040220|No mail server is configured for sending: set the configuration field "
       "\"http://schemas.microsoft.com/cdo/configuration/smtpserver\"",
       0},
      {{}, "", "  .Item(S & \"smtpusessl\") = True\r\n", "80040208|Encrypted SMTP (smtpusessl) is not available", 0},
  };
  // Each case gets its own sink, so sessions() counts that case's connections only.
  for (const Case& c : cases) {
    SmtpSink sink(c.sink);
    std::string out = sendFrom(sink.port(), c.script, c.config);
    std::string expected = c.expected;
    // The port is known only at run time, so the "PORT" placeholder is filled in from the live
    // sink.
    if (size_t p = expected.find("PORT"); p != std::string::npos) expected.replace(p, 4, std::to_string(sink.port()));
    // starts_with lets a case give only the leading part of the output, such as the description
    // without "|CDO.Message.1".
    EXPECT_TRUE(out.starts_with(expected)) << out;
    EXPECT_EQ(sink.sessions(), c.sessions) << expected;
  }
  // No sink is used here, so there is no session count to check; only the connect error text is
  // compared.
  uint16_t port = closedPort();
  EXPECT_EQ(sendFrom(port, ""), "80040213|Could not connect to the SMTP server 127.0.0.1:" + std::to_string(port) +
                                    ": Connection refused.|CDO.Message.1");
}

}  // namespace
