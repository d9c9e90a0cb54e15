#pragma once
// Progress on a terminal, for the command-line tool. On a TTY each step prints its caption,
// then one line redrawn in place with a progress bar, the percentage and the current text
// line; on anything else (a pipe, a log file) it prints the caption and each new text line as
// plain lines.
//
// While a window of the generating kind is open, Ctrl-C does not end the process: it asks to
// cancel, which the engine sees through isCancelled and answers by stopping the run cleanly.
// A second Ctrl-C (when the run does not stop) gets the previous handling back, normally
// ending the process. The previous SIGINT handling is restored when the last such window
// closes.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>

#include "support/progress_sink.h"

namespace vareru {

class TerminalProgressSink : public ProgressSink {
 public:
  // Draws on standard error, in place when it is a terminal.
  TerminalProgressSink();
  // Draws on out; tty chooses in-place drawing, at most width characters a line.
  TerminalProgressSink(std::ostream& out, bool tty, int width = 80);
  ~TerminalProgressSink() override;
  TerminalProgressSink(const TerminalProgressSink&) = delete;
  TerminalProgressSink& operator=(const TerminalProgressSink&) = delete;

  int32_t open(int kind, std::string_view caption) override;
  void setInfo(int32_t handle, std::string_view line) override;
  void setProgress(int32_t handle, int16_t value) override;
  bool isCancelled(int32_t handle) override;
  void close(int32_t handle) override;

 private:
  struct Window {
    int kind = kLoading;
    std::string line;
    int value = -1;  // no progress shown yet
  };
  void draw(const Window& w);
  void clearLine();
  int lineWidth() const;

  std::ostream& out_;
  bool tty_;
  int fd_ = -1;  // the terminal asked for its width, when drawing on one
  int width_;
  std::map<int32_t, Window> windows_;
  int32_t lastHandle_ = 0;
  int32_t drawn_ = 0;  // the window whose line is on screen
  int cancellable_ = 0;  // open windows of the generating kind
};

}  // namespace vareru
