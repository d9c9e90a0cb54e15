#pragma once
// AGUserScript: the names of the user's own script functions (user code and the extensions'
// usercode.vbs). Scripts see it as SCRPT; system functions ask it whether the user overrides
// them (SCRPT.UserModuleExist("USER_Name")).
#include <string>
#include <unordered_set>
#include <vector>

#include "core/member_table.h"
#include "core/text.h"

namespace vareru {

class AGUserScript : public AutoClass<AGUserScript> {
 public:
  static const MemberTable& members();

  // Appends a name (a name already listed is kept once).
  void AddUserModule(const std::string& sModule);
  // Whether a recorded name equals sModule, letter case ignored.
  bool UserModuleExist(const std::string& sModule) const { return set_.count(sModule) != 0; }

  const std::vector<std::string>& names() const { return names_; }
  void clear();

 private:
  std::vector<std::string> names_;
  std::unordered_set<std::string, text::IHash, text::IEqual> set_;
};

}  // namespace vareru
