/*
 * Send turns the page's fields into an SMTP envelope and a MIME message, then hands both to
 * sendSmtp. The address fields go through parseAddressList, the configuration fields become
 * SmtpSettings in smtpSettings, and each body is encoded by bodyPart according to the one shared
 * body part's Charset and ContentTransferEncoding. All of the validation that can reject the
 * message runs before sendSmtp opens a connection. The two member tables map the script names to
 * these getters, setters and Send, with three body-part names leading to the same object.
 */
#include "asp/cdo/cdo_message.h"

#include <algorithm>
#include <ctime>

#include "asp/cdo/cdo_errors.h"
#include "asp/cdo/mail_address.h"
#include "asp/cdo/mime_text.h"
#include "asp/cdo/smtp_client.h"
#include "asp/secure_random.h"
#include "asp/web_text.h"
#include "core/text.h"

namespace vareru::asp {

namespace {

constexpr const char* kServerField = "\"http://schemas.microsoft.com/cdo/configuration/smtpserver\"";

// Returns twice as many lowercase hex digits as random bytes. For example, 16 bytes give the
// 32-digit local part of the Message-ID, and 12 bytes give the 24 digits of a boundary.
std::string randomHex(size_t bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string raw(bytes, '\0'), out;
  secureRandom(raw.data(), raw.size());
  for (unsigned char c : raw) {
    // The high nibble comes first, so the byte 0xA7 becomes "a7".
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// An unset (Empty or Null) field takes the fallback, and any other value is converted by toLong.
int32_t numberSetting(const CdoFields& f, const std::string& name, int32_t fallback) {
  Variant v = f.setting(name);
  return v.isEmpty() || v.isNull() ? fallback : toLong(v);
}

// Reads the configuration fields into SmtpSettings. It raises a CDO error for every setup it
// cannot serve: no server, a pickup folder, an out-of-range port, SSL, or NTLM.
SmtpSettings smtpSettings(const CdoFields& f) {
  SmtpSettings s;
  // Only spaces are trimmed here, not tabs.
  s.host = toString(f.setting("smtpserver"));
  while (!s.host.empty() && s.host.back() == ' ') s.host.pop_back();
  while (!s.host.empty() && s.host.front() == ' ') s.host.erase(0, 1);
  // sendusing defaults to 2 when a server name is set and to 0 otherwise. A page that sets only
  // smtpserver therefore sends by SMTP, and one that sets nothing gets the "no mail server"
  // message.
  int32_t sendUsing = numberSetting(f, "sendusing", s.host.empty() ? 0 : 2);
  if (sendUsing == 0)
    cdoError(cdo::kBadSendUsing, std::string("No mail server is configured for sending: set the configuration field ") +
                                     kServerField + " to the SMTP server's host name (and \"smtpserverport\" if it is not 25).");
  if (sendUsing == 1)
    cdoError(cdo::kNotAvailable, "Sending through a pickup folder (sendusing 1) is not available here: set sendusing to 2 and "
                                 "smtpserver to the SMTP server.");
  // Any other value, such as 3, is refused.
  if (sendUsing != 2) cdoError(cdo::kBadSendUsing, "The \"SendUsing\" configuration value is invalid: use 2 (an SMTP server).");
  // This is reached when sendusing was set to 2 explicitly but smtpserver is empty or only spaces.
  if (s.host.empty())
    cdoError(cdo::kServerRequired, std::string("The SMTP server name is required, and was not found in the configuration: set ") +
                                       kServerField + ".");
  int32_t port = numberSetting(f, "smtpserverport", 25);
  // The range is checked before the cast to uint16_t. Otherwise 70000 would wrap to 4464 instead
  // of raising.
  if (port < 1 || port > 65535)
    cdoError(cdo::kInvalidArgument, "The SMTP server port " + std::to_string(port) + " is not from 1 to 65535.");
  s.port = static_cast<uint16_t>(port);
  // The timeout defaults to 30 seconds and is clamped. A value of 0 becomes 1, and 10000 becomes
  // 3600.
  s.timeoutSeconds = std::clamp(numberSetting(f, "smtpconnectiontimeout", 30), 1, 3600);
  Variant ssl = f.setting("smtpusessl");
  // Only a true value raises. Empty, Null or false continue without TLS.
  if (!ssl.isEmpty() && !ssl.isNull() && toBool(ssl))
    cdoError(cdo::kNotAvailable, "Encrypted SMTP (smtpusessl) is not available in this server: it has no TLS library. Send "
                                 "through a mail relay on this machine or network with smtpusessl off.");
  // The default 0 sends no credentials. With 1, authenticate later sends the user name and
  // password through AUTH PLAIN or AUTH LOGIN.
  switch (numberSetting(f, "smtpauthenticate", 0)) {
    case 0: break;
    case 1:
      s.authenticate = true;
      s.user = toString(f.setting("sendusername"));
      s.password = toString(f.setting("sendpassword"));
      break;
    // cdoError never returns, so this case cannot fall through into default.
    case 2: cdoError(cdo::kNotAvailable, "NTLM authentication (smtpauthenticate 2) is not available here: use 1 (basic).");
    default: cdoError(cdo::kInvalidArgument, "The smtpauthenticate value is invalid: use 0 (none) or 1 (basic).");
  }
  return s;
}

// Joins the entries with ", ". A named entry becomes displayName <address>, so {"Ann","a@x"} and
// {"","b@y"} give "Ann <a@x>, b@y".
std::string addressHeader(const std::vector<MailAddress>& list) {
  std::string out;
  for (const MailAddress& a : list) {
    if (!out.empty()) out += ", ";
    out += a.name.empty() ? a.address : mime::displayName(a.name) + " <" + a.address + ">";
  }
  return out;
}

// The subject as it is when it is short plain text, else as encoded words.
std::string subjectHeader(const std::string& subject) {
  // The subject stays literal only when it is printable ASCII and no space-separated run exceeds
  // 70 characters. This leaves headerLine spaces at which to fold it. Any other subject is encoded
  // as UTF-8 words.
  bool plain = mime::plainHeaderText(subject);
  for (size_t start = 0; plain;) {
    size_t e = subject.find(' ', start);
    if ((e == std::string::npos ? subject.size() : e) - start > 70) plain = false;
    if (e == std::string::npos) break;
    start = e + 1;
  }
  return plain ? subject : mime::encodedWords("utf-8", subject);
}

// The body text as bytes, and the charset they are in: the body part's charset when it is a
// single-byte one that holds every character, else UTF-8 (the text would be lost otherwise).
std::pair<std::string, std::string> bodyBytes(const std::string& text, const std::string& wanted) {
  // Only three charset names are recognised, compared case-insensitively. The round trip through
  // the code page shows whether every character fit. When decoding does not give back the same
  // text, the body falls back to UTF-8.
  std::string w = text::lower(wanted);
  int32_t page = w == "windows-1252" ? 1252 : w == "iso-8859-1" ? 28591 : w == "us-ascii" ? 20127 : 0;
  if (page) {
    std::string bytes = encodeResponseText(text, page);
    if (decodeRequestText(bytes, page) == text) return {bytes, w};
  }
  // The default part charset "utf-8" is not in the list, so it always takes this path, and the
  // text is used as it is.
  return {text, "utf-8"};
}

std::string bodyPart(const std::string& type, const std::string& text, const CdoBodyPart& part) {
  auto [bytes, charset] = bodyBytes(text, part.Charset());
  // Any encoding other than base64 (compared case-insensitively) gives quoted-printable, including
  // a value such as "7bit".
  bool base64 = text::iequals(part.ContentTransferEncoding(), "base64");
  return "Content-Type: " + type + "; charset=\"" + charset + "\"\r\nContent-Transfer-Encoding: " +
         (base64 ? "base64" : "quoted-printable") + "\r\n\r\n" +
         (base64 ? mime::base64Lines(bytes) : mime::quotedPrintable(bytes));
}

}  // namespace

// Refusing a null reference keeps configuration_ set, so Send can dereference it without a check.
void CdoMessage::setConfiguration(const Ref<CdoConfiguration>& c) {
  if (!c) throw AutoError(err::ObjectRequired);
  configuration_ = c;
}

void CdoMessage::Send() {
  // All six lists are parsed first, so a malformed or multi-line address field raises before the
  // other checks.
  std::vector<MailAddress> from = parseAddressList(from_, "From");
  std::vector<MailAddress> sender = parseAddressList(sender_, "Sender");
  std::vector<MailAddress> to = parseAddressList(to_, "To");
  std::vector<MailAddress> cc = parseAddressList(cc_, "Cc");
  std::vector<MailAddress> bcc = parseAddressList(bcc_, "Bcc");
  std::vector<MailAddress> replyTo = parseAddressList(replyTo_, "ReplyTo");
  // A CR or LF in the subject would start new header lines.
  if (subject_.find_first_of("\r\n") != std::string::npos)
    cdoError(cdo::kInvalidArgument, "The Subject field holds a line break; a message field cannot add header lines to the message.");
  if (from.empty() && sender.empty())
    cdoError(cdo::kFromMissing, "At least one of the From or Sender fields is required, and neither was found.");
  if (to.empty() && cc.empty() && bcc.empty())
    cdoError(cdo::kRecipientMissing, "At least one recipient is required, but none were found.");
  SmtpSettings settings = smtpSettings(*configuration_->Fields());

  SmtpEnvelope env;
  // The envelope sender is the first Sender address when there is one, else the first From
  // address. The check above guarantees that one of the two lists is non-empty.
  env.from = (sender.empty() ? from : sender).front().address;
  // Recipients from To, Cc and Bcc are kept in order and de-duplicated case-insensitively. For
  // example, To "A@x" with Cc "a@x" sends one RCPT, for "A@x". Bcc addresses reach only the
  // envelope and never a header.
  for (const auto* list : {&to, &cc, &bcc})
    for (const MailAddress& a : *list) {
      bool seen = false;
      for (const std::string& r : env.recipients) seen |= text::iequals(r, a.address);
      if (!seen) env.recipients.push_back(a.address);
    }

  std::string& m = env.message;
  m += mime::headerLine("Date", mime::mailDate(std::time(nullptr)));
  // When From is empty, Sender fills the From header. A separate Sender header is written only
  // when both fields are set.
  m += mime::headerLine("From", addressHeader(from.empty() ? sender : from));
  if (!from.empty() && !sender.empty()) m += mime::headerLine("Sender", addressHeader(sender));
  if (!to.empty()) m += mime::headerLine("To", addressHeader(to));
  if (!cc.empty()) m += mime::headerLine("Cc", addressHeader(cc));
  if (!replyTo.empty()) m += mime::headerLine("Reply-To", addressHeader(replyTo));
  if (!subject_.empty()) m += mime::headerLine("Subject", subjectHeader(subject_));
  // The Message-ID domain is the text after the last '@' of the envelope sender, such as
  // "<…@example.com>". parseAddressList only returns addresses containing an '@', so rfind finds
  // one.
  m += mime::headerLine("Message-ID", "<" + randomHex(16) + "@" + env.from.substr(env.from.rfind('@') + 1) + ">");
  m += "MIME-Version: 1.0\r\n";
  // With both bodies, the message is multipart/alternative, with the plain text first and the HTML
  // last, since readers prefer the last alternative.
  if (!html_.empty() && !text_.empty()) {
    // "=_" never occurs in quoted-printable or base64 text, so the boundary cannot either.
    std::string boundary = "----=_Part_" + randomHex(12);
    // headerLine already ends its line with CR LF. The extra CR LF is the blank line that ends the
    // message headers.
    m += mime::headerLine("Content-Type", "multipart/alternative; boundary=\"" + boundary + "\"") + "\r\n";
    m += "This is a multi-part message in MIME format.\r\n";
    m += "\r\n--" + boundary + "\r\n" + bodyPart("text/plain", text_, *body_);
    m += "\r\n--" + boundary + "\r\n" + bodyPart("text/html", html_, *body_);
    m += "\r\n--" + boundary + "--\r\n";
  } else {
    // With a single body, HTML wins when it is set. When both bodies are empty, an empty
    // text/plain body is sent. bodyPart's Content-Type lines continue the message header block.
    m += bodyPart(html_.empty() ? "text/plain" : "text/html", html_.empty() ? text_ : html_, *body_);
  }
  sendSmtp(settings, env);
}

// There is one part, whose Charset and ContentTransferEncoding apply to both the text and the HTML
// body.
const MemberTable& CdoBodyPart::members() {
  static const MemberTable t("IBodyPart", {
      prop("Charset", &CdoBodyPart::Charset, &CdoBodyPart::setCharset),
      prop("ContentTransferEncoding", &CdoBodyPart::ContentTransferEncoding, &CdoBodyPart::setContentTransferEncoding),
  });
  return t;
}

// BodyPart, TextBodyPart and HTMLBodyPart all return body_, so setting either named part changes
// the other too.
const MemberTable& CdoMessage::members() {
  static const MemberTable t("IMessage", {
      prop("From", &CdoMessage::From, &CdoMessage::setFrom),
      prop("Sender", &CdoMessage::Sender, &CdoMessage::setSender),
      prop("To", &CdoMessage::To, &CdoMessage::setTo),
      prop("Cc", &CdoMessage::Cc, &CdoMessage::setCc),
      prop("Bcc", &CdoMessage::Bcc, &CdoMessage::setBcc),
      prop("ReplyTo", &CdoMessage::ReplyTo, &CdoMessage::setReplyTo),
      prop("Subject", &CdoMessage::Subject, &CdoMessage::setSubject),
      prop("TextBody", &CdoMessage::TextBody, &CdoMessage::setTextBody),
      prop("HTMLBody", &CdoMessage::HTMLBody, &CdoMessage::setHTMLBody),
      prop("Configuration", &CdoMessage::Configuration, &CdoMessage::setConfiguration),
      prop("BodyPart", &CdoMessage::BodyPart),
      prop("TextBodyPart", &CdoMessage::BodyPart),
      prop("HTMLBodyPart", &CdoMessage::BodyPart),
      method("Send", &CdoMessage::Send),
  });
  return t;
}

}  // namespace vareru::asp
