#pragma once
// The Session object of a request: the values one visitor keeps across requests, found again
// by the session cookie. The request works on its own copy; the runtime writes it back to the
// store when the page ends (or removes it after Abandon).
#include "asp/contents_collection.h"
#include "asp/session_store.h"
#include "core/member_table.h"

namespace vareru::asp {

class Session : public AutoClass<Session> {
 public:
  static const MemberTable& members();
  Session(SessionRecord record, bool isNew);

  Ref<Contents> ContentsOf() const { return contents_; }
  Ref<Contents> StaticObjects() const { return statics_; }
  int32_t SessionID() const {
    touched_ = true;
    return record_.id;
  }
  int32_t Timeout() const { return record_.timeoutMinutes; }
  void setTimeout(int32_t minutes);
  void Abandon() { abandoned_ = true; }
  int32_t CodePage() const { return record_.codePage; }
  void setCodePage(int32_t cp);
  int32_t LCID() const { return record_.lcid; }
  void setLCID(int32_t lcid) {
    touched_ = true;
    record_.lcid = lcid;
  }

  // C++ side.
  SessionRecord& record() { return record_; }
  bool abandoned() const { return abandoned_; }
  bool isNew() const { return isNew_; }
  // Whether the session is worth keeping: a new session the page never used (no value, no
  // SessionID read, no setting changed) is not stored and gets no cookie, so visitors and
  // robots that never need one cost nothing.
  bool worthKeeping() const { return !isNew_ || touched_ || record_.values.size() > 0; }
  void touch() { touched_ = true; }

 private:
  SessionRecord record_;
  Ref<Contents> contents_, statics_;
  ValueTable noStatics_;
  bool abandoned_ = false;
  bool isNew_;
  mutable bool touched_ = false;
};

}  // namespace vareru::asp
