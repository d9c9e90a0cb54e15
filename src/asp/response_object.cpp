/*
 * Gathers a page's reply: output accumulates in body_, while status, headers, cache settings and
 * cookies sit in fields until finish turns them into an HttpResponse. Flush only records how much
 * output is committed (flushedSize_) and sets flushed_. After that, setters that affect headers
 * refuse through requireHeadersOpen, and Clear, Redirect and discardForError cut the body back
 * only to the committed length. Text bound for a header line is checked for CR, LF and NUL before
 * it is stored. ResponseCookies creates a ResponseCookie for each name the page mentions, and each
 * one becomes a Set-Cookie header.
 */
#include "asp/response_object.h"

#include <cmath>
#include <ctime>

#include "asp/web_text.h"
#include "core/date_time.h"
#include "core/text.h"
#include "core/variant_convert.h"
#include "vbscript/lang/run_state.h"

namespace vareru::asp {

namespace {

constexpr const char* kSource = "Response object";

[[noreturn]] void aspError(const char* code, const std::string& text) {
  throw AutoError(static_cast<int32_t>(0x80004005u), std::string(code) + ": " + text, kSource);
}

// A value that goes into a header line: a line break would end the header and let the rest
// be read as headers or a body of the page author's choosing.
void refuseLineBreaks(const std::string& value, const char* what) {
  if (value.find_first_of("\r\n") != std::string::npos || value.find('\0') != std::string::npos)
    aspError("ASP 0156", std::string(what) + " may not contain a line break.");
}

bool validHeaderName(std::string_view name) {
  if (name.empty()) return false;
  // With signed char, bytes above 127 are negative and fail c <= 32; with unsigned char they fail
  // c >= 127. Either way any non-ASCII byte is refused, as are space, controls and separators:
  // "X-Powered-By" passes, "X Powered" fails.
  for (char c : name)
    if (c <= 32 || c >= 127 || c == ':' || c == '(' || c == ')' || c == ',' || c == ';' || c == '"' || c == '/' ||
        c == '[' || c == ']' || c == '?' || c == '=' || c == '{' || c == '}' || c == '\\' || c == '<' || c == '>' ||
        c == '@')
      return false;
  return true;
}

// Cookie names and values are URL-encoded when written, as the ASP runtime writes them.
std::string cookieText(std::string_view s) { return urlEncode(s); }

}  // namespace

int64_t unixSecondsOf(double serial) {
  // After toLinear, the serial is shifted so that 25569 maps to zero, and days become seconds
  // rounded to the nearest; 25570.5 gives 129600.
  return static_cast<int64_t>(std::llround((datetime::toLinear(serial) - 25569.0) * 86400.0));
}

std::string httpDate(int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  // gmtime_r yields UTC, and the day and month names come from strftime, so they follow the
  // current C locale.
  gmtime_r(&tt, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return buf;
}

// ---- cookies

Variant ResponseCookie::Item(const Variant& key) const {
  // Without a key this returns value_, which a keyed assignment clears, so a cookie with keys
  // reads as "" here. An unknown key also gives "" rather than Empty.
  if (key.isMissing()) return Variant(value_);
  std::string k = toString(valueOf(key));
  for (const auto& [name, value] : keys_)
    if (text::iequals(name, k)) return Variant(value);
  return Variant(std::string());
}

void ResponseCookie::setItem(const Variant& key, const Variant& value) {
  std::string v = toString(valueOf(value));
  if (key.isMissing()) {
    value_ = std::move(v);
    // A whole-value assignment drops every key, so the cookie is written plainly.
    keys_.clear();
    return;
  }
  std::string k = toString(valueOf(key));
  // A key assignment clears the plain value, so a cookie holds either a value or keys, never both.
  value_.clear();
  // Keys match case-insensitively; a match keeps its first spelling and position, and a new key
  // goes to the end.
  for (auto& [name, old] : keys_)
    if (text::iequals(name, k)) {
      old = std::move(v);
      return;
    }
  keys_.emplace_back(std::move(k), std::move(v));
}

void ResponseCookie::setDomain(const std::string& d) {
  // Domain and path enter the header unencoded, unlike the name and values, which is why line
  // breaks are refused here.
  refuseLineBreaks(d, "A cookie domain");
  domain_ = d;
}

void ResponseCookie::setPath(const std::string& p) {
  refuseLineBreaks(p, "A cookie path");
  path_ = p;
}

std::string ResponseCookie::headerValue() const {
  // Keys "x"="1" then "y"="2" on cookie "c" give "c=x=1&y=2; path=/"; only the names and values
  // pass through cookieText, not the "=" and "&" between them.
  std::string out = cookieText(name_) + "=";
  if (keys_.empty()) {
    out += cookieText(value_);
  } else {
    for (size_t i = 0; i < keys_.size(); ++i)
      out += (i ? "&" : "") + cookieText(keys_[i].first) + "=" + cookieText(keys_[i].second);
  }
  if (expires_) out += "; expires=" + httpDate(unixSecondsOf(*expires_));
  if (!domain_.empty()) out += "; domain=" + domain_;
  // The path is written every time, as "/" unless the page set another.
  out += "; path=" + path_;
  if (secure_) out += "; secure";
  if (httpOnly_) out += "; HttpOnly";
  return out;
}

const MemberTable& ResponseCookie::members() {
  static const MemberTable t("IWriteCookie", {
      raw("Item",
          [](AutoObject& o, std::span<Variant> a) -> Variant {
            return static_cast<ResponseCookie&>(o).Item(a.empty() ? Variant::missing() : a[0]);
          },
          [](AutoObject& o, std::span<Variant> a) -> Variant {
            auto& c = static_cast<ResponseCookie&>(o);
            // One argument sets the whole value, as in Response.Cookies("c") = v; two set one key,
            // as in Response.Cookies("c")("k") = v.
            if (a.size() == 1) c.setItem(Variant::missing(), a[0]);
            else if (a.size() == 2) c.setItem(a[0], a[1]);
            else throw AutoError(err::WrongArgCount);
            return Variant();
          })
          .asDefault(),
      prop("HasKeys", &ResponseCookie::HasKeys),
      raw("Expires", nullptr,
          [](AutoObject& o, std::span<Variant> a) -> Variant {
            // Expires has no getter, and a.back() is the assigned value, after any index
            // arguments.
            static_cast<ResponseCookie&>(o).setExpires(toDate(a.back()));
            return Variant();
          }),
      prop("Domain", &ResponseCookie::Domain, &ResponseCookie::setDomain),
      prop("Path", &ResponseCookie::Path, &ResponseCookie::setPath),
      prop("Secure", &ResponseCookie::Secure, &ResponseCookie::setSecure),
      prop("HttpOnly", &ResponseCookie::HttpOnly, &ResponseCookie::setHttpOnly),
  });
  return t;
}

// Looking up a name creates the cookie, so even reading an unset cookie adds a Set-Cookie header
// at finish.
Ref<ResponseCookie> ResponseCookies::Item(const std::string& name) {
  for (const auto& c : list_)
    if (text::iequals(c->name(), name)) return c;
  list_.push_back(makeRef<ResponseCookie>(name));
  return list_.back();
}

bool ResponseCookies::hasCookie(std::string_view name) const {
  for (const auto& c : list_)
    if (text::iequals(c->name(), name)) return true;
  return false;
}

void ResponseCookies::setItem(const std::string& name, const Variant& value) {
  Item(name)->setItem(Variant::missing(), value);
}

std::string ResponseCookies::Key(int32_t index) const {
  // Key is 1-based: index 1 is the first cookie created.
  if (index < 1 || static_cast<size_t>(index) > list_.size()) throw AutoError(err::SubscriptOutOfRange);
  return list_[static_cast<size_t>(index - 1)]->name();
}

Ref<AutoEnumerator> ResponseCookies::newEnum() {
  // The enumerator gets a copy of the names, so cookies created during For Each are not visited.
  std::vector<Variant> names;
  for (const auto& c : list_) names.emplace_back(c->name());
  return makeRef<ListEnumerator>(std::move(names));
}

const MemberTable& ResponseCookies::members() {
  static const MemberTable t("IRequestDictionary", {
      prop("Item", &ResponseCookies::Item, &ResponseCookies::setItem).asDefault(),
      prop("Count", &ResponseCookies::Count),
      prop("Key", &ResponseCookies::Key),
  });
  return t;
}

// ---- Response

Response::Response(int32_t codePage) : codePage_(codePage), cookies_(makeRef<ResponseCookies>()) {}

void Response::Write(const Variant& value) {
  Variant v = valueOf(value);
  if (v.isNull()) return;
  // Strings under the UTF-8 code page are appended as stored. Anything else is converted to text
  // and encoded for the code page, and Null writes nothing.
  if (v.isString() && codePage_ == kCodePageUtf8) body_ += v.stringValue();
  else body_ += encodeResponseText(toString(v), codePage_);
}

void Response::BinaryWrite(const Variant& data) {
  Variant v = valueOf(data);
  // Strings and byte arrays go out as their bytes, and other arrays as one toByte per element.
  // Null and Empty write nothing; any other type raises TypeMismatch.
  if (v.isString() || v.isByteArray()) {
    body_ += v.bytesValue();
  } else if (const SafeArray* a = v.arrayValue()) {
    for (const Variant& e : a->data()) body_ += static_cast<char>(toByte(e));
  } else if (!v.isNull() && !v.isEmpty()) {
    throw AutoError(err::TypeMismatch);
  }
}

void Response::WriteBlock(int32_t index) {
  // Needs setBlocks first; the index is 0-based into that list.
  if (!blocks_ || index < 0 || static_cast<size_t>(index) >= blocks_->size()) throw AutoError(err::InvalidProcedureCall);
  body_ += (*blocks_)[static_cast<size_t>(index)];
}

void Response::requireHeadersOpen(const char* what) const {
  if (flushed_) aspError("ASP 0156", std::string("The HTTP headers are already written to the client browser. ") + what +
                                         " must be changed before the page content is flushed.");
}

void Response::Redirect(const std::string& url) {
  // Both checks run before anything changes, so a refused redirect leaves the body, status and
  // headers as they were.
  refuseLineBreaks(url, "A redirect target");
  requireHeadersOpen("A redirect");
  // Unflushed output is dropped, so after what was already flushed the body holds only the
  // redirect page.
  body_.resize(flushedSize_);
  status_ = 302;
  reason_ = "Object moved";
  headers_.emplace_back("Location", url);
  std::string safe = htmlEncode(url);
  body_ += "<head><title>Object moved</title></head>\r\n<body><h1>Object Moved</h1>This object may be found <a HREF=\"" +
           safe + "\">here</a>.</body>\r\n";
  // End throws, so nothing after Redirect in the page runs.
  End();
}

void Response::End() {
  ended_ = true;
  // ended_ is set before the throw, so the host can still tell that the page stopped itself.
  throw vbs::ScriptAbort{AutoError(kEndNumber, "Response.End", kSource)};
}

void Response::Clear() {
  if (!buffer_) aspError("ASP 0159", "Buffering is off: Response.Clear needs Response.Buffer to be True.");
  // Output already flushed stays; only what came after it is removed.
  body_.resize(flushedSize_);
}

void Response::Flush() {
  // With buffering off, Flush marks nothing, so headers stay changeable.
  if (!buffer_) return;
  flushed_ = true;
  flushedSize_ = body_.size();
}

void Response::setBuffer(bool b) {
  // After a flush, setting Buffer to its current value is allowed; only a change is refused.
  if (flushed_ && b != buffer_) requireHeadersOpen("Response.Buffer");
  buffer_ = b;
}

void Response::setContentType(const std::string& t) {
  refuseLineBreaks(t, "Response.ContentType");
  requireHeadersOpen("Response.ContentType");
  contentType_ = t;
}

void Response::setCharset(const std::string& c) {
  refuseLineBreaks(c, "Response.Charset");
  requireHeadersOpen("Response.Charset");
  charset_ = c;
}

void Response::setCodePage(int32_t cp) {
  if (!supportedCodePage(cp))
    throw AutoError(err::InvalidProcedureCall,
                    "Code page " + std::to_string(cp) + " is not available here (65001, 1252, 28591 and 20127 are).", kSource);
  codePage_ = cp;
}

std::string Response::Status() const { return std::to_string(status_) + " " + reason_; }

void Response::setStatus(const std::string& s) {
  refuseLineBreaks(s, "Response.Status");
  requireHeadersOpen("Response.Status");
  // " 404  Not Found " trims to "404  Not Found", giving num "404", code 404 and reason "Not
  // Found"; "404" alone leaves the reason empty.
  std::string_view v = text::trimSpaces(s);
  size_t sp = v.find(' ');
  std::string_view num = v.substr(0, sp);
  int code = 0;
  // A non-digit sets code to 1000, which fails the range test, and num must be exactly three
  // characters: "4x4" and "1000" fail, and "099" fails as below 100.
  for (char c : num) code = std::isdigit(static_cast<unsigned char>(c)) && code < 1000 ? code * 10 + (c - '0') : 1000;
  if (num.size() != 3 || code < 100 || code > 999) aspError("ASP 0101", "The status '" + s + "' is not a valid HTTP status.");
  status_ = code;
  reason_ = sp == std::string_view::npos ? std::string() : std::string(text::trimSpaces(v.substr(sp + 1)));
}

void Response::AddHeader(const std::string& name, const std::string& value) {
  if (!validHeaderName(name)) aspError("ASP 0156", "'" + name + "' is not a valid header name.");
  refuseLineBreaks(value, "A header value");
  requireHeadersOpen("Headers");
  // Headers are kept in the order added and written after the cookies, so a name the page repeats
  // produces repeated headers.
  headers_.emplace_back(name, value);
}

void Response::AppendToLog(const std::string& text) {
  refuseLineBreaks(text, "A log entry");
  log_ += text;
}

void Response::setCacheControl(const std::string& c) {
  refuseLineBreaks(c, "Response.CacheControl");
  requireHeadersOpen("Response.CacheControl");
  cacheControl_ = c;
}

void Response::setExpires(int32_t minutes) {
  requireHeadersOpen("Response.Expires");
  expiresMinutes_ = minutes;
  // Expires and ExpiresAbsolute exclude each other: setting either one clears the other, so the
  // last one set wins.
  expiresAbsolute_.reset();
}

void Response::setExpiresAbsolute(Date d) {
  requireHeadersOpen("Response.ExpiresAbsolute");
  expiresAbsolute_ = d.serial;
  expiresMinutes_.reset();
}

void Response::discardForError() {
  // Keeps flushed output, headers, cookies and charset, while status and type become those of a
  // 500 HTML page.
  body_.resize(flushedSize_);
  status_ = 500;
  reason_ = "Internal Server Error";
  contentType_ = "text/html";
}

void Response::finish(HttpResponse& out, bool headOnly) {
  out.status = status_;
  out.reason = reason_;
  std::string type = contentType_;
  std::string charset = charset_;
  // Without a charset the browser guesses, and a guess other than the page's code page garbles
  // every character past ASCII and the form posts that come back.
  if (charset.empty() && codePage_ == kCodePageUtf8 && text::lower(type).starts_with("text/")) charset = "utf-8";
  if (!charset.empty()) type += "; charset=" + charset;
  // Order: Content-Type, Cache-Control, Expires, one Set-Cookie per cookie in creation order, then
  // the page's headers, which are moved out.
  out.headers.emplace_back("Content-Type", type);
  if (!cacheControl_.empty()) out.headers.emplace_back("Cache-Control", cacheControl_);
  // A relative expiry is counted from finish time: Expires = 10 gives now plus 600 seconds.
  if (expiresMinutes_) out.headers.emplace_back("Expires", httpDate(std::time(nullptr) + int64_t{*expiresMinutes_} * 60));
  if (expiresAbsolute_) out.headers.emplace_back("Expires", httpDate(unixSecondsOf(*expiresAbsolute_)));
  for (const auto& c : cookies_->list()) out.headers.emplace_back("Set-Cookie", c->headerValue());
  for (auto& h : headers_) out.headers.push_back(std::move(h));
  // A HEAD request gets only the headers, but body_ is emptied either way.
  if (!headOnly) out.body = std::move(body_);
  body_.clear();
}

const MemberTable& Response::members() {
  // Cookies maps its getter to the collection and its setter to a whole-value assignment of one
  // cookie.
  static const MemberTable t("Response", {
      method("Write", &Response::Write),
      method("BinaryWrite", &Response::BinaryWrite),
      method("WriteBlock", &Response::WriteBlock),
      method("Redirect", &Response::Redirect),
      method("End", &Response::End),
      method("Clear", &Response::Clear),
      method("Flush", &Response::Flush),
      prop("Buffer", &Response::Buffer, &Response::setBuffer),
      prop("ContentType", &Response::ContentType, &Response::setContentType),
      prop("Charset", &Response::Charset, &Response::setCharset),
      prop("CodePage", &Response::CodePage, &Response::setCodePage),
      prop("LCID", &Response::LCID, &Response::setLCID),
      prop("Status", &Response::Status, &Response::setStatus),
      method("AddHeader", &Response::AddHeader),
      method("AppendToLog", &Response::AppendToLog),
      prop("Cookies", &Response::CookiesOf, &Response::setCookie),
      prop("CacheControl", &Response::CacheControl, &Response::setCacheControl),
      prop("Expires", &Response::Expires, &Response::setExpires),
      prop("ExpiresAbsolute", &Response::ExpiresAbsolute, &Response::setExpiresAbsolute),
      prop("IsClientConnected", &Response::IsClientConnected),
  });
  return t;
}

}  // namespace vareru::asp
