#pragma once
// An error in a page's source found before it runs (a missing include, an unclosed script
// block, a bad directive), reported the way the ASP runtime numbers them ("ASP 0126") with the
// file and line it is on.
#include <string>

#include "core/auto_error.h"

namespace vareru::asp {

class PageError : public AutoError {
 public:
  PageError(std::string code, std::string title, std::string detail, std::string file, int line)
      : AutoError(static_cast<int32_t>(0x80004005u), detail, "Active Server Pages"),
        code_(std::move(code)), title_(std::move(title)), file_(std::move(file)), line_(line) {}
  const std::string& code() const { return code_; }    // "ASP 0126"
  const std::string& title() const { return title_; }  // "Include file not found"
  const std::string& file() const { return file_; }    // virtual path of the file
  int line() const { return line_; }

 private:
  std::string code_, title_, file_;
  int line_;
};

}  // namespace vareru::asp
