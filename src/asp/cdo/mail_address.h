#pragma once
// The address lists of a message's From, To, Cc, Bcc and Reply-To fields, as pages write them:
// "a@example.com; Name <b@example.com>, \"Last, First\" <c@example.com>". The SMTP envelope
// takes the bare addresses; the headers are written again from the parts, so nothing a page
// puts in a field reaches the message text unchecked.
#include <string>
#include <string_view>
#include <vector>

namespace vareru::asp {

struct MailAddress {
  std::string name;     // the display name, unquoted; may be empty
  std::string address;  // local@domain
};

// Parses a list separated by commas or semicolons. Raises a script error naming the field
// for a line break (which would add header lines), a malformed address or a non-ASCII one.
std::vector<MailAddress> parseAddressList(std::string_view list, std::string_view field);

}  // namespace vareru::asp
