#include "template/package_xml.h"

#include "core/engine_state.h"
#include "core/text.h"
#include "support/common_utils.h"

namespace vareru::xml {

bool loadFile(pugi::xml_document& doc, std::string_view path) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  pugi::xml_parse_result r = doc.load_file(p.c_str());
  return r && doc.document_element();
}

std::string_view localName(const pugi::xml_node& node) {
  std::string_view n = node.name();
  size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::string lowerName(const pugi::xml_node& node) { return text::lower(node.name()); }
std::string lowerName(const pugi::xml_attribute& attr) { return text::lower(attr.name()); }

std::string productRootName() { return RemoveSlashAndSpace(engine().ProductId); }

bool rootNamed(const pugi::xml_node& root, std::string_view suffix) {
  return text::iequals(localName(root), productRootName() + std::string(suffix));
}

}  // namespace vareru::xml
