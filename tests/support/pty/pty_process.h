// A program on a pseudo-terminal, seen from the terminal's side: what it
// writes comes back from the master, what is written to the master is
// typed. The program leads the terminal's session, with no job control,
// and starts in the modes a shell leaves a terminal in. The slave stays
// open here too, so its modes can be read at any time. Every wait has a
// deadline, so a hung program fails whatever waits on it instead of
// stalling it. The terminal tests and the terminal benchmarks each play a
// terminal on it.
#pragma once
#include <stddef.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace ta::test {

class PtyProcess {
 public:
  using Clock = std::chrono::steady_clock;
  // Gets every byte the program writes, as it is read.
  using Output = std::function<void(const char* bytes, size_t length)>;
  struct Options {
    int columns = 80;
    int rows = 25;
    // COLORTERM for the program, or none.
    const char* colorterm = nullptr;
  };

  explicit PtyProcess(Output output) : output_(std::move(output)) {}
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // argv[0] is the program. TERM is xterm-256color; the program leaves no
  // core file (the signal tests end it with SIGSEGV and SIGABRT). False if
  // it could not be started.
  bool start(const std::vector<std::string>& argv, const Options& options);
  // Just before the program was started.
  Clock::time_point started() const { return started_; }
  pid_t pid() const { return pid_; }

  // Reads what there is, waiting at most timeoutMs for the first byte.
  // False once the terminal is closed.
  bool pump(int timeoutMs);
  // Writes all of it, reading meanwhile so the program never blocks on its
  // own output; false if the program ended first.
  bool type(const std::string& bytes);
  // Writes what the terminal takes at once and never reads: for answers
  // sent from inside the Output.
  void reply(const std::string& bytes);
  void resize(int columns, int rows);
  // The terminal takes none of the program's output, as one that has had
  // XOFF, until it is let go again: the program's writes wait meanwhile.
  void holdOutput(bool held);
  // Closes the terminal's side, as when a terminal window is closed.
  void hangUp();

  // Waits for the program to end, then reads what it wrote to the end
  // (which comes once nothing has the terminal open any more, within the
  // same deadline); its wait status, or -1 on the deadline.
  int waitForExit(int timeoutMs);
  // Whether the program has ended, without reading on.
  bool exited();

  // What the program has written that the terminal has not read, and what
  // was typed that the program has not read; -1 when it cannot be told.
  int unreadOutput() const;
  int unreadInput() const;
  // Whether the program is asleep (in poll, a read or a write).
  bool asleep() const;
  // How many times the program has gone to sleep so far (its voluntary
  // context switches); -1 when it cannot be told.
  long sleeps() const;

  // The terminal's modes as the slave side has them now (also once the
  // program has ended: the master reports the slave's), and as they were
  // before the program started.
  termios slaveModes() const;
  const termios& initialModes() const { return initialModes_; }
  // Sets the slave's modes from outside, as a shell does while the program
  // is stopped.
  void setSlaveModes(const termios& modes);

 private:
  Output output_;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  Clock::time_point started_;
  termios initialModes_ = {};
  bool closed_ = false;
  bool exited_ = false;
  int status_ = 0;
};

}  // namespace ta::test
