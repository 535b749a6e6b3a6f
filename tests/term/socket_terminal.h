// A socket standing in for the terminal: the program's side goes to a
// TerminalSession, and the test reads what the session wrote and types by
// writing to its own side. Every byte written on one side is there to read
// on the other at once, so a test needs no wait.
#pragma once
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "term/tty/session.h"

namespace ta::test {

class SocketTerminal {
 public:
  SocketTerminal() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_) != 0) ends_[0] = ends_[1] = -1;
    fcntl(ends_[1], F_SETFL, fcntl(ends_[1], F_GETFL) | O_NONBLOCK);
  }
  ~SocketTerminal() {
    for (int fd : ends_)
      if (fd >= 0) close(fd);
  }
  SocketTerminal(const SocketTerminal&) = delete;
  SocketTerminal& operator=(const SocketTerminal&) = delete;

  // The program's side, for reading and writing; the process's signals
  // stay the test's.
  term::TerminalSession::Descriptors programSide() const { return {ends_[0], ends_[0], false}; }

  void type(const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n = ::write(ends_[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  // The terminal sends no more: the program's reads find its end, as of a
  // terminal gone away (its writes still go through, unread).
  void hangUp() { shutdown(ends_[1], SHUT_WR); }

  // What the program has written since the last call.
  std::string written() {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends_[1], buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<size_t>(n));
    return out;
  }

 private:
  int ends_[2] = {-1, -1};
};

}  // namespace ta::test
