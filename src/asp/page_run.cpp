/*
 * Drives one request through a page. run looks up the compiled program, builds the Request,
 * Response, Server and Application objects, opens the session, fires Session_OnStart and executes
 * the script. It then writes an error page if a failure was recorded, saves or drops the session,
 * sets the session cookie and lets Response fill the HTTP response. execute and runEvent each run
 * a PageScript with the intrinsic objects attached, and Nesting keeps pages_, scripts_ and
 * Response's literal blocks matched to the innermost running program. A script error becomes a
 * PageFailure through fail, which keeps the first failure and aborts every script above it.
 * makeObjects has to run before any script, since addObjects hands out the objects it makes.
 */
#include "asp/page_run.h"

#include <cstdio>
#include <ctime>

#include "asp/page_error.h"
#include "asp/web_text.h"
#include "core/class_factory.h"
#include "core/text.h"
#include "vbscript/lang/run_state.h"
#include "vbscript/lib/runtime_objects.h"

namespace vareru::asp {

namespace fs = std::filesystem;

namespace {

// Raised through the scripts of the pages above a failing page (Server.Execute): they stop
// at once, and the failure recorded for the request is what the error page shows.
constexpr int32_t kPageFailed = static_cast<int32_t>(0x800A9C69u);

// Formats an error number as eight lowercase hex digits. A positive number below 65536 is first
// placed under 0x800A0000, so runtime error 13 becomes 0x800A000D and shows as "800a000d". A
// negative number, already in that form, keeps its bits.
std::string hexCode(int32_t number) {
  uint32_t n = static_cast<uint32_t>(number);
  // Script runtime errors are shown as the HRESULTs the engine reports them with.
  if (number > 0 && number < 65536) n = 0x800A0000u | static_cast<uint32_t>(number);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", n);
  return buf;
}

// Returns the value of the first cookie named exactly `name` (case-sensitive) across all Cookie
// headers, or "" when there is none. For name "S" and header "a=1; S=xyz", the part "S=xyz" has
// '=' right after the name and yields "xyz". A part "SX=1" is skipped because the character after
// the name is not '='.
std::string cookieValue(const HttpRequest& r, std::string_view name) {
  for (const auto& [k, v] : r.headers) {
    if (!text::iequals(k, "Cookie")) continue;
    std::string_view s = v;
    while (!s.empty()) {
      size_t e = s.find(';');
      std::string_view part = s.substr(0, e);
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      if (part.size() > name.size() && part[name.size()] == '=' && part.substr(0, name.size()) == name)
        return std::string(part.substr(name.size() + 1));
      if (e == std::string_view::npos) break;
      s.remove_prefix(e + 1);
    }
  }
  return std::string();
}

// Whether the client reached the site over HTTPS: directly, or through a proxy that ends TLS
// (nginx, HAProxy) and says so in X-Forwarded-Proto (its first entry, the client's side). The
// session cookie is then marked Secure so the browser never sends it over plain HTTP; a client
// that sends the header itself only keeps its own cookie off plain HTTP.
bool overHttps(const HttpRequest& r) {
  if (r.https) return true;
  const std::string* proto = r.header("X-Forwarded-Proto");
  if (!proto) return false;
  // Only the text before the first comma counts, trimmed of spaces: "https, http" gives "https",
  // while "http, https" does not count as HTTPS.
  std::string_view first = std::string_view(*proto).substr(0, proto->find(','));
  while (!first.empty() && first.front() == ' ') first.remove_prefix(1);
  while (!first.empty() && first.back() == ' ') first.remove_suffix(1);
  return text::iequals(first, "https");
}

// Accepts only 32 lowercase hex characters. openSession passes a token to the session store only
// when it passes this test; any other cookie value starts a new session.
bool validToken(std::string_view t) {
  if (t.size() != 32) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

// The timeout starts from the site option and can be changed per request by setScriptTimeout.
PageRun::PageRun(AspSite& site, const HttpRequest& request)
    : site_(site), pool_(&site.connections()), http_(request), timeoutSeconds_(site.options().scriptTimeoutSeconds) {}

PageRun::~PageRun() {
  // application_ is set only once makeObjects has run, hence the check. This releases Application
  // locks still held when run leaves by an exception and skips its own release.
  if (application_) application_->releaseLocks();
}

Ref<AutoObject> PageRun::createObject(const std::string& progId) {
  return vbs::createScriptObject(progId, &site_.classes());
}

void PageRun::setScriptTimeout(int32_t seconds) {
  timeoutSeconds_ = seconds;
  // Only the innermost running script's clock restarts, with the new limit in milliseconds.
  // Scripts built later pick up timeoutSeconds_ when they are created.
  if (!scripts_.empty()) scripts_.back()->restartClock(seconds * 1000);
}

Ref<AutoObject> PageRun::lastError() const {
  // A fresh error object is built on each call, and without a recorded failure its fields keep
  // their defaults. ASPCode is filled only for codes such as "ASP 0113", not for hex script codes
  // such as "800a000d".
  auto e = makeRef<AspErrorInfo>();
  if (failure_) {
    e->ASPCode = failure_->code.starts_with("ASP") ? failure_->code : std::string();
    e->Number = failure_->number;
    e->Category = failure_->category;
    e->File = failure_->file;
    e->Line = failure_->line;
    e->Description = failure_->description;
    e->Source = failure_->lineText;
  }
  return e;
}

void PageRun::fail(PageFailure failure) {
  // Only the first failure is kept, so the abort passing up through outer pages cannot replace the
  // details of the page that actually failed.
  if (!failure_) failure_ = std::move(failure);
  throw vbs::ScriptAbort{AutoError(kPageFailed, "page failed", "Active Server Pages")};
}

// While a program runs, Response writes its literal blocks and Server resolves paths from its
// folder; the outer page's are restored after it (Server.Execute nests).
class PageRun::Nesting {
 public:
  // Saves the blocks Response is using so the destructor can restore them, then points Response at
  // this program's blocks. The destructor pops pages_ and scripts_, also when the script throws,
  // so currentPage and setScriptTimeout follow the innermost page.
  Nesting(PageRun& r, const PageProgram& program, const std::string& virtualPath, PageScript& script)
      : r_(r), blocks_(r.response_->blocks()) {
    r.response_->setBlocks(&program.blocks);
    r.pages_.push_back(virtualPath);
    r.scripts_.push_back(&script);
  }
  ~Nesting() {
    r_.response_->setBlocks(blocks_);
    r_.pages_.pop_back();
    r_.scripts_.pop_back();
  }

 private:
  PageRun& r_;
  const std::vector<std::string>* blocks_;
};

// Request and Response are attached only when there is a request, because application events and
// timed-out Session_OnEnd run without one. Session is attached only when one is given.
void PageRun::addObjects(PageScript& script, bool withRequest, const Ref<Session>& session) {
  if (withRequest) {
    script.addObject("Request", request_);
    script.addObject("Response", response_);
  }
  script.addObject("Server", server_);
  script.addObject("Application", application_);
  if (session) script.addObject("Session", session);
}

void PageRun::execute(const PageProgram& program, const std::string& virtualPath) {
  // The script is built with the current timeout and registered through Nesting before it runs, so
  // setScriptTimeout during the run reaches it.
  PageScript script(program, site_.classes(), timeoutSeconds_ * 1000);
  addObjects(script, true, session_);
  Nesting nesting(*this, program, virtualPath, script);
  try {
    script.run();
  } catch (const AutoError& e) {
    // Response.End and an inner page's failure pass upward unchanged as ScriptAbort. Any other
    // error is mapped back to the page file and line that wrote it and recorded through fail.
    if (e.number() == Response::kEndNumber) throw vbs::ScriptAbort{e};
    if (e.number() == kPageFailed) throw vbs::ScriptAbort{e};
    PageFailure f;
    const vbs::ScriptErrorInfo& info = script.error();
    auto [file, line] = program.locate(info.Line);
    f.file = file;
    f.line = line;
    f.lineText = info.Text;
    f.number = e.number();
    if (e.number() == vbs::kTimeoutError) {
      f.category = "Active Server Pages error";
      f.code = "ASP 0113";
      f.title = "Script timed out";
      f.description = "The maximum amount of time for a script to execute was exceeded. You can change this limit by "
                      "specifying a new value for the property Server.ScriptTimeout.";
    } else {
      // The category comes from the script error's source, with " error" added unless it already
      // ends that way. The source "Microsoft VBScript runtime" gives "Microsoft VBScript runtime
      // error", and an empty source gives "VBScript runtime error".
      f.category = info.Source.empty() ? std::string("VBScript runtime error")
                   : info.Source.ends_with("error") ? info.Source
                                                    : info.Source + " error";
      f.code = hexCode(e.number());
      f.description = e.description();
    }
    fail(std::move(f));
  }
}

void PageRun::executePage(const std::string& path) {
  // The path is resolved from the virtual folder of the page now running, with any query string
  // cut off, so "c.asp?x=1" is looked up as "c.asp". Only an existing regular file with an .asp
  // extension, in any letter case, is run.
  std::string base = virtualFolderOf(currentPage());
  std::string target(path.substr(0, path.find('?')));
  auto file = site_.folder().resolveFrom(base, target);
  std::error_code ec;
  if (!file || !fs::is_regular_file(*file, ec) || !text::iequals(file->extension().string(), ".asp"))
    throw AutoError(static_cast<int32_t>(0x80004005u), "ASP 0231: Server.Execute: the page '" + path + "' was not found.",
                    "Server object");
  std::shared_ptr<const PageProgram> program;
  try {
    // A page that does not parse fails the request with the parser's code and place. fail throws,
    // so program is set past this block.
    program = site_.pages().get(*file);
  } catch (const PageError& e) {
    fail({"Active Server Pages error", e.code(), e.title(), e.description(), e.file(), e.line(), "", e.number()});
  }
  std::string vpath = site_.folder().virtualPathOf(*file);
  // Request's location is switched to the executed page for the length of its run. It is set back
  // to the outer page both on a normal return and when an abort passes through.
  ScriptLocation outer{currentPage(), "", ""};
  request_->setLocation({vpath, file->string(), site_.folder().root().string()});
  try {
    execute(*program, vpath);
  } catch (const vbs::ScriptAbort& a) {
    // Response.End in the executed page ends the whole response; a failure ends it too.
    request_->setLocation({outer.virtualPath, site_.folder().resolve(outer.virtualPath).value_or(fs::path()).string(),
                           site_.folder().root().string()});
    throw;
  }
  request_->setLocation({outer.virtualPath, site_.folder().resolve(outer.virtualPath).value_or(fs::path()).string(),
                         site_.folder().root().string()});
}

bool PageRun::runEvent(const char* name, bool withRequest, const Ref<Session>& session) {
  // Without a global.asa there is nothing to run and the result is false.
  std::shared_ptr<const PageProgram> global = site_.globalAsa();
  if (!global) return false;
  PageScript script(*global, site_.classes(), timeoutSeconds_ * 1000);
  addObjects(script, withRequest, session);
  Nesting nesting(*this, *global, "/global.asa", script);
  try {
    // The whole global.asa script runs first so its procedures are defined, and then the named one
    // is called. call's result is returned, which is false when the procedure is not defined.
    script.run();
    return script.call(name);
  } catch (const AutoError& e) {
    // Any other error is logged. It fails the page only when a request is present; otherwise the
    // event still counts as run and true is returned.
    if (e.number() == Response::kEndNumber) throw vbs::ScriptAbort{e};
    const vbs::ScriptErrorInfo& info = script.error();
    auto [file, line] = global->locate(info.Line);
    std::string category = info.Source.empty() ? "VBScript runtime error" : info.Source;
    site_.log(file + ", line " + std::to_string(line) + ": " + name + ": " + category + " '" + hexCode(e.number()) +
              "': " + e.description());
    if (withRequest)
      fail({category, hexCode(e.number()), "", e.description(), file, line, info.Text, e.number()});
  }
  return true;
}

void PageRun::openSession(const PageProgram& program) {
  // With EnableSessionState off, no session is made and Session is not attached. A valid cookie
  // token is looked up in the store; if the store returns nothing, a new record gets a fresh token
  // and id and the site's timeout.
  if (!program.directives.enableSessionState) return;
  int64_t now = std::time(nullptr);
  std::string token = cookieValue(http_, kSessionCookie);
  std::optional<SessionRecord> record;
  if (validToken(token)) record = site_.sessions().load(token, now);
  bool isNew = !record;
  if (isNew) {
    record.emplace();
    record->token = newSessionToken();
    record->id = newSessionId();
    record->timeoutMinutes = site_.options().sessionTimeoutMinutes;
  }
  session_ = makeRef<Session>(std::move(*record), isNew);
  // Without a CODEPAGE directive, the session's code page replaces the response's. Request then
  // decodes with whatever code page Response ends up using.
  if (!program.directives.codePage) response_->setCodePage(session_->CodePage());
  request_->setCodePage(response_->CodePage());
}

void PageRun::closeSession() {
  // An abandoned session is removed from the store, where a new one was not yet saved, and its
  // Session_OnEnd runs at once. Otherwise the session is saved only when worthKeeping, with expiry
  // timeoutMinutes from now: 20 minutes gives now + 1200 seconds.
  if (!session_) return;
  SessionRecord& r = session_->record();
  if (session_->abandoned()) {
    if (!session_->isNew()) site_.sessions().remove(r.token);
    runEvent("Session_OnEnd", false, session_);
    return;
  }
  if (!session_->worthKeeping()) return;
  r.expires = std::time(nullptr) + int64_t{r.timeoutMinutes} * 60;
  site_.sessions().save(r, session_->isNew());
}

HttpResponse PageRun::run(const fs::path& page) {
  HttpResponse out;
  std::string vpath = site_.folder().virtualPathOf(page);
  std::shared_ptr<const PageProgram> program;
  try {
    // A parse failure is recorded, but the objects are still built so the error page can be
    // written through Response.
    program = site_.pages().get(page);
  } catch (const PageError& e) {
    failure_ = PageFailure{"Active Server Pages error", e.code(), e.title(), e.description(), e.file(), e.line(), "", e.number()};
  }
  // The directive's code page is used when it is supported; otherwise, or without a directive,
  // UTF-8 is used.
  int32_t codePage = program && program->directives.codePage ? *program->directives.codePage : kCodePageUtf8;
  if (!supportedCodePage(codePage)) codePage = kCodePageUtf8;
  makeObjects(vpath, page.string(), codePage);
  pages_.push_back(vpath);
  try {
    if (program) {
      site_.startApplication();
      openSession(*program);
      // Session_OnStart runs only for a new session, and touch is called only when that event is
      // defined.
      if (session_ && session_->isNew() && runEvent("Session_OnStart", true, session_)) session_->touch();
      execute(*program, vpath);
    }
  } catch (const vbs::ScriptAbort&) {
    // Response.End, Server.Transfer or a failure recorded in failure_.
  } catch (const AutoError& e) {
    // An error that escapes outside a script's own handling is reported as ASP 0115.
    failure_ = PageFailure{"Active Server Pages error", "ASP 0115", "Unexpected error", e.description(), vpath, 0, "", e.number()};
  }
  pages_.pop_back();
  if (failure_) writeErrorPage();
  try {
    closeSession();
  } catch (const AutoError& e) {
    site_.log(vpath + ": the session could not be saved: " + e.description());
  }
  // The cookie is sent only for a new session that will be saved, so an abandoned or unused new
  // session sets no cookie.
  if (session_ && session_->isNew() && !session_->abandoned() && session_->worthKeeping()) {
    std::string cookie = std::string(kSessionCookie) + "=" + session_->record().token + "; path=/; HttpOnly; SameSite=Lax";
    if (overHttps(http_)) cookie += "; Secure";
    out.headers.emplace_back("Set-Cookie", cookie);
  }
  // Locks are released before the response is finished; the destructor releases them again as a
  // fallback.
  application_->releaseLocks();
  response_->finish(out, false);
  if (!response_->log().empty()) site_.log(vpath + ": " + response_->log());
  return out;
}

void PageRun::makeObjects(const std::string& virtualPath, const std::string& file, int32_t codePage) {
  request_ = makeRef<Request>(http_, ScriptLocation{virtualPath, file, site_.folder().root().string()}, codePage);
  response_ = makeRef<Response>(codePage);
  server_ = makeRef<Server>(site_.folder(), *this);
  application_ = makeRef<Application>(site_.applicationState());
}

void PageRun::runApplicationEvent(const char* name) {
  // Objects are built for /global.asa in UTF-8, and the event runs without a request or session.
  // An abort is swallowed because there is no page above it to stop.
  makeObjects("/global.asa", (site_.folder().root() / "global.asa").string(), kCodePageUtf8);
  try {
    runEvent(name, false, nullptr);
  } catch (const vbs::ScriptAbort&) {
  }
  application_->releaseLocks();
}

void PageRun::endSession(SessionRecord record) {
  makeObjects("/global.asa", (site_.folder().root() / "global.asa").string(), kCodePageUtf8);
  auto session = makeRef<Session>(std::move(record), false);
  try {
    runEvent("Session_OnEnd", false, session);
  } catch (const vbs::ScriptAbort&) {
  }
  application_->releaseLocks();
}

void PageRun::writeErrorPage() {
  // Every failure is logged with its place, category, code and title, and Response's buffered
  // output is discarded. In production the client gets a fixed page without details; otherwise it
  // gets the details, each HTML-encoded, plus the failing line's source when known.
  const PageFailure& f = *failure_;
  std::string where = f.file + (f.line > 0 ? ", line " + std::to_string(f.line) : std::string());
  site_.log(where + ": " + f.category + " '" + f.code + "'" + (f.title.empty() ? "" : " " + f.title) + ": " + f.description);
  response_->discardForError();
  std::string& body = response_->body();
  body.clear();
  if (site_.options().production) {
    body = "<!DOCTYPE html>\n<html><head><title>Error</title></head><body><h1>Internal Server Error</h1>"
           "<p>The page cannot be shown because of an error on the server. The error has been logged.</p></body></html>\n";
    return;
  }
  body = "<!DOCTYPE html>\n<html><head><title>" + htmlEncode(f.category) + "</title></head><body>\n";
  body += "<p><b>" + htmlEncode(f.category) + " '" + htmlEncode(f.code) + "'</b></p>\n";
  if (!f.title.empty()) body += "<p>" + htmlEncode(f.title) + "</p>\n";
  body += "<p>" + htmlEncode(f.description) + "</p>\n";
  body += "<p>" + htmlEncode(where) + "</p>\n";
  if (!f.lineText.empty()) body += "<pre>" + htmlEncode(f.lineText) + "</pre>\n";
  body += "</body></html>\n";
}

}  // namespace vareru::asp
