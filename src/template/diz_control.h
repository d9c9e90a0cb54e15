#pragma once
// DIZControl: one control of a control file: its template file(s), its output file and folder,
// its generation condition and its sessions. The control file reader only stores the values;
// the generation run gives them their meaning.
#include <string>

#include "core/member_table.h"
#include "template/diz_sessions.h"

namespace vareru {

class DIZControl : public AutoClass<DIZControl> {
 public:
  static const MemberTable& members();

  const std::string& CtrlID() const { return id_; }
  const std::string& CtrlType() const { return type_; }
  const std::string& CtrlIFiles() const { return iFiles_; }
  const std::string& CtrlIFolder() const { return iFolder_; }
  const std::string& CtrlOFile() const { return oFile_; }
  const std::string& CtrlOFileCompat() const { return oFileCompat_; }
  const std::string& CtrlOExt() const { return oExt_; }
  const std::string& CtrlOFolder() const { return oFolder_; }
  const std::string& CtrlCond() const { return cond_; }
  const std::string& CtrlTagExt() const { return tagExt_; }
  const std::string& CtrlParm() const { return parm_; }
  bool CtrlSpace() const { return space_; }
  const std::string& CtrlExt() const { return ext_; }
  const std::string& CtrlAction() const { return action_; }
  bool CtrlOverwrite() const { return overwrite_; }
  bool CtrlGen() const { return gen_; }
  void setCtrlID(const std::string& v) { id_ = v; }
  void setCtrlType(const std::string& v) { type_ = v; }
  void setCtrlIFiles(const std::string& v) { iFiles_ = v; }
  void setCtrlIFolder(const std::string& v) { iFolder_ = v; }
  void setCtrlOFile(const std::string& v) { oFile_ = v; }
  void setCtrlOFileCompat(const std::string& v) { oFileCompat_ = v; }
  void setCtrlOExt(const std::string& v) { oExt_ = v; }
  void setCtrlOFolder(const std::string& v) { oFolder_ = v; }
  void setCtrlCond(const std::string& v) { cond_ = v; }
  void setCtrlTagExt(const std::string& v) { tagExt_ = v; }
  void setCtrlParm(const std::string& v) { parm_ = v; }
  void setCtrlSpace(bool v) { space_ = v; }
  void setCtrlExt(const std::string& v) { ext_ = v; }
  void setCtrlAction(const std::string& v) { action_ = v; }
  void setCtrlOverwrite(bool v) { overwrite_ = v; }
  void setCtrlGen(bool v) { gen_ = v; }

  // The control's sessions, created on first access.
  Ref<DIZSessions> Sessions();

  // Fills the control from a "control" element. Raises Type mismatch (13) for a Boolean
  // attribute that does not convert and Invalid procedure call (5) for a folder attribute that
  // names no folder.
  void Load(const pugi::xml_node& control);

 private:
  std::string id_, type_, iFiles_, iFolder_, oFile_, oFileCompat_, oExt_, oFolder_, cond_, tagExt_,
      parm_, ext_, action_;
  bool space_ = true;
  bool overwrite_ = true;
  bool gen_ = false;
  Ref<DIZSessions> sessions_;
};

// Folder attributes as the generation run joins them: "\" between parts, no leading "\", one
// trailing "\" (images/icons gives images\icons\, \css gives css\). Raises Invalid procedure
// call (5) when nothing is left of the value.
std::string NormalizeControlFolder(std::string_view value, std::string_view attribute);

}  // namespace vareru
