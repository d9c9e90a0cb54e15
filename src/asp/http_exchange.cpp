/*
 * Looks up headers in request and response by name, ignoring case and returning the first match,
 * and derives SERVER_NAME from the Host header.
 */
#include "asp/http_exchange.h"

#include "core/text.h"

namespace vareru::asp {

const std::string* HttpRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (text::iequals(k, name)) return &v;
  return nullptr;
}

std::string HttpRequest::serverName() const {
  const std::string* host = header("Host");
  if (!host || host->empty()) return localAddr;
  // A bracketed IPv6 host keeps its brackets and drops the port, so "[::1]:8080" gives "[::1]";
  // with no closing bracket the header is returned whole.
  if ((*host)[0] == '[') {
    size_t close = host->find(']');
    return close == std::string::npos ? *host : host->substr(0, close + 1);
  }
  // "example.com:8080" gives "example.com"; with no colon, find yields npos and substr keeps the
  // whole host.
  return host->substr(0, host->find(':'));
}

const std::string* HttpResponse::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (text::iequals(k, name)) return &v;
  return nullptr;
}

}  // namespace vareru::asp
