// The bash integration where the system refuses TIOCSTI, on a terminal the
// test plays (libvterm), which answers the status request the integration
// waits for when the test says: at once, late as over a slow link, or
// never. The command line the keys make comes up ready to edit, before what
// was typed after them; or, where it cannot, the keys are printed with the
// reason, never lost without a word.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "pty_terminal.h"

namespace ta::term {
namespace {

using test::PtyTerminal;

class Scratch {
 public:
  Scratch() {
    char name[] = "/tmp/typeahead-shell.XXXXXX";
    dir_ = mkdtemp(name);
  }
  ~Scratch() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string path(const char* file) const { return dir_ + "/" + file; }

 private:
  std::string dir_;
};

bool bashInstalled() {
  return std::system("command -v bash >/dev/null 2>&1") == 0;
}

// When the terminal answers the status request the integration sends at
// the end.
enum class Answer { kAtOnce, kLate, kNever };

struct Case {
  const char* what;
  const char* setup;  // lines of the shell's startup file after the eval
  const char* run;    // the command line that runs the program
  Answer answer;
  const char* after;    // typed once the program has ended, before the answer
  const char* waitFor;  // shown once the answer has come (or not)
  const char* enter;    // typed then: the line's end, or another command
  const char* shows;    // on the screen at the end
};

// bash with the integration in a terminal that refuses TIOCSTI; the keys
// "echo abc" and F2 typed into the program.
void run(const Case& c) {
  SCOPED_TRACE(c.what);
  Scratch scratch;
  {
    std::ofstream(scratch.path("typeahead"))
        << "#!/bin/sh\nexec " << TA_NO_TIOCSTI << " " << TA_TYPEAHEAD_BINARY << " \"$@\"\n";
    std::ofstream(scratch.path("rc")) << "PS1='$ '\neval \"$(typeahead --shell bash)\"\n"
                                      << c.setup << "\n";
  }
  chmod(scratch.path("typeahead").c_str(), 0755);
  PtyTerminal::Options options{80, 25, false};
  options.lateAnswersMs = c.answer == Answer::kAtOnce ? 0 : 600'000;  // held until released
  PtyTerminal term(options);
  ASSERT_TRUE(term.start({"/usr/bin/env", "-i", "PATH=" + scratch.path("") + ":/usr/bin:/bin",
                          "HOME=" + scratch.path(""), "TERM=xterm", "bash", "--rcfile",
                          scratch.path("rc"), "--noprofile", "-i"}));
  ASSERT_TRUE(term.waitForText("$")) << term.screenText();
  term.type(std::string(c.run) + "\r");
  ASSERT_TRUE(term.waitForText("Ready for you")) << term.screenText();
  term.releaseAnswers();  // the program's own
  term.type("echo abc\x1bOQ");
  // The program has ended and bash prompts for its next line.
  ASSERT_TRUE(term.waitFor([&] {
    const size_t ended = term.output().rfind("\x1b[?1049l");
    return ended != std::string::npos && term.output().find("$ ", ended) != std::string::npos;
  })) << term.screenText();
  term.type(c.after);
  if (c.answer == Answer::kLate) {
    ASSERT_TRUE(term.waitForText(c.waitFor)) << term.screenText();
    term.releaseAnswers();
  }
  ASSERT_TRUE(term.waitForText(c.answer == Answer::kLate ? "echo abc" : c.waitFor))
      << term.screenText();
  term.type(c.enter);
  EXPECT_TRUE(term.waitForText(c.shows)) << term.screenText();
}

TEST(BashIntegration, TheLineComesUpOrTheKeysArePrinted) {
  if (!bashInstalled()) GTEST_SKIP() << "bash is not installed";
  const Case cases[] = {
      // Its own answer, taken by a prompt command asking the terminal where
      // the cursor is, is asked for again behind it.
      {"a prompt command that reads the terminal",
       "__pos() { IFS='[;' read -rsd R -p $'\\e[6n' _ r c; }\nPROMPT_COMMAND=__pos", "typeahead",
       Answer::kAtOnce, "", "$ echo abc", "\r", "\nabc\n"},
      // Keys typed while the answer is on its way come after the keys'
      // line.
      {"a slow link", "", "typeahead", Answer::kLate, "XY", "$ XY", "\r", "\nabcXY\n"},
      // In vi mode, Esc pressed before the answer came: it comes in command
      // mode.
      {"vi command mode", "set -o vi\nbind 'set show-mode-in-prompt on'", "typeahead",
       Answer::kLate, "\x1b", "(cmd)$", "\r", "\nabc\n"},
      // A terminal that never answers: at the next prompt the keys are
      // printed, with why.
      {"no answer", "", "typeahead", Answer::kNever, "", "$", "\r",
       "typeahead: these keys did not reach the command line"},
      // A subshell's line goes with it: the program lists the keys, with a
      // word on why, status 1, and nothing is left for the next line.
      {"a subshell", "", "(typeahead); echo rc=$?", Answer::kAtOnce, "", "rc=1", "echo next\r",
       "in a subshell they cannot go on the shell's command line\nrc=1\n$ echo next\nnext\n"},
  };
  for (const Case& c : cases) run(c);
}

}  // namespace
}  // namespace ta::term
