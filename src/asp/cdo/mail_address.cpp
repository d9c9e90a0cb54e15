/*
 * Splits header-style address lists into MailAddress entries. parseAddressList cuts the list at
 * commas or semicolons outside quotes and angle brackets, and hands each non-blank item to
 * parseOne. parseOne separates the display name, the bracketed address and any comments, then
 * checks the address with validAddress. Every rejection raises kInvalidArgument, naming the field
 * and the offending text.
 */
#include "asp/cdo/mail_address.h"

#include "asp/cdo/cdo_errors.h"

namespace vareru::asp {

namespace {

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// The characters an address may hold here: printable ASCII without space and without the
// characters that delimit addresses and comments in a header.
bool validAddress(std::string_view a) {
  // A non-empty local part and domain must surround the last '@'.
  size_t at = a.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == a.size()) return false;
  for (char ch : a) {
    auto c = static_cast<unsigned char>(ch);
    // Control bytes, the space, DEL and non-ASCII bytes all reject the address.
    if (c <= 0x20 || c >= 0x7F) return false;
    if (std::string_view("<>()[],;:\\\"").find(ch) != std::string_view::npos) return false;
  }
  return a.substr(at + 1).find('@') == std::string_view::npos;
}

[[noreturn]] void badAddress(std::string_view field, std::string_view item) {
  cdoError(cdo::kInvalidArgument,
           "The " + std::string(field) + " field holds '" + std::string(item) + "', which is not an e-mail address (name@domain).");
}

MailAddress parseOne(std::string_view item, std::string_view field) {
  MailAddress m;
  std::string name, address;
  bool angle = false, sawAngle = false, quoted = false;
  int comment = 0;
  for (size_t i = 0; i < item.size(); ++i) {
    char c = item[i];
    if (quoted) {
      // Inside quotes, a backslash takes the next character literally, so \" adds a quote to the
      // name.
      if (c == '\\' && i + 1 < item.size()) name += item[++i];
      else if (c == '"') quoted = false;
      else name += c;
    } else if (comment > 0) {
      // Comments nest, and their text is dropped.
      if (c == '(') ++comment;
      else if (c == ')') --comment;
    } else if (angle) {
      if (c == '>') angle = false;
      else address += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++comment;
    } else if (c == '<') {
      // A second '<' makes the item invalid.
      if (sawAngle) badAddress(field, item);
      angle = sawAngle = true;
    } else if (sawAngle) {
      if (c != ' ' && c != '\t') badAddress(field, item);  // text after "<...>"
    } else {
      name += c;
    }
  }
  // An unclosed quote, angle bracket or comment rejects the item.
  if (quoted || angle || comment > 0) badAddress(field, item);
  if (sawAngle) {
    m.name = trim(name);
    m.address = trim(address);
  } else {
    m.address = trim(name);  // a bare address; a "(comment)" after it was dropped
  }
  for (char c : m.address)
    if (static_cast<unsigned char>(c) >= 0x80)
      cdoError(cdo::kInvalidArgument, "The " + std::string(field) + " field holds '" + std::string(item) +
                                          "': addresses with characters outside ASCII cannot be sent here.");
  if (!validAddress(m.address)) badAddress(field, item);
  return m;
}

}  // namespace

// A CR or LF anywhere in the list is refused before it is split, because it could add header
// lines.
std::vector<MailAddress> parseAddressList(std::string_view list, std::string_view field) {
  if (list.find_first_of("\r\n") != std::string_view::npos)
    cdoError(cdo::kInvalidArgument, "The " + std::string(field) +
                                        " field holds a line break; a message field cannot add header lines to the message.");
  std::vector<MailAddress> out;
  size_t start = 0;
  bool quoted = false, angle = false;
  // The loop runs one step past the end with a virtual ',' so the last item is handled like the
  // others.
  for (size_t i = 0; i <= list.size(); ++i) {
    char c = i < list.size() ? list[i] : ',';
    if (quoted) {
      // Skipping the escaped character keeps \" from closing the quote.
      if (c == '\\') ++i;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '<') angle = true;
    else if (c == '>') angle = false;
    else if ((c == ',' || c == ';') && !angle) {
      // At the virtual comma, i equals list.size(), and min keeps substr within range.
      std::string_view item = list.substr(start, std::min(i, list.size()) - start);
      // Blank items, as in "a@x;;b@y" or after a trailing ';', are skipped, so an empty field
      // gives an empty vector.
      if (!trim(item).empty()) out.push_back(parseOne(item, field));
      start = i + 1;
    }
  }
  // An unclosed quote is reported with the whole list, since no item boundary was found after it.
  if (quoted) badAddress(field, list);
  return out;
}

}  // namespace vareru::asp
