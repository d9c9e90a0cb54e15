#pragma once
// Reading the XML files of a template package (control, language and keyword files): loading
// from a path written either way, root names without their namespace prefix, and names compared
// in lower case as the package format requires.
#include <functional>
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

// Reads a list file of a template package (language or keyword file): a root named
// <product><suffix>, whose children named element (in lower case) each give two attributes
// (matched by lower-case name; missing ones are empty) to add. False, without calling add, when
// the file does not load or the root is another.
bool readPairs(std::string_view file, std::string_view rootSuffix, std::string_view element,
               std::string_view first, std::string_view second,
               const std::function<void(std::string, std::string)>& add);

}  // namespace vareru::xml
