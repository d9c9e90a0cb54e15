#pragma once
// A file descriptor owned by one object and closed when it goes away, and reading one to its end.
#include <unistd.h>

#include <cerrno>
#include <string>

namespace vareru {

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
      close();
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and says whether that worked: a close can be where a delayed write error
  // shows, so a file written through this descriptor is not done until close() is true.
  bool close() {
    int f = fd_;
    fd_ = -1;
    return f < 0 || ::close(f) == 0;
  }

 private:
  int fd_;
};

// Appends everything left to read on fd to out; false, with errno set, on a read error.
inline bool readToEnd(int fd, std::string& out) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace vareru
