/*
 * sendSmtp runs one SMTP session over a nonblocking TCP socket. The steps are the greeting, EHLO
 * (falling back to HELO), optional AUTH, MAIL FROM, one RCPT per recipient, DATA with the
 * dot-stuffed message, and QUIT. Connection owns the socket and a read buffer, and each send or
 * reply call gets its own deadline of timeoutSeconds. Every failure raises a CDO error. A refusal
 * from the server goes through refused, which attempts a QUIT first.
 */
#include "asp/cdo/smtp_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "asp/cdo/cdo_errors.h"
#include "asp/cdo/mime_text.h"
#include "core/auto_error.h"
#include "core/text.h"

namespace vareru::asp {

namespace {

using Clock = std::chrono::steady_clock;

// For example, 1 gives "1 second" and 30 gives "30 seconds".
std::string secondsText(int32_t n) { return std::to_string(n) + (n == 1 ? " second" : " seconds"); }

// A server reply: its code and its lines joined by spaces (as an error message shows it).
struct Reply {
  int code = 0;
  std::string text;
  std::vector<std::string> lines;  // the text of each line after the code
};

// The constructor connects, raising on failure, and the destructor closes the socket. Copying is
// deleted so that only one owner ever closes the descriptor.
class Connection {
 public:
  explicit Connection(const SmtpSettings& s) : s_(s), where_(s.host + ":" + std::to_string(s.port)) { open(); }
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& where() const { return where_; }

  void send(std::string_view bytes) {
    // The deadline covers the whole call, not each chunk: 30 seconds to send the entire message.
    auto deadline = Clock::now() + std::chrono::seconds(s_.timeoutSeconds);
    while (!bytes.empty()) {
      // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of SIGPIPE.
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        cdoError(cdo::kConnectionDropped, "The connection to the SMTP server " + where_ + " was lost: " + std::strerror(errno) + ".");
      // A zero-byte write or a would-block result waits for the socket to become writable.
      wait(POLLOUT, deadline);
    }
  }

