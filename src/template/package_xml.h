#pragma once
// Reading the XML files of a template package (control, language and keyword files): loading
// from a path written either way, root names without their namespace prefix, and names compared
// in lower case as the package format requires.
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace vareru::xml {

// Loads an XML file; a path may separate its parts with "\" or "/". False when the file is
// missing, unreadable or not well-formed, or has no root element.
bool loadFile(pugi::xml_document& doc, std::string_view path);

// The element name without its namespace prefix ("a:b" gives "b").
std::string_view localName(const pugi::xml_node& node);

// Names in lower case, the form in which package files are matched.
std::string lowerName(const pugi::xml_node& node);
std::string lowerName(const pugi::xml_attribute& attr);

// The product identifier as package root elements carry it ("/" and " " removed).
std::string productRootName();

// Whether the root's name without prefix equals the product identifier followed by suffix,
// letter case ignored (".language", ".keyword").
bool rootNamed(const pugi::xml_node& root, std::string_view suffix);

}  // namespace vareru::xml
