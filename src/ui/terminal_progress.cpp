#include "ui/terminal_progress.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <mutex>

#include "core/text.h"

namespace vareru {

// ---- Ctrl-C as a request to cancel ----------------------------------------------------------
//
// A signal handler can reach only process-wide state, so this is the one place outside the
// per-thread engine state that keeps some: the flag the handler sets and the handling it
// replaced. The handler does nothing but async-signal-safe work.

namespace {

volatile std::sig_atomic_t interrupted = 0;
struct sigaction previousAction;
std::mutex catcherMutex;
int catcherUsers = 0;

extern "C" void onInterrupt(int) {
  if (interrupted) {
    // Asked twice: the run did not stop at its next check, so hand Ctrl-C back to the
    // handling it had before (normally ending the process). The signal stays blocked until
    // this handler returns and is then handled that way.
    sigaction(SIGINT, &previousAction, nullptr);
    raise(SIGINT);
    return;
  }
  interrupted = 1;
  static const char message[] = "\nCancelling... (press Ctrl-C again to stop at once)\n";
  ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
  (void)ignored;
}

void catchInterrupts() {
  std::lock_guard<std::mutex> lock(catcherMutex);
  if (catcherUsers++ > 0) return;
  interrupted = 0;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previousAction);
}

void releaseInterrupts() {
  std::lock_guard<std::mutex> lock(catcherMutex);
  if (--catcherUsers > 0) return;
  sigaction(SIGINT, &previousAction, nullptr);
}

}  // namespace

// ---- drawing --------------------------------------------------------------------------------

TerminalProgressSink::TerminalProgressSink()
    : out_(std::cerr), tty_(isatty(STDERR_FILENO) == 1), fd_(tty_ ? STDERR_FILENO : -1), width_(80) {}

TerminalProgressSink::TerminalProgressSink(std::ostream& out, bool tty, int width)
    : out_(out), tty_(tty), width_(width) {}

TerminalProgressSink::~TerminalProgressSink() {
  if (drawn_) clearLine();
  if (cancellable_ > 0) releaseInterrupts();
}

int TerminalProgressSink::lineWidth() const {
  winsize ws{};
  if (fd_ >= 0 && ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return width_;
}

void TerminalProgressSink::clearLine() {
  out_ << "\r\033[K" << std::flush;
  drawn_ = 0;
}

void TerminalProgressSink::draw(const Window& w) {
  std::string s;
  if (w.kind != kWaiting && w.value >= 0) {
    constexpr int kBar = 20;
    int filled = w.value * kBar / 100;
    s = "[" + std::string(filled, '#') + std::string(kBar - filled, '-') + "] ";
    std::string pct = std::to_string(w.value) + "%";
    s += std::string(4 - std::min<size_t>(4, pct.size()), ' ') + pct + "  ";
  }
  s += w.line;
  // One character short of the width, so the terminal never wraps the line.
  size_t room = static_cast<size_t>(std::max(lineWidth() - 1, 10));
  if (text::length(s) > room) s = text::substr(s, 0, room);
  out_ << "\r\033[K" << s << std::flush;
}

int32_t TerminalProgressSink::open(int kind, std::string_view caption) {
  if (drawn_) clearLine();
  int32_t handle = ++lastHandle_;
  windows_[handle].kind = kind;
  out_ << withoutLengthPrefix(caption) << "\n" << std::flush;
  if (kind == kGenerating && cancellable_++ == 0) catchInterrupts();
  return handle;
}

void TerminalProgressSink::setInfo(int32_t handle, std::string_view line) {
  auto it = windows_.find(handle);
  if (it == windows_.end()) return;
  std::string text(withoutLengthPrefix(line));
  if (tty_) {
    it->second.line = std::move(text);
    draw(it->second);
    drawn_ = handle;
  } else if (text != it->second.line) {
    out_ << "  " << text << "\n" << std::flush;
    it->second.line = std::move(text);
  }
}

void TerminalProgressSink::setProgress(int32_t handle, int16_t value) {
  auto it = windows_.find(handle);
  if (it == windows_.end()) return;
  int v = std::clamp<int>(value, 0, 100);
  if (v == it->second.value) return;
  it->second.value = v;
  if (tty_) {
    draw(it->second);
    drawn_ = handle;
  }
}

bool TerminalProgressSink::isCancelled(int32_t handle) {
  auto it = windows_.find(handle);
  return it != windows_.end() && it->second.kind == kGenerating && interrupted != 0;
}

void TerminalProgressSink::close(int32_t handle) {
  auto it = windows_.find(handle);
  if (it == windows_.end()) return;
  if (drawn_ == handle) clearLine();
  if (it->second.kind == kGenerating && --cancellable_ == 0) releaseInterrupts();
  windows_.erase(it);
}

}  // namespace vareru
