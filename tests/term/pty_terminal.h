// The real typeahead binary on a pseudo-terminal (support/pty) whose other
// end is libvterm: what the program writes is drawn on an emulated screen
// the test can read, the emulator answers the program's queries, and the
// test types by writing the bytes a terminal would send. Every wait has a
// deadline so a hung program fails the test instead of stalling it.
#pragma once
#include <stdint.h>
#include <sys/types.h>
#include <vterm.h>

#include <functional>
#include <string>
#include <vector>

#include "pty_process.h"

namespace ta::test {

class PtyTerminal {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    // Answer the kitty keyboard protocol's query as kitty does.
    bool kitty = false;
    // COLORTERM for the program, or none.
    const char* colorterm = nullptr;
    // The name and version to answer XTVERSION with, as "XTerm(379)", or
    // no answer.
    const char* version = nullptr;
    // The attribute list to answer the primary device attributes with, as
    // mlterm's "63;1;2;3;4;6;7;15;18;22;29", or libvterm's own answer.
    const char* deviceAttributes = nullptr;
    // Every answer (those two and the device attributes) comes this long
    // after the query, as from a terminal at the end of a slow link, or
    // when the test says (releaseAnswers); 0 for at once.
    int lateAnswersMs = 0;
  };

  explicit PtyTerminal(const Options& options);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Starts the program; false if it could not be started.
  bool start(const std::string& program);
  // The same with arguments: argv[0] is the program.
  bool start(const std::vector<std::string>& argv);
  // A shell command line, run by /bin/sh.
  bool startShell(const std::string& command);
  // The terminal's size changes, as when its window is resized.
  void resize(int columns, int rows);
  // The terminal stops reading the program's output, or starts again.
  void setReading(bool reading) { reading_ = reading; }
  // The terminal takes none of the program's output (XOFF), or takes it
  // again: the program's writes wait meanwhile.
  void holdOutput(bool held) { process_.holdOutput(held); }
  void type(const std::string& bytes) { process_.type(bytes); }
  // Types the bytes again and again, as a terminal that keeps sending,
  // reading what the program writes meanwhile, until the condition holds
  // or the deadline passes; how many times they were typed, or -1 on the
  // deadline.
  int typeUntil(const std::string& bytes, const std::function<bool()>& condition,
                int deadlineMs = 10000);
  // What was typed that the program has not read yet.
  int unreadInput() const { return process_.unreadInput(); }
  // The answers a late terminal still holds, typed now.
  void releaseAnswers();
  // Closes the terminal's side, as when a terminal window is closed.
  void hangUp() { process_.hangUp(); }
  // Reads the program's output until the condition holds, the program ends,
  // or the deadline passes; returns whether the condition held.
  bool waitFor(const std::function<bool()>& condition, int deadlineMs = 10000);
  bool waitForText(const std::string& text, int deadlineMs = 10000);
  // The program's first frame ("Ready for you"), and where the terminal
  // plays one the program turns a better key reporting on for (kitty, or
  // XTVERSION naming xterm), that reporting on: the terminal has answered
  // the device attributes query the program sends behind the bytes that
  // turn it on, and the program reads what is typed from then on the new
  // way.
  bool waitForReady(int deadlineMs = 10000);
  // How many device attributes queries the terminal has answered.
  int deviceAnswers() const { return deviceAnswers_; }
  // Waits for the program to end, then reads what it wrote to the end; its
  // wait status, or -1 on the deadline.
  int waitForExit(int deadlineMs = 10000);

  std::string row(int row) const;  // from 1, trailing blanks cut
  std::string screenText() const;
  const std::string& output() const { return output_; }  // every byte written so far
  pid_t pid() const { return process_.pid(); }
  // The bytes the program has written that the terminal has not read.
  int unreadOutput() const { return process_.unreadOutput(); }
  // Whether the program is asleep (waiting, in poll or a read or write).
  bool programAsleep() const { return process_.asleep(); }
  // How many times the program has gone to sleep so far.
  long programSleeps() const { return process_.sleeps(); }
  // The terminal's modes now, as they were before the program started, and
  // set from outside as a shell sets them.
  termios modes() const { return process_.slaveModes(); }
  const termios& modesBefore() const { return process_.initialModes(); }
  void setModes(const termios& modes) { process_.setSlaveModes(modes); }

 private:
  void pump(int timeoutMs);
  void take(const char* bytes, size_t length);
  void answerQueries();
  void answer(const std::string& bytes);
  void typeLateAnswers();

  Options options_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  PtyProcess process_;
  std::string output_;
  size_t queriesAnswered_ = 0;
  int deviceAnswers_ = 0;
  std::string lateAnswers_;
  int64_t lateAnswersAt_ = 0;
  bool reading_ = true;
};

}  // namespace ta::test
