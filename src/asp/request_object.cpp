/*
 * Gives a page the parts of one HTTP request as collections that are built from request_ on first
 * use and then cached, so later calls return the same object. Because the code page is read at
 * that first use, setCodePage affects only collections not yet built. Form and BinaryRead exclude
 * each other through form_ and binaryRead_. Item searches QueryString, Form, Cookies and
 * ServerVariables in turn. request_ is a reference, so the HttpRequest must outlive this object.
 */
#include "asp/request_object.h"

#include "core/text.h"
#include "core/variant_convert.h"

namespace vareru::asp {

namespace {

constexpr const char* kSource = "Request object";

// The status of an ASP error raised by a Request member.
[[noreturn]] void aspError(const char* code, const std::string& text) {
  // All Request errors share one number, and only the message, such as "ASP 0207: ...", tells them
  // apart.
  throw AutoError(static_cast<int32_t>(0x80004005u), std::string(code) + ": " + text, kSource);
}

// "User-Agent" -> "HTTP_USER_AGENT".
std::string cgiName(std::string_view header) {
  std::string out = "HTTP_";
  // Hyphens become underscores, letters are upper-cased and other characters stay, so
  // "x-forwarded-for" gives "HTTP_X_FORWARDED_FOR".
  for (char c : header) out += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

Request::Request(const HttpRequest& request, ScriptLocation location, int32_t codePage)
    : request_(request), location_(std::move(location)), codePage_(codePage) {}

void Request::setLocation(ScriptLocation location) {
  location_ = std::move(location);
  // Only ServerVariables depends on the location, so only it is dropped and rebuilt on its next
  // use; the other cached collections are kept.
  variables_.reset();
}

Ref<RequestCollection> Request::QueryString() {
  if (!query_) {
    query_ = makeRef<RequestCollection>(request_.rawQuery);
    query_->parseEncoded(request_.rawQuery, '&', codePage_);
  }
  return query_;
}

Ref<RequestCollection> Request::Form() {
  if (!form_) {
    if (binaryRead_)
      aspError("ASP 0207", "Cannot use Request.Form collection after calling BinaryRead.");
    const std::string* type = request_.header("Content-Type");
    // Matched case-insensitively by prefix, so a "; charset=..." suffix still counts. Any other
    // type leaves Form empty but still sets form_, and that alone makes a later BinaryRead fail.
    bool urlEncoded = type && text::lower(*type).starts_with("application/x-www-form-urlencoded");
    form_ = makeRef<RequestCollection>(urlEncoded ? request_.body : std::string());
    if (urlEncoded) form_->parseEncoded(request_.body, '&', codePage_);
  }
  return form_;
}

Ref<RequestCookies> Request::Cookies() {
  if (!cookies_) {
    cookies_ = makeRef<RequestCookies>();
    // Every Cookie header feeds the one collection, so cookies split over several headers all
    // appear.
    for (const auto& [name, value] : request_.headers)
      if (text::iequals(name, "Cookie")) cookies_->parseHeader(value, codePage_);
  }
  return cookies_;
}

Ref<RequestCollection> Request::ClientCertificate() {
  if (!certificate_) certificate_ = makeRef<RequestCollection>();
  return certificate_;
}

Ref<RequestCollection> Request::ServerVariables() {
  if (variables_) return variables_;
  auto v = makeRef<RequestCollection>();
  const HttpRequest& r = request_;
  std::string allHttp, allRaw;
  // ALL_HTTP lists headers under their CGI names on "\n"-ended lines, while ALL_RAW keeps the
  // names as sent, with ": " and CRLF.
  for (const auto& [name, value] : r.headers) {
    allHttp += cgiName(name) + ":" + value + "\n";
    allRaw += name + ": " + value + "\r\n";
  }
  auto header = [&](const char* name) {
    const std::string* h = r.header(name);
    return h ? *h : std::string();
  };
  std::string port = std::to_string(r.serverPort);
  v->add("ALL_HTTP", allHttp);
  v->add("ALL_RAW", allRaw);
  v->add("APPL_MD_PATH", "/LM/W3SVC/1/ROOT");
  v->add("APPL_PHYSICAL_PATH", location_.siteFolder);
  v->add("AUTH_PASSWORD", "");
  v->add("AUTH_TYPE", "");
  v->add("AUTH_USER", "");
  v->add("CONTENT_LENGTH", std::to_string(r.body.size()));
  v->add("CONTENT_TYPE", header("Content-Type"));
  v->add("GATEWAY_INTERFACE", "CGI/1.1");
  v->add("HTTPS", r.https ? "on" : "off");
  v->add("INSTANCE_ID", "1");
  v->add("LOCAL_ADDR", r.localAddr);
  v->add("LOGON_USER", "");
  v->add("PATH_INFO", location_.virtualPath);
  v->add("PATH_TRANSLATED", location_.physicalPath);
  v->add("QUERY_STRING", r.rawQuery);
  v->add("REMOTE_ADDR", r.remoteAddr);
  v->add("REMOTE_HOST", r.remoteAddr);
  v->add("REMOTE_PORT", std::to_string(r.remotePort));
  v->add("REMOTE_USER", "");
  v->add("REQUEST_METHOD", r.method);
  v->add("SCRIPT_NAME", location_.virtualPath);
  v->add("SERVER_NAME", r.serverName());
  v->add("SERVER_PORT", port);
  v->add("SERVER_PORT_SECURE", r.https ? "1" : "0");
  v->add("SERVER_PROTOCOL", r.protocol);
  v->add("SERVER_SOFTWARE", "Vareru-ASP");
  v->add("URL", location_.virtualPath);
  // Path "/a.asp" with query "x=1" gives "/a.asp?x=1"; with no query it is just the path.
  v->add("HTTP_URL", r.path + (r.rawQuery.empty() ? "" : "?" + r.rawQuery));
  // Headers are added after the fixed variables and only under unused names, so a "Url" header
  // cannot replace HTTP_URL, and a repeated header keeps its first value.
  for (const auto& [name, value] : r.headers)
    if (!v->find(cgiName(name))) v->add(cgiName(name), value);
  variables_ = v;
  return variables_;
}

Variant Request::BinaryRead(Variant& count) {
  // The body can be consumed only once: any earlier Form access, even one that found no form data,
  // forbids reading it raw.
  if (form_) aspError("ASP 0206", "Cannot call BinaryRead after using Request.Form collection.");
  binaryRead_ = true;
  int32_t want = toLong(count);
  if (want < 0) throw AutoError(err::InvalidProcedureCall);
  // readPos_ never passes the body size, so this subtraction cannot wrap. With a 10-byte body,
  // readPos_ 6 and count 8, n is 4 and the next call returns nothing.
  size_t n = std::min(static_cast<size_t>(want), request_.body.size() - readPos_);
  Variant out = Variant::fromBytes(request_.body.data() + readPos_, n);
  readPos_ += n;
  count = Variant(static_cast<int32_t>(n));
  return out;
}

Variant Request::Item(const Variant& nameArg) {
  if (nameArg.isMissing()) throw AutoError(err::WrongArgCount);
  std::string name = toString(valueOf(nameArg));
  if (const auto* v = QueryString()->find(name)) return Variant(makeRef<StringList>(*v));
  // Skipping Form after BinaryRead keeps Item from raising the ASP 0207 error that Form() would
  // throw.
  if (!binaryRead_)
    if (const auto* v = Form()->find(name)) return Variant(makeRef<StringList>(*v));
  if (Cookies()->rawValue(name)) return Cookies()->Item(Variant(name));
  // A miss everywhere builds and caches every server variable, then yields Empty.
  if (const auto* v = ServerVariables()->find(name)) return Variant(makeRef<StringList>(*v));
  return Variant();
}

const MemberTable& Request::members() {
  // Item's default argument is Missing, which Item rejects with WrongArgCount, so a name is
  // required.
  static const MemberTable t("Request", {
      method("Item", &Request::Item, {Variant::missing()}).asDefault(),
      method("QueryString", &Request::QueryString),
      method("Form", &Request::Form),
      method("Cookies", &Request::Cookies),
      method("ServerVariables", &Request::ServerVariables),
      method("ClientCertificate", &Request::ClientCertificate),
      prop("TotalBytes", &Request::TotalBytes),
      method("BinaryRead", &Request::BinaryRead),
  });
  return t;
}

}  // namespace vareru::asp
