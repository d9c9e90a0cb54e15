#pragma once
// DIZSessions: the ordered sessions of a control (positions 1..Count), with the operations by
// which extension control files add, change and remove sessions of the template's controls.
#include <string>
#include <vector>

#include "core/member_table.h"
#include "template/diz_session.h"

namespace vareru {

class DIZSessions : public AutoClass<DIZSessions> {
 public:
  static const MemberTable& members();

  // Appends one session per "session" child of a control element; sessions already in the
  // list stay.
  void Load(const pugi::xml_node& control);

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // The session at Index (1-based), or Nothing outside 1..Count.
  Variant Item(int16_t index) const;
  bool SessionExist(const std::string& sValue) const;
  // Inserts a copy of session near the session whose SessValue is loc; see the .cpp for where.
  bool AddSession(const Ref<DIZSession>& session, const std::string& loc, const std::string& loctype);
  bool ChangeSession(const std::string& sValue, const Ref<DIZSession>& session);
  bool DeleteSession(const std::string& sValue);

  // C++ access for the compiler and the merge of extension control files.
  const std::vector<Ref<DIZSession>>& items() const { return items_; }

 private:
  // Position of the first session whose SessValue equals value exactly, or npos.
  size_t find(std::string_view value) const;
  void insert(size_t at, Ref<DIZSession> s);

  std::vector<Ref<DIZSession>> items_;
};

}  // namespace vareru
