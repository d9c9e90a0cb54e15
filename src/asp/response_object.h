#pragma once
// The Response object: what the page sends back. Output is buffered for the whole page and
// sent when it ends; Flush marks the headers as sent (they cannot change afterwards, and Clear
// no longer takes back what was flushed), as on a server that streams. Header values and
// redirect targets that hold a line break are refused, so a page cannot be made to split the
// response.
#include <optional>
#include <string>
#include <vector>

#include "asp/http_exchange.h"
#include "core/member_table.h"

namespace vareru::asp {

// A cookie the page sets.
class ResponseCookie : public AutoClass<ResponseCookie> {
 public:
  static const MemberTable& members();
  explicit ResponseCookie(std::string name) : name_(std::move(name)) {}
  // No key: the cookie's value (dropping its keys); with a key, that key's value.
  Variant Item(const Variant& key) const;
  void setItem(const Variant& key, const Variant& value);
  bool HasKeys() const { return !keys_.empty(); }
  void setExpires(Date d) { expires_ = d.serial; }
  std::string Domain() const { return domain_; }
  void setDomain(const std::string& d);
  std::string Path() const { return path_; }
  void setPath(const std::string& p);
  bool Secure() const { return secure_; }
  void setSecure(bool s) { secure_ = s; }
  bool HttpOnly() const { return httpOnly_; }
  void setHttpOnly(bool h) { httpOnly_ = h; }
  const std::string& name() const { return name_; }
  // The Set-Cookie header value.
  std::string headerValue() const;

 private:
  std::string name_, value_, domain_, path_ = "/";
  std::vector<std::pair<std::string, std::string>> keys_;
  std::optional<double> expires_;
  bool secure_ = false;
  bool httpOnly_ = false;
};

class ResponseCookies : public AutoClass<ResponseCookies> {
 public:
  static const MemberTable& members();
  // The cookie of that name, created when the page names it first.
  Ref<ResponseCookie> Item(const std::string& name);
  void setItem(const std::string& name, const Variant& value);
  int32_t Count() const { return static_cast<int32_t>(list_.size()); }
  std::string Key(int32_t index) const;
  Ref<AutoEnumerator> newEnum() override;
  const std::vector<Ref<ResponseCookie>>& list() const { return list_; }
  // Set before the page runs (the session cookie); kept when the page clears its own.
  bool hasCookie(std::string_view name) const;

 private:
  std::vector<Ref<ResponseCookie>> list_;
};

class Response : public AutoClass<Response> {
 public:
  static const MemberTable& members();
  // The number that Response.End raises to stop the page; the runner treats it as a normal end.
  static constexpr int32_t kEndNumber = static_cast<int32_t>(0x800A9C68u);

  explicit Response(int32_t codePage);

  void Write(const Variant& value);
  void BinaryWrite(const Variant& data);
  void WriteBlock(int32_t index);
  void Redirect(const std::string& url);
  [[noreturn]] void End();
  void Clear();
  void Flush();
  bool Buffer() const { return buffer_; }
  void setBuffer(bool b);
  std::string ContentType() const { return contentType_; }
  void setContentType(const std::string& t);
  std::string Charset() const { return charset_; }
  void setCharset(const std::string& c);
  int32_t CodePage() const { return codePage_; }
  void setCodePage(int32_t cp);
  int32_t LCID() const { return lcid_; }
  void setLCID(int32_t lcid) { lcid_ = lcid; }
  std::string Status() const;
  void setStatus(const std::string& s);
  void AddHeader(const std::string& name, const std::string& value);
  void AppendToLog(const std::string& text);
  Ref<ResponseCookies> CookiesOf() const { return cookies_; }
  void setCookie(const std::string& name, const Variant& value) { cookies_->setItem(name, value); }
  std::string CacheControl() const { return cacheControl_; }
  void setCacheControl(const std::string& c);
  int32_t Expires() const { return expiresMinutes_.value_or(0); }
  void setExpires(int32_t minutes);
  Date ExpiresAbsolute() const { return Date{expiresAbsolute_.value_or(0)}; }
  void setExpiresAbsolute(Date d);
  bool IsClientConnected() const { return true; }

  // C++ side.
  void setBlocks(const std::vector<std::string>* blocks) { blocks_ = blocks; }
  const std::vector<std::string>* blocks() const { return blocks_; }
  bool ended() const { return ended_; }
  // Drops the page's output for an error page (headers and cookies set so far stay).
  void discardForError();
  // Builds the HTTP response (moves the output out).
  void finish(HttpResponse& out, bool headOnly);
  const std::string& log() const { return log_; }
  std::string& body() { return body_; }

 private:
  void requireHeadersOpen(const char* what) const;
  std::string body_;
  size_t flushedSize_ = 0;
  bool flushed_ = false;
  bool ended_ = false;
  bool buffer_ = true;
  int status_ = 200;
  std::string reason_ = "OK";
  std::string contentType_ = "text/html";
  std::string charset_;
  int32_t codePage_;
  int32_t lcid_ = 1033;
  std::string cacheControl_;
  std::optional<int32_t> expiresMinutes_;
  std::optional<double> expiresAbsolute_;
  std::vector<std::pair<std::string, std::string>> headers_;
  Ref<ResponseCookies> cookies_;
  const std::vector<std::string>* blocks_ = nullptr;
  std::string log_;
};

// The text of an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") for seconds since 1970.
std::string httpDate(int64_t unixSeconds);
// An OLE date serial (taken as UTC) as seconds since 1970.
int64_t unixSecondsOf(double serial);

}  // namespace vareru::asp