  Reply reply() {
    auto deadline = Clock::now() + std::chrono::seconds(s_.timeoutSeconds);
    Reply r;
    for (;;) {
      std::string line = readLine(deadline);
      if (line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
          !std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2])))
        cdoError(cdo::kConnectionDropped, "The SMTP server " + where_ + " sent a reply this client does not understand: " + line);
      r.code = std::stoi(line.substr(0, 3));
      std::string rest = line.size() > 4 ? line.substr(4) : std::string();
      r.lines.push_back(rest);
      // Continuation text is appended after the first full line. Lines "550-No such user" and "550
      // here" give "550-No such user here".
      r.text += r.text.empty() ? line : " " + rest;
      // A '-' after the code means more lines follow. A three-character line, or any other fourth
      // character, ends the reply.
      if (line.size() == 3 || line[3] != '-') return r;
      // More than 200 continuation lines is treated as a broken server.
      if (r.lines.size() > 200) cdoError(cdo::kConnectionDropped, "The SMTP server " + where_ + " sent a reply without end.");
    }
  }

  Reply command(const std::string& line) {
    send(line + "\r\n");
    return reply();
  }

 private:
  // Resolves the host, then tries each address in order until a nonblocking connect completes.
  // Each address gets the full timeout. why keeps the reason of the last failure for the error
  // message.
  void open() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    std::string port = std::to_string(s_.port);
    if (int rc = ::getaddrinfo(s_.host.c_str(), port.c_str(), &hints, &list); rc != 0)
      cdoError(cdo::kFailedToConnect, "Could not connect to the SMTP server " + where_ + ": the host name cannot be resolved (" +
                                          ::gai_strerror(rc) + ").");
    std::string why = "no address";
    for (addrinfo* a = list; a && fd_ < 0; a = a->ai_next) {
      int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      int err = 0;
      if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
        err = errno;
        if (err == EINPROGRESS) {
          pollfd p{fd, POLLOUT, 0};
          // A completed connect makes the socket writable, and SO_ERROR then tells success (0)
          // from failure.
          int ready = ::poll(&p, 1, s_.timeoutSeconds * 1000);
          socklen_t len = sizeof err;
          if (ready <= 0) err = ETIMEDOUT;
          else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        }
      }
      if (err == 0) {
        fd_ = fd;
      } else {
        why = err == ETIMEDOUT ? "no answer within " + secondsText(s_.timeoutSeconds) : std::strerror(err);
        ::close(fd);
      }
    }
    ::freeaddrinfo(list);
    if (fd_ < 0) cdoError(cdo::kFailedToConnect, "Could not connect to the SMTP server " + where_ + ": " + why + ".");
  }

  // Polls until the events arrive or the deadline passes. EINTR retries with the time that
  // remains.
  void wait(short events, Clock::time_point deadline) {
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0)
        cdoError(cdo::kConnectionDropped,
                 "The SMTP server " + where_ + " did not answer within " + secondsText(s_.timeoutSeconds) + ".");
      pollfd p{fd_, events, 0};
      int n = ::poll(&p, 1, static_cast<int>(left));
      if (n > 0) return;
      if (n < 0 && errno != EINTR)
        cdoError(cdo::kConnectionDropped, "The connection to the SMTP server " + where_ + " was lost: " + std::strerror(errno) + ".");
    }
  }

  // Returns the next buffered line without its LF and trailing CR, reading up to 4096 bytes at a
  // time until a line is complete.
  std::string readLine(Clock::time_point deadline) {
    for (;;) {
      size_t e = buffer_.find('\n');
      if (e != std::string::npos) {
        std::string line = buffer_.substr(0, e);
        buffer_.erase(0, e + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      // RFC 5321 replies are at most 512 characters a line; a server that sends far more is
      // not an SMTP server.
      if (buffer_.size() > 8192) cdoError(cdo::kConnectionDropped, "The SMTP server " + where_ + " sent a line without end.");
      char buf[4096];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n > 0) {
        buffer_.append(buf, static_cast<size_t>(n));
      } else if (n == 0) {
        cdoError(cdo::kConnectionDropped, "The SMTP server " + where_ + " closed the connection.");
      } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        wait(POLLIN, deadline);
      } else {
        cdoError(cdo::kConnectionDropped, "The connection to the SMTP server " + where_ + " was lost: " + std::strerror(errno) + ".");
      }
    }
  }

  // A reference to the caller's settings, so they must outlive the Connection. In sendSmtp they
  // do.
  const SmtpSettings& s_;
  std::string where_;
  int fd_ = -1;
  std::string buffer_;
};

// The name this machine gives in EHLO: its host name when that is a valid domain name.
std::string helloName() {
  char buf[256] = {};
  // The zeroed buffer and the size minus one keep the name terminated even when gethostname
  // truncates it.
  if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "localhost";
  // Any character other than a letter, digit, '-' or '.' falls back to "localhost".
  for (const char* p = buf; *p; ++p)
    if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '-' && *p != '.') return "localhost";
  return buf;
}

// Ends the session politely (the server then drops the half-made message) and raises the
// error with the server's reply.
[[noreturn]] void refused(Connection& c, int32_t number, const std::string& what, const Reply& r) {
  // A failed QUIT is ignored so that the page sees the server's refusal, not the error from QUIT.
  try {
    c.command("QUIT");
  } catch (const AutoError&) {
  }
  cdoError(number, what + " The server response was: " + r.text);
}

// The message as DATA carries it: a line that starts with "." gets a second one, so no line
// of the message can end it early.
std::string dotStuffed(const std::string& m) {
  std::string out;
  out.reserve(m.size() + 64);
  bool lineStart = true;
  for (char c : m) {
    // A line ".x" is sent as "..x", and the receiver removes one dot.
    if (lineStart && c == '.') out += '.';
    out += c;
    // A new line starts after LF, and the message lines built by mime end in CR LF.
    lineStart = c == '\n';
  }
  return out;
}

