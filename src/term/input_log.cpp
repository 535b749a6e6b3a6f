#include "term/input_log.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace ta::term {

InputLog::~InputLog() {
  if (fd_ >= 0) close(fd_);
}

bool InputLog::open(const char* path) {
  fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  path_ = path;
  return fd_ >= 0;
}

void InputLog::writeHeader(std::string_view line) {
  if (headerWritten_) return;
  headerWritten_ = true;
  std::string bytes(line);
  bytes += held_;
  put(bytes, linesHeld_ + 1);
  held_.clear();
  held_.shrink_to_fit();
}

void InputLog::write(std::string_view line) {
  if (!headerWritten_) {
    held_ += line;
    ++linesHeld_;
    return;
  }
  put(line, 1);
}

void InputLog::put(std::string_view bytes, uint64_t lines) {
  if (fd_ < 0) return;
  if (error_ != 0) {
    linesLost_ += lines;
    return;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : ENOSPC;
      linesLost_ += lines;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace ta::term
