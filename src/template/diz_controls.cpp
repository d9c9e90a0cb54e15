/*
 * Loads a template's control file into an ordered list of controls and offers list operations
 * keyed by control ID. LoadControls loads the XML, checks that the root belongs to the product and
 * reads four required product attributes. It then appends one control per "control" child element
 * before filling it, so a control whose attributes fail stays in the list. ID lookups are linear
 * exact comparisons that return the first match. AddControl stores a new control with the given
 * one's values copied in, not the given object itself.
 */
#include "template/diz_controls.h"

#include <pugixml.hpp>

#include "core/engine_state.h"
#include "core/text.h"
#include "template/list_limit.h"
#include "template/package_xml.h"

namespace vareru {

const MemberTable& DIZControls::members() {
  using C = DIZControls;
  static const MemberTable t("DIZControls", {
      method("LoadControls", &C::LoadControls),
      prop("Count", &C::Count),
      prop("Item", &C::Item).asDefault(),
      prop("curIndex", &C::curIndex),
      method("ControlExist", &C::ControlExist),
      method("AddControl", &C::AddControl),
      method("DeleteControl", &C::DeleteControl),
      prop("ProdDate", &C::ProdDate),
      prop("ProdVersion", &C::ProdVersion),
      prop("ProdDesc", &C::ProdDesc),
      prop("ProdAuthor", &C::ProdAuthor),
  });
  return t;
}

namespace {

// A control file's root carries the product identifier as the start of its name; what follows
// it (".control", a version) is the template's own business.
bool isProductRoot(const pugi::xml_node& root) {
  // With a product id of n characters, the first n characters of the root's local name are
  // compared, ignoring case, with the product root name; anything after them is not checked.
  const std::string_view name = xml::localName(root);
  const size_t n = text::length(engine().ProductId);
  return text::iequals(text::substr(name, 0, n), xml::productRootName());
}

std::string requiredAttribute(const pugi::xml_node& root, const char* name, const std::string& file) {
  pugi::xml_attribute a = root.attribute(name);
  // Only a missing attribute raises; an attribute that is present but empty is accepted with an
  // empty value.
  if (!a)
    throw AutoError(err::InvalidUseOfNull, "Invalid use of Null: the root element of the control file " + file +
                                               " has no \"" + name + "\" attribute");
  return a.value();
}

}  // namespace

bool DIZControls::LoadControls(const std::string& file) {
  pugi::xml_document doc;
  // A file that does not load leaves the list and the product attributes exactly as they were,
  // because clearing comes after this check.
  if (!xml::loadFile(doc, file)) {
    engine().ProjErr =
        engine().ProductName + ": Load control file failed! Please check if the correct template file is in use!";
    return false;
  }
  // The list is cleared before the root check, so a file of another product leaves it empty while
  // the product attributes keep their older values.
  items_.clear();
  const pugi::xml_node root = doc.document_element();
  if (!isProductRoot(root)) {
    engine().ProjErr =
        engine().ProductName + ": Control file is invalid! Please check if the correct template file is in use!";
    return false;
  }
  // A missing attribute raises here, after the list was cleared; the attributes read before it are
  // already replaced.
  prodDate_ = requiredAttribute(root, "date", file);
  prodVersion_ = requiredAttribute(root, "version", file);
  prodDesc_ = requiredAttribute(root, "desc", file);
  prodAuthor_ = requiredAttribute(root, "author", file);

  for (pugi::xml_node child : root.children()) {
    // Comments, text and other elements are skipped, and "Control" or "CONTROL" match as well.
    if (child.type() != pugi::node_element || xml::lowerName(child) != "control") continue;
    auto c = makeRef<DIZControl>();
    // The control is appended before it is loaded. As a result, items_.size() is its 1-based
    // position for the error message, and a control that fails remains in the list.
    append(c);
    try {
      c->Load(child);
    } catch (const AutoError& e) {
      throw AutoError(e.number(), e.description() + " (control " + std::to_string(items_.size()) + " of " + file + ")");
    }
  }
  return true;
}

Variant DIZControls::Item(int16_t index) {
  // An index out of range returns Nothing and leaves curIndex unchanged.
  if (index < 1 || static_cast<size_t>(index) > items_.size()) return Variant::nothing();
  curIndex_ = index;
  return Variant(items_[static_cast<size_t>(index) - 1]);
}

size_t DIZControls::find(std::string_view id) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->CtrlID() == id) return i;
  // The file reader does not reject repeated IDs, so with duplicates only the first is found.
  return std::string::npos;
}

void DIZControls::append(Ref<DIZControl> c) {
  // The limit is checked against the size before adding, so a raise leaves the list unchanged.
  checkListLimit(items_.size());
  items_.push_back(std::move(c));
}

bool DIZControls::ControlExist(const std::string& sID) const { return find(sID) != std::string::npos; }

bool DIZControls::AddControl(const Ref<DIZControl>& ctrl) {
  if (!ctrl) throw AutoError(err::ObjectVariableNotSet);
  // An existing ID returns false with nothing added.
  if (ControlExist(ctrl->CtrlID())) return false;
  // If append raises, nothing is added. After it succeeds, the new control is filled field by
  // field; CtrlGen is not copied, so it starts false.
  auto c = makeRef<DIZControl>();
  append(c);
  c->setCtrlID(ctrl->CtrlID());
  c->setCtrlType(ctrl->CtrlType());
  c->setCtrlIFiles(ctrl->CtrlIFiles());
  c->setCtrlIFolder(ctrl->CtrlIFolder());
  c->setCtrlOFile(ctrl->CtrlOFile());
  c->setCtrlOFileCompat(ctrl->CtrlOFileCompat());
  c->setCtrlOExt(ctrl->CtrlOExt());
  c->setCtrlOFolder(ctrl->CtrlOFolder());
  c->setCtrlCond(ctrl->CtrlCond());
  c->setCtrlTagExt(ctrl->CtrlTagExt());
  c->setCtrlParm(ctrl->CtrlParm());
  c->setCtrlSpace(ctrl->CtrlSpace());
  c->setCtrlExt(ctrl->CtrlExt());
  c->setCtrlAction(ctrl->CtrlAction());
  c->setCtrlOverwrite(ctrl->CtrlOverwrite());
  // The sessions of an added control belong to the control's extension, which decides where
  // their files are looked up; the source sessions are marked too, as the merge relies on.
  Ref<DIZSessions> target = c->Sessions();
  Ref<DIZSessions> source = ctrl->Sessions();
  for (const Ref<DIZSession>& s : source->items()) {
    s->setSessExt(ctrl->CtrlExt());
    target->AddSession(s, "", "");
  }
  return true;
}

bool DIZControls::DeleteControl(const std::string& sID) {
  size_t i = find(sID);
  if (i == std::string::npos) return false;
  // Only the first control with this ID is removed.
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

}  // namespace vareru
