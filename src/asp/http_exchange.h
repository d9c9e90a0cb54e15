#pragma once
// One HTTP request as the ASP runtime sees it, and the response a page makes. The HTTP front
// (src/serve) fills the request from the wire and sends the response; the runtime never sees
// a socket, so pages can also be run from tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vareru::asp {

struct HttpRequest {
  std::string method = "GET";
  std::string path = "/";    // the URL path, percent-decoded
  std::string rawQuery;      // the query string as sent (without "?")
  std::string protocol = "HTTP/1.1";
  std::vector<std::pair<std::string, std::string>> headers;  // in the order received
  std::string body;
  std::string remoteAddr = "127.0.0.1";
  uint16_t remotePort = 0;
  std::string localAddr = "127.0.0.1";
  uint16_t serverPort = 80;
  bool https = false;

  // The first header of that name (letter case ignored); null when absent.
  const std::string* header(std::string_view name) const;
  // SERVER_NAME: the Host header without its port, else the local address.
  std::string serverName() const;
};

struct HttpResponse {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  const std::string* header(std::string_view name) const;
};

}  // namespace vareru::asp
