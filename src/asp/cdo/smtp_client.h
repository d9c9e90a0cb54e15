#pragma once
// Sends one message to an SMTP server over TCP (no encryption): greeting, EHLO (HELO when
// the server does not know it), AUTH PLAIN or LOGIN when asked, MAIL FROM, RCPT TO for every
// recipient, DATA with dot-stuffing, QUIT. Each connect and each reply waits at most the
// time-out. A failure raises a script error holding the server's reply, so a page can show
// or log why the mail did not go.
#include <cstdint>
#include <string>
#include <vector>

namespace vareru::asp {

struct SmtpSettings {
  std::string host;
  uint16_t port = 25;
  int32_t timeoutSeconds = 30;
  bool authenticate = false;
  std::string user;
  std::string password;
};

struct SmtpEnvelope {
  std::string from;                     // the bare address of MAIL FROM
  std::vector<std::string> recipients;  // the bare addresses of RCPT TO
  std::string message;                  // headers and body, CR LF line ends, ending in CR LF
};

void sendSmtp(const SmtpSettings& settings, const SmtpEnvelope& envelope);

}  // namespace vareru::asp