// Looks through the EHLO extension lines for the AUTH mechanisms, in either the "AUTH " or the
// "AUTH=" form. PLAIN is preferred over LOGIN, so "AUTH LOGIN PLAIN" uses PLAIN. Success requires
// reply code 235.
void authenticate(Connection& c, const SmtpSettings& s, const std::vector<std::string>& extensions) {
  bool plain = false, login = false;
  for (const std::string& e : extensions) {
    std::string u = text::upper(e);
    if (!u.starts_with("AUTH ") && !u.starts_with("AUTH=")) continue;
    for (size_t i = 5; i < u.size();) {
      size_t end = u.find(' ', i);
      std::string mech = u.substr(i, end == std::string::npos ? std::string::npos : end - i);
      plain |= mech == "PLAIN";
      login |= mech == "LOGIN";
      if (end == std::string::npos) break;
      i = end + 1;
    }
  }
  Reply r;
  if (plain) {
    // The PLAIN credential is NUL, user, NUL, password, base64-encoded in a single command.
    r = c.command("AUTH PLAIN " + mime::base64(std::string(1, '\0') + s.user + std::string(1, '\0') + s.password));
  } else if (login) {
    r = c.command("AUTH LOGIN");
    // Each 334 prompt is answered with the base64 user name and then the base64 password. Any
    // other code stops the exchange and fails the 235 check below.
    if (r.code == 334) r = c.command(mime::base64(s.user));
    if (r.code == 334) r = c.command(mime::base64(s.password));
  } else {
    cdoError(cdo::kLogonFailure, "The SMTP server " + c.where() +
                                     " does not offer AUTH PLAIN or AUTH LOGIN, so the user name and password cannot be sent.");
  }
  if (r.code != 235) refused(c, cdo::kLogonFailure, "The SMTP server refused the user name or password.", r);
}

}  // namespace

void sendSmtp(const SmtpSettings& s, const SmtpEnvelope& env) {
  Connection c(s);
  // The server speaks first and must greet with 220.
  Reply r = c.reply();
  if (r.code != 220) refused(c, cdo::kFailedToConnect, "The SMTP server " + c.where() + " refused the connection.", r);
  std::string name = helloName();
  r = c.command("EHLO " + name);
  std::vector<std::string> extensions;
  if (r.code == 250) {
    // The first EHLO line is the server's greeting and the rest are extensions. After HELO, the
    // list stays empty, so authentication would fail with kLogonFailure.
    extensions.assign(r.lines.begin() + 1, r.lines.end());
  } else {
    r = c.command("HELO " + name);
    if (r.code != 250) refused(c, cdo::kSendFailed, "The SMTP server did not accept the greeting.", r);
  }
  if (s.authenticate) authenticate(c, s, extensions);
  r = c.command("MAIL FROM:<" + env.from + ">");
  if (r.code != 250) refused(c, cdo::kSenderRejected, "The server rejected the sender address.", r);
  for (const std::string& to : env.recipients) {
    r = c.command("RCPT TO:<" + to + ">");
    // A 251 reply (forwarded) is also accepted. A single refused recipient aborts the whole send.
    if (r.code != 250 && r.code != 251)
      refused(c, cdo::kRecipientsRejected, "The server rejected one or more recipient addresses.", r);
  }
  r = c.command("DATA");
  if (r.code != 354) refused(c, cdo::kSendFailed, "The message could not be sent to the SMTP server.", r);
  // Each shape of message Send builds ends in CR LF, so ".\r\n" forms the terminating line on its
  // own.
  c.send(dotStuffed(env.message) + ".\r\n");
  r = c.reply();
  if (r.code != 250) refused(c, cdo::kSendFailed, "The message could not be sent to the SMTP server.", r);
  // The message is accepted; a server that drops the line before answering QUIT changes nothing.
  try {
    c.command("QUIT");
  } catch (const AutoError&) {
  }
}

}  // namespace vareru::asp
