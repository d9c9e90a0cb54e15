/*
 * Fills one control from a "control" element and exposes its values to scripts through a member
 * table. Load first resets the condition and the two Boolean attributes to their defaults. It then
 * walks the element's attributes, matching their lower-cased names, normalizing the two folder
 * attributes and converting the two Boolean ones. Last, it hands the same element to the control's
 * sessions. String attributes the element does not name keep their earlier values, so loading
 * twice into one control can mix the two elements.
 */
#include "template/diz_control.h"

#include <pugixml.hpp>

#include "core/variant_convert.h"
#include "template/package_xml.h"

namespace vareru {

const MemberTable& DIZControl::members() {
  using C = DIZControl;
  static const MemberTable t("DIZControl", {
      prop("CtrlID", &C::CtrlID, &C::setCtrlID),
      prop("CtrlType", &C::CtrlType, &C::setCtrlType),
      prop("CtrlIFiles", &C::CtrlIFiles, &C::setCtrlIFiles),
      prop("CtrlIFolder", &C::CtrlIFolder, &C::setCtrlIFolder),
      prop("CtrlOFile", &C::CtrlOFile, &C::setCtrlOFile),
      prop("CtrlOFileCompat", &C::CtrlOFileCompat, &C::setCtrlOFileCompat),
      prop("CtrlOExt", &C::CtrlOExt, &C::setCtrlOExt),
      prop("CtrlOFolder", &C::CtrlOFolder, &C::setCtrlOFolder),
      prop("CtrlCond", &C::CtrlCond, &C::setCtrlCond),
      prop("CtrlTagExt", &C::CtrlTagExt, &C::setCtrlTagExt),
      prop("CtrlParm", &C::CtrlParm, &C::setCtrlParm),
      prop("CtrlSpace", &C::CtrlSpace, &C::setCtrlSpace),
      prop("CtrlExt", &C::CtrlExt, &C::setCtrlExt),
      prop("CtrlAction", &C::CtrlAction, &C::setCtrlAction),
      prop("CtrlOverwrite", &C::CtrlOverwrite, &C::setCtrlOverwrite),
      prop("CtrlGen", &C::CtrlGen, &C::setCtrlGen),
      prop("Sessions", &C::Sessions),
  });
  return t;
}

Ref<DIZSessions> DIZControl::Sessions() {
  // The sessions object is made here on first call and the same one is returned afterwards; Load
  // goes through this, so a new control gets one too.
  if (!sessions_) sessions_ = makeRef<DIZSessions>();
  return sessions_;
}

std::string NormalizeControlFolder(std::string_view value, std::string_view attribute) {
  std::string s(value);
  // Both slash kinds end up as backslashes. For example, "/images/icons" becomes "\images\icons".
  for (char& c : s)
    if (c == '/') c = '\\';
  // Only one leading backslash is removed, so "//css" becomes "\css\".
  if (!s.empty() && s.front() == '\\') s.erase(0, 1);
  // A value that is empty, or is just "/" or "\", is empty by this point and raises.
  if (s.empty())
    throw AutoError(err::InvalidProcedureCall,
                    "Invalid procedure call or argument: the \"" + std::string(attribute) +
                        "\" attribute names no folder");
  if (s.back() != '\\') s.push_back('\\');
  return s;
}

namespace {

// "true"/"false" in any letter case or a number; anything else is a Type mismatch naming the
// attribute, so a typing error in a control file is easy to find.
bool attributeBool(const pugi::xml_attribute& a) {
  try {
    // Conversion errors are rethrown with their own number kept, so the caller still sees the
    // original error code, now with the attribute's name and value added.
    return toBool(Variant(std::string_view(a.value())));
  } catch (const AutoError& e) {
    throw AutoError(e.number(), e.description() + ": the \"" + a.name() + "\" attribute has the value \"" +
                                    a.value() + "\", which is neither true, false nor a number");
  }
}

}  // namespace

void DIZControl::Load(const pugi::xml_node& control) {
  // Only these three are reset; gen_ and the other strings are left as they were before this load.
  cond_.clear();
  space_ = true;
  overwrite_ = true;
  // Attributes are read in document order. Two attributes that differ only in letter case both
  // match the same branch, and the later one wins.
  for (pugi::xml_attribute a : control.attributes()) {
    const std::string name = xml::lowerName(a);
    const char* v = a.value();
    if (name == "id") id_ = v;
    else if (name == "type") type_ = v;
    else if (name == "ifiles") iFiles_ = v;
    else if (name == "ifolder") iFolder_ = NormalizeControlFolder(v, a.name());
    else if (name == "ofile") oFile_ = v;
    else if (name == "ofilecompat") oFileCompat_ = v;
    else if (name == "oext") oExt_ = v;
    else if (name == "ofolder") oFolder_ = NormalizeControlFolder(v, a.name());
    else if (name == "cond") cond_ = v;
    else if (name == "tagext") tagExt_ = v;
    else if (name == "parm") parm_ = v;
    else if (name == "space") space_ = attributeBool(a);
    else if (name == "extension") ext_ = v;
    else if (name == "action") action_ = v;
    else if (name == "overwrite") overwrite_ = attributeBool(a);
  }
  // Sessions load only after all attributes succeed; a raising attribute leaves the sessions
  // unloaded.
  Sessions()->Load(control);
}

}  // namespace vareru
