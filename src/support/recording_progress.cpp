/*
 * Records each sink call in order in calls, and answers open and isCancelled from the public test
 * switches.
 */
#include "support/recording_progress.h"

namespace vareru {

int32_t RecordingProgressSink::open(int kind, std::string_view caption) {
  calls.push_back({"open", kind, std::string(caption), 0});
  // Handles count up from nextHandle, 1, 2, 3 by default; a failed open returns 0 and leaves
  // nextHandle unchanged.
  return failOpen ? 0 : nextHandle++;
}

void RecordingProgressSink::setInfo(int32_t handle, std::string_view line) {
  calls.push_back({"setInfo", handle, std::string(line), 0});
}

void RecordingProgressSink::setProgress(int32_t handle, int16_t value) {
  calls.push_back({"setProgress", handle, std::string(), value});
}

bool RecordingProgressSink::isCancelled(int32_t handle) {
  calls.push_back({"isCancelled", handle, std::string(), 0});
  return cancelled;
}

void RecordingProgressSink::close(int32_t handle) { calls.push_back({"close", handle, std::string(), 0}); }

size_t RecordingProgressSink::count(std::string_view op) const {
  size_t n = 0;
  // The op name is compared exactly, so an unknown kind counts 0.
  for (const Call& c : calls) n += c.op == op;
  return n;
}

std::vector<std::string> RecordingProgressSink::texts(std::string_view op) const {
  std::vector<std::string> out;
  for (const Call& c : calls)
    if (c.op == op) out.emplace_back(withoutLengthPrefix(c.text));
  return out;
}

}  // namespace vareru
