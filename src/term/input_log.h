// The log of the way in (--log FILE): one JSON line per event
// (term/input_record.h), each written and so flushed as it comes, a single
// write(2) per event, so a crash or a kill loses at most the event being
// written. The first line says which terminal and key reporting; the
// events before the terminal's answers are complete (a few milliseconds,
// five seconds at most) wait for it, and go out with it. A write that
// fails (a disk full) ends the writing; the run goes on, and the caller
// says so once at the end.
#pragma once
#include <stdint.h>

#include <string>
#include <string_view>

namespace ta::term {

class InputLog {
 public:
  InputLog() = default;
  InputLog(const InputLog&) = delete;
  InputLog& operator=(const InputLog&) = delete;
  ~InputLog();

  // Creates or empties the file at `path` for writing; false, with errno
  // set, where it cannot be.
  bool open(const char* path);
  const char* path() const { return path_; }

  // The first line, once the terminal is known; the lines held for it go
  // out with it.
  void writeHeader(std::string_view line);
  bool headerWritten() const { return headerWritten_; }
  void write(std::string_view line);

  // The error of the first write that failed, or 0; the lines that did
  // not reach the file.
  int error() const { return error_; }
  uint64_t linesLost() const { return linesLost_; }

 private:
  void put(std::string_view bytes, uint64_t lines);

  int fd_ = -1;
  const char* path_ = "";
  bool headerWritten_ = false;
  std::string held_;
  uint64_t linesHeld_ = 0;
  int error_ = 0;
  uint64_t linesLost_ = 0;
};

}  // namespace ta::term
