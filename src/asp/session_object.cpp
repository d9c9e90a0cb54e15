/*
 * Builds the Session object's collections and setters. Contents works through a callback on the
 * record's own values table, so script changes land in the record that the runtime later saves.
 * StaticObjects gets a separate table that stays outside the record. Each setter checks its value
 * before changing the record, then marks the session touched so that worthKeeping keeps it.
 */
#include "asp/session_object.h"

#include "asp/web_text.h"

namespace vareru::asp {

Session::Session(SessionRecord record, bool isNew) : record_(std::move(record)), isNew_(isNew) {
  // Both lambdas capture this, so the Contents objects must not be used after the Session that
  // made them is destroyed.
  contents_ = makeRef<Contents>([this](const std::function<void(ValueTable&)>& f) { f(record_.values); }, "Session");
  statics_ = makeRef<Contents>([this](const std::function<void(ValueTable&)>& f) { f(noStatics_); }, "Session");
}

void Session::setTimeout(int32_t minutes) {
  // A day at most: sessions are for visits, and an endless one would never free its memory.
  if (minutes < 1 || minutes > 1440)
    throw AutoError(err::InvalidProcedureCall, "Session.Timeout must be between 1 and 1440 minutes.", "Session object");
  record_.timeoutMinutes = minutes;
  touched_ = true;
}

void Session::setCodePage(int32_t cp) {
  if (!supportedCodePage(cp))
    throw AutoError(err::InvalidProcedureCall, "Code page " + std::to_string(cp) + " is not available here.", "Session object");
  // The record is changed only after supportedCodePage accepts the number; a refused code page
  // leaves the session untouched.
  record_.codePage = cp;
  touched_ = true;
}

const MemberTable& Session::members() {
  static const MemberTable t("Session", {
      contentsItemMember([](AutoObject& o) { return static_cast<Session&>(o).ContentsOf(); }),
      contentsMember([](AutoObject& o) { return static_cast<Session&>(o).ContentsOf(); }),
      prop("StaticObjects", &Session::StaticObjects),
      prop("SessionID", &Session::SessionID),
      prop("Timeout", &Session::Timeout, &Session::setTimeout),
      method("Abandon", &Session::Abandon),
      prop("CodePage", &Session::CodePage, &Session::setCodePage),
      prop("LCID", &Session::LCID, &Session::setLCID),
      raw("Remove", [](AutoObject& o, std::span<Variant> a) -> Variant {
        // Remove needs exactly one argument; any other count raises a wrong-argument-count error
        // before Contents is reached.
        if (a.size() != 1) throw AutoError(err::WrongArgCount);
        static_cast<Session&>(o).ContentsOf()->Remove(a[0]);
        return Variant();
      }),
      raw("RemoveAll", [](AutoObject& o, std::span<Variant>) -> Variant {
        // RemoveAll clears the values table inside the record.
        static_cast<Session&>(o).ContentsOf()->RemoveAll();
        return Variant();
      }),
  });
  return t;
}

}  // namespace vareru::asp
