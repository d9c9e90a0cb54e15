#pragma once
// Titles and status window calls shared by the schema operations: every message of theirs
// begins with the product's display name, every status caption is that name, " - " and the
// step being done.
#include <cstdint>
#include <string>
#include <string_view>

namespace vareru {

// ProductName & ": " & text.
std::string titled(std::string_view text);
// ProductName & " - " & step, length-prefixed as the status window takes its captions.
std::string statusCaption(std::string_view step);
// Opens the status window of a short step (ShowStatus2) and shows "Please wait...".
void showWaitStatus(int32_t ownerWindow, std::string_view step);

// Closes the status window when the scope ends, also when an error ends it early.
class StatusWindowGuard {
 public:
  StatusWindowGuard() = default;
  ~StatusWindowGuard();
  StatusWindowGuard(const StatusWindowGuard&) = delete;
  StatusWindowGuard& operator=(const StatusWindowGuard&) = delete;
  // Closes it now (once).
  void close();

 private:
  bool open_ = true;
};

}  // namespace vareru
