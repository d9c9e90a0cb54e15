#pragma once
// DIZSession: one session of a control, the named piece of a template file that a control's
// script is made of (or an include call). It only stores the values of the control file.
#include <string>

#include "core/member_table.h"

namespace pugi { class xml_node; }

namespace vareru {

class DIZSession : public AutoClass<DIZSession> {
 public:
  static const MemberTable& members();

  const std::string& SessType() const { return type_; }
  const std::string& SessValue() const { return value_; }
  const std::string& SessParm() const { return parm_; }
  const std::string& SessIFile() const { return iFile_; }
  const std::string& SessCond() const { return cond_; }
  const std::string& SessExt() const { return ext_; }
  const std::string& SessAction() const { return action_; }
  const std::string& SessLocation() const { return location_; }
  const std::string& SessLocType() const { return locType_; }
  void setSessType(const std::string& v) { type_ = v; }
  void setSessValue(const std::string& v) { value_ = v; }
  void setSessParm(const std::string& v) { parm_ = v; }
  void setSessIFile(const std::string& v) { iFile_ = v; }
  void setSessCond(const std::string& v) { cond_ = v; }
  void setSessExt(const std::string& v) { ext_ = v; }
  void setSessAction(const std::string& v) { action_ = v; }
  void setSessLocation(const std::string& v) { location_ = v; }
  void setSessLocType(const std::string& v) { locType_ = v; }

  // Fills the session from the attributes of a "session" element of a control file.
  void Load(const pugi::xml_node& session);

 private:
  std::string type_, value_, parm_, iFile_, cond_, ext_, action_, location_, locType_;
};

}  // namespace vareru
