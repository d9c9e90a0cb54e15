/*
 * Helpers for reading package XML files with pugixml. loadFile normalises path separators and
 * requires a root element. Names are compared in lower case, and the root is checked without its
 * namespace prefix against the product identifier plus a suffix. readPairs combines these to walk
 * a flat list file and hand each entry's two attribute values to a callback.
 */
#include "template/package_xml.h"

#include "core/engine_state.h"
#include "core/text.h"
#include "support/common_utils.h"

namespace vareru::xml {

bool loadFile(pugi::xml_document& doc, std::string_view path) {
  std::string p(path);
  // Every backslash becomes a forward slash before pugixml opens the file, so "a\b.xml" is loaded
  // as "a/b.xml".
  for (char& c : p)
    if (c == '\\') c = '/';
  pugi::xml_parse_result r = doc.load_file(p.c_str());
  return r && doc.document_element();
}

std::string_view localName(const pugi::xml_node& node) {
  std::string_view n = node.name();
  size_t colon = n.find(':');
  // Only the first colon splits, so "a:b:c" gives "b:c".
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::string lowerName(const pugi::xml_node& node) { return text::lower(node.name()); }
std::string lowerName(const pugi::xml_attribute& attr) { return text::lower(attr.name()); }

std::string productRootName() { return RemoveSlashAndSpace(engine().ProductId); }

namespace {

// Whether the root's name without prefix is the product identifier followed by suffix, letter
// case ignored.
bool rootNamed(const pugi::xml_node& root, std::string_view suffix) {
  // For example, with product root name "X" and suffix ".language", a root written "p:x.LANGUAGE"
  // matches.
  return text::iequals(localName(root), productRootName() + std::string(suffix));
}

}  // namespace

bool readPairs(std::string_view file, std::string_view rootSuffix, std::string_view element,
               std::string_view first, std::string_view second,
               const std::function<void(std::string, std::string)>& add) {
  pugi::xml_document doc;
  if (!loadFile(doc, file)) return false;
  const pugi::xml_node root = doc.document_element();
  if (!rootNamed(root, rootSuffix)) return false;
  for (pugi::xml_node child : root.children()) {
    // element is compared with the lowered child name, so it must be passed in lower case.
    // Non-element children are skipped.
    if (child.type() != pugi::node_element || lowerName(child) != element) continue;
    std::string a, b;
    for (pugi::xml_attribute attr : child.attributes()) {
      const std::string name = lowerName(attr);
      // A repeated attribute name keeps its last value. first is tested before second, so if both
      // are the same name only a is filled.
      if (name == first) a = attr.value();
      else if (name == second) b = attr.value();
    }
    // Called for every matching child, even one carrying neither attribute, in which case both
    // strings are empty.
    add(std::move(a), std::move(b));
  }
  return true;
}

}  // namespace vareru::xml
