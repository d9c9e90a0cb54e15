#include "template/diz_sessions.h"

#include <pugixml.hpp>

#include "template/package_xml.h"
#include "template/list_limit.h"

namespace vareru {

const MemberTable& DIZSessions::members() {
  using S = DIZSessions;
  static const MemberTable t("DIZSessions", {
      prop("Count", &S::Count),
      prop("Item", &S::Item).asDefault(),
      method("SessionExist", &S::SessionExist),
      method("AddSession", &S::AddSession),
      method("ChangeSession", &S::ChangeSession),
      method("DeleteSession", &S::DeleteSession),
  });
  return t;
}

void DIZSessions::Load(const pugi::xml_node& control) {
  for (pugi::xml_node child : control.children()) {
    if (child.type() != pugi::node_element || xml::lowerName(child) != "session") continue;
    auto s = makeRef<DIZSession>();
    s->Load(child);
    insert(items_.size(), std::move(s));
  }
}

Variant DIZSessions::Item(int16_t index) const {
  if (index < 1 || static_cast<size_t>(index) > items_.size()) return Variant::nothing();
  return Variant(items_[static_cast<size_t>(index) - 1]);
}

size_t DIZSessions::find(std::string_view value) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->SessValue() == value) return i;
  return std::string::npos;
}

void DIZSessions::insert(size_t at, Ref<DIZSession> s) {
  checkListLimit(items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(s));
}

bool DIZSessions::SessionExist(const std::string& sValue) const { return find(sValue) != std::string::npos; }

bool DIZSessions::AddSession(const Ref<DIZSession>& session, const std::string& loc, const std::string& loctype) {
  if (!session) throw AutoError(err::ObjectVariableNotSet);
  if (SessionExist(session->SessValue())) return false;
  // Positions are 1-based as extension files think of them. The location's own position means
  // "before it"; "after" moves one further, but a position that lands on the last session
  // appends instead, so a new session never goes in front of the last one by way of "after"
  // the next-to-last, nor by naming the last session as the location.
  const size_t count = items_.size();
  size_t found = find(loc);
  size_t k = found == std::string::npos ? count + 1 : found + 1;
  if (loctype == "after" && k < count) ++k;
  if (k == count) k = count + 1;

  auto copy = makeRef<DIZSession>();
  copy->setSessType(session->SessType());
  copy->setSessValue(session->SessValue());
  copy->setSessIFile(session->SessIFile());
  copy->setSessCond(session->SessCond());
  copy->setSessExt(session->SessExt());
  copy->setSessAction(session->SessAction());
  insert(k - 1, std::move(copy));
  return true;
}

bool DIZSessions::ChangeSession(const std::string& sValue, const Ref<DIZSession>& session) {
  if (!session) throw AutoError(err::ObjectVariableNotSet);
  size_t i = find(sValue);
  if (i == std::string::npos) return false;
  DIZSession& s = *items_[i];
  // An extension changes only what it states: an empty file or condition keeps the template's.
  if (!session->SessIFile().empty()) s.setSessIFile(session->SessIFile());
  if (!session->SessCond().empty()) s.setSessCond(session->SessCond());
  s.setSessExt(session->SessExt());
  s.setSessAction(session->SessAction());
  return true;
}

bool DIZSessions::DeleteSession(const std::string& sValue) {
  size_t i = find(sValue);
  if (i == std::string::npos) return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

}  // namespace vareru
