/*
 * Records user function names once each, in first-added order; scripts reach AddUserModule and
 * UserModuleExist through the member table.
 */
#include "host/ag_user_script.h"

namespace vareru {

const MemberTable& AGUserScript::members() {
  static const MemberTable t("AGUserScript", {
      method("AddUserModule", &AGUserScript::AddUserModule),
      method("UserModuleExist", &AGUserScript::UserModuleExist),
  });
  return t;
}

void AGUserScript::AddUserModule(const std::string& sModule) {
  // A repeat that differs only in letter case is not appended.
  if (set_.insert(sModule).second) names_.push_back(sModule);
}

void AGUserScript::clear() {
  names_.clear();
  set_.clear();
}

}  // namespace vareru
