#pragma once
// Where progress goes. The engine reports every long step through the status object
// (DIZStatus), which talks to a ProgressSink: silent by default in the library, a terminal
// progress bar in the command-line tool, a recorder in tests, or whatever an embedder installs.
// The sink is chosen per thread, like the rest of the engine state.
//
// Captions and lines arrive length-prefixed: their first character is the one whose code is
// the number of characters that follow. Sinks draw the text without that character.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vareru {

class ProgressSink {
 public:
  // Window kinds: a loading step with a line and a progress value, a short step that only
  // shows a line, and a long generation step that also takes a request to cancel.
  enum Kind { kLoading = 1, kWaiting = 2, kGenerating = 3 };

  virtual ~ProgressSink() = default;
  // Opens a window for a step and returns its handle: greater than 0 for an open window, 0 or
  // less when none could be opened.
  virtual int32_t open(int kind, std::string_view caption) = 0;
  virtual void setInfo(int32_t handle, std::string_view line) = 0;
  virtual void setProgress(int32_t handle, int16_t value) = 0;  // 0..100
  // Whether the user asked to cancel the step shown in that window.
  virtual bool isCancelled(int32_t handle) = 0;
  virtual void close(int32_t handle) = 0;
  // Called after every line and progress value, so an embedder's event loop can repaint its
  // window and take a cancel request while the engine works.
  virtual void processPending() {}
};

// Shows nothing; the library's default, so an embedder that installs no sink sees no output.
class SilentProgressSink : public ProgressSink {
 public:
  int32_t open(int, std::string_view) override { return ++lastHandle_; }
  void setInfo(int32_t, std::string_view) override {}
  void setProgress(int32_t, int16_t) override {}
  bool isCancelled(int32_t) override { return false; }
  void close(int32_t) override {}

 private:
  int32_t lastHandle_ = 0;
};

// The calling thread's sink; never null (the silent sink until another is installed).
std::shared_ptr<ProgressSink> currentProgressSink();
// Installs a sink for the calling thread; null restores the silent sink.
void setProgressSink(std::shared_ptr<ProgressSink> sink);

// Installs a sink for the life of the scope and restores the one before it.
class ProgressSinkScope {
 public:
  explicit ProgressSinkScope(std::shared_ptr<ProgressSink> sink);
  ~ProgressSinkScope();
  ProgressSinkScope(const ProgressSinkScope&) = delete;
  ProgressSinkScope& operator=(const ProgressSinkScope&) = delete;

 private:
  std::shared_ptr<ProgressSink> previous_;
};

// The text preceded by the character whose code is its length in characters. A text longer
// than 255 characters is cut to 255, the most one prefix character can count.
std::string lengthPrefixed(std::string_view text);
// The text after its prefix character.
std::string_view withoutLengthPrefix(std::string_view prefixed);

}  // namespace vareru
