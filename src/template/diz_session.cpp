/*
 * Exposes a control session's nine string fields to scripts as read-write properties and fills
 * them from a session element. Load lowers each attribute name, picks the matching field from a
 * fixed list and stores the attribute's value there unchanged.
 */
#include "template/diz_session.h"

#include <pugixml.hpp>

#include "template/package_xml.h"

namespace vareru {

const MemberTable& DIZSession::members() {
  using S = DIZSession;
  static const MemberTable t("DIZSession", {
      prop("SessType", &S::SessType, &S::setSessType),
      prop("SessValue", &S::SessValue, &S::setSessValue),
      prop("SessParm", &S::SessParm, &S::setSessParm),
      prop("SessIFile", &S::SessIFile, &S::setSessIFile),
      prop("SessCond", &S::SessCond, &S::setSessCond),
      prop("SessExt", &S::SessExt, &S::setSessExt),
      prop("SessAction", &S::SessAction, &S::setSessAction),
      prop("SessLocation", &S::SessLocation, &S::setSessLocation),
      prop("SessLocType", &S::SessLocType, &S::setSessLocType),
  });
  return t;
}

void DIZSession::Load(const pugi::xml_node& session) {
  // Attribute names are matched in lower case; values are kept exactly as written and
  // attributes this version does not know are skipped, so newer control files still load.
  for (pugi::xml_attribute a : session.attributes()) {
    const std::string name = xml::lowerName(a);
    // For example "IFile" lowers to "ifile" and selects iFile_, and "extension" (not "ext")
    // selects ext_. Any other name yields nullptr.
    std::string* slot = name == "type"       ? &type_
                        : name == "value"    ? &value_
                        : name == "parm"     ? &parm_
                        : name == "ifile"    ? &iFile_
                        : name == "cond"     ? &cond_
                        : name == "extension" ? &ext_
                        : name == "action"   ? &action_
                        : name == "location" ? &location_
                        : name == "loctype"  ? &locType_
                                             : nullptr;
    // Fields whose attribute is absent keep what they held, so Load on an already filled session
    // overwrites only the attributes present.
    if (slot) *slot = a.value();
  }
}

}  // namespace vareru
