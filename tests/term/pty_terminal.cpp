#include "pty_terminal.h"

#include <unistd.h>

#include "term/screen/utf8.h"
#include "term/tty/clock.h"

namespace ta::test {

namespace {

int64_t nowMs() {
  return term::Clock().nowMs();
}

// The device attributes' answers among a terminal's answers: CSI ? ... c.
int deviceAnswersIn(const std::string& bytes) {
  int n = 0;
  for (size_t at = bytes.find("\x1b[?"); at != std::string::npos;
       at = bytes.find("\x1b[?", at + 1)) {
    const size_t final = bytes.find_first_not_of("0123456789;", at + 3);
    if (final != std::string::npos && bytes[final] == 'c') ++n;
  }
  return n;
}

}  // namespace

PtyTerminal::PtyTerminal(const Options& options)
    : options_(options), process_([this](const char* bytes, size_t n) { take(bytes, n); }) {
  vt_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(
      vt_,
      [](const char* bytes, size_t length, void* user) {
        static_cast<PtyTerminal*>(user)->answer(std::string(bytes, length));
      },
      this);
}

PtyTerminal::~PtyTerminal() {
  vterm_free(vt_);
}

bool PtyTerminal::start(const std::string& program) {
  return start(std::vector<std::string>{program});
}

bool PtyTerminal::startShell(const std::string& command) {
  return start(std::vector<std::string>{"/bin/sh", "-c", command});
}

bool PtyTerminal::start(const std::vector<std::string>& argv) {
  return process_.start(argv, {options_.columns, options_.rows, options_.colorterm});
}

void PtyTerminal::resize(int columns, int rows) {
  process_.resize(columns, rows);
  vterm_set_size(vt_, rows, columns);
  options_.columns = columns;
  options_.rows = rows;
}

void PtyTerminal::pump(int timeoutMs) {
  if (!reading_) {
    usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return;
  }
  typeLateAnswers();
  if (!lateAnswers_.empty()) {
    const int64_t untilLate = lateAnswersAt_ - nowMs();
    if (untilLate < timeoutMs) timeoutMs = untilLate > 0 ? static_cast<int>(untilLate) : 0;
  }
  process_.pump(timeoutMs);
}

void PtyTerminal::take(const char* bytes, size_t length) {
  output_.append(bytes, length);
  answerQueries();
  vterm_input_write(vt_, bytes, length);
}

// libvterm knows neither the kitty keyboard query nor XTVERSION; where the
// terminal plays one that does, it answers them as that one does, before
// libvterm answers the device attributes query that follows them.
void PtyTerminal::answerQueries() {
  for (;;) {
    const size_t kittyQuery =
        options_.kitty ? output_.find("\x1b[?u", queriesAnswered_) : std::string::npos;
    const size_t versionQuery =
        options_.version != nullptr ? output_.find("\x1b[>q", queriesAnswered_) : std::string::npos;
    if (kittyQuery == std::string::npos && versionQuery == std::string::npos) return;
    std::string answer;
    if (kittyQuery < versionQuery) {
      queriesAnswered_ = kittyQuery + 4;
      answer = "\x1b[?0u";
    } else {
      queriesAnswered_ = versionQuery + 4;
      answer = std::string("\x1bP>|") + options_.version + "\x1b\\";
    }
    this->answer(answer);
  }
}

void PtyTerminal::answer(const std::string& given) {
  // libvterm's device attributes, or those of the terminal played.
  const bool attributes = given.rfind("\x1b[?", 0) == 0 && given.back() == 'c';  // never empty
  const std::string bytes = attributes && options_.deviceAttributes != nullptr
                                ? std::string("\x1b[?") + options_.deviceAttributes + "c"
                                : given;
  if (options_.lateAnswersMs <= 0) {
    process_.reply(bytes);
    deviceAnswers_ += deviceAnswersIn(bytes);
    return;
  }
  if (lateAnswers_.empty()) lateAnswersAt_ = nowMs() + options_.lateAnswersMs;
  lateAnswers_ += bytes;
}

void PtyTerminal::releaseAnswers() {
  lateAnswersAt_ = nowMs();
  typeLateAnswers();
}

void PtyTerminal::typeLateAnswers() {
  if (lateAnswers_.empty() || nowMs() < lateAnswersAt_) return;
  std::string due;
  due.swap(lateAnswers_);
  process_.type(due);
  deviceAnswers_ += deviceAnswersIn(due);
}

bool PtyTerminal::waitFor(const std::function<bool()>& condition, int deadlineMs) {
  const int64_t end = nowMs() + deadlineMs;
  while (!condition()) {
    if (nowMs() >= end) return false;
    if (process_.exited()) {
      pump(0);
      return condition();
    }
    pump(20);
  }
  return true;
}

int PtyTerminal::typeUntil(const std::string& bytes, const std::function<bool()>& condition,
                           int deadlineMs) {
  const int64_t end = nowMs() + deadlineMs;
  int times = 0;
  while (!condition()) {
    if (nowMs() >= end || !process_.type(bytes)) return -1;
    ++times;
    process_.pump(0);
  }
  return times;
}

bool PtyTerminal::waitForText(const std::string& text, int deadlineMs) {
  return waitFor([&] { return screenText().find(text) != std::string::npos; }, deadlineMs);
}

bool PtyTerminal::waitForReady(int deadlineMs) {
  if (!waitForText("Ready for you", deadlineMs)) return false;
  // The terminals the program turns a reporting on for answer the device
  // attributes query a second time, behind it.
  const std::string version = options_.version != nullptr ? options_.version : "";
  const std::string attributes =
      options_.deviceAttributes != nullptr ? options_.deviceAttributes : "";
  const bool better = options_.kitty || version.rfind("XTerm(", 0) == 0 ||
                      version.rfind("tmux ", 0) == 0 ||
                      (version.empty() && attributes == "63;1;2;3;4;6;7;15;18;22;29");  // mlterm
  return !better || waitFor([&] { return deviceAnswers_ >= 2; }, deadlineMs);
}

int PtyTerminal::waitForExit(int deadlineMs) {
  if (!waitFor([&] { return process_.exited(); }, deadlineMs)) return -1;
  // Whatever the program wrote last is still on its way: read on to its end.
  return process_.waitForExit(deadlineMs);
}

std::string PtyTerminal::row(int row) const {
  std::string text;
  for (int column = 0; column < options_.columns; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    term::appendUtf8(text, cell.chars[0] == 0 ? ' ' : cell.chars[0]);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string PtyTerminal::screenText() const {
  std::string text;
  for (int r = 1; r <= options_.rows; ++r) text += row(r) + "\n";
  return text;
}

}  // namespace ta::test
