#pragma once
// A sink that records every call, for tests: what the engine showed, in order, with the
// length-prefixed texts exactly as they were passed.
#include <cstdint>
#include <string>
#include <vector>

#include "support/progress_sink.h"

namespace vareru {

class RecordingProgressSink : public ProgressSink {
 public:
  struct Call {
    std::string op;  // "open", "setInfo", "setProgress", "isCancelled", "close"
    int32_t handle = 0;  // for "open": the kind
    std::string text;    // caption or line as passed
    int32_t value = 0;   // progress value
  };

  int32_t open(int kind, std::string_view caption) override;
  void setInfo(int32_t handle, std::string_view line) override;
  void setProgress(int32_t handle, int16_t value) override;
  bool isCancelled(int32_t handle) override;
  void close(int32_t handle) override;
  void processPending() override { ++pendingProcessed; }

  // The number of recorded calls of one kind.
  size_t count(std::string_view op) const;
  // The texts of the recorded calls of one kind, without their prefix character.
  std::vector<std::string> texts(std::string_view op) const;

  std::vector<Call> calls;
  int32_t nextHandle = 1;     // what the next open returns (then counts up)
  bool failOpen = false;      // open returns 0, as a library that could not open a window
  bool cancelled = false;     // what isCancelled answers
  int pendingProcessed = 0;
};

}  // namespace vareru
