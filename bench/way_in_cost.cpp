// What the way in costs, on the real binary in a pseudo-terminal:
//
// - bytes per key with the input panel beside the screen (130x30): the
//   one-key presses of the output benchmark, typed as xterm sends them,
//   each frame (the PC screen's change and the panel's new line) beside
//   the fewest bytes for that change: byte_floor.h's search over the PC's
//   framed picture (a lower bound: it may erase to the end of a row, which
//   the panel beside forbids) and, for the panel, whose cells are all in
//   the terminal's own colours, the same escapes searched row by row;
// - the key-to-frame latency with the panel beside, and at 80x25 without
//   room for it, in the same run;
// - the write calls --log adds per event.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_terminal.h"
#include "byte_floor.h"
#include "figures.h"
#include "screen_sequence.h"
#include "sim/bios_key_table.h"
#include "term/handback/keystroke_bytes.h"
#include "term/screen/escapes.h"
#include "term/screen/input_panel.h"
#include "term/screen/utf8.h"
#include "vterm_terminal.h"

using namespace ta;
using namespace ta::bench;

namespace {

constexpr char kF1[] = "\x1bOP";
constexpr char kF3[] = "\x1bOR";
constexpr int kTimeoutMs = 5000;
constexpr int kSyncBytes = 16;       // the synchronized output around a frame
constexpr int kDefaultPenBytes = 3;  // ESC[m

[[noreturn]] void die(const char* what) {
  fprintf(stderr, "way_in_cost: %s\n", what);
  exit(1);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

std::string keyBytes(const KeyPress& k) {
  const sim::StoredKey key = sim::biosKeyFor(k.make, k.modifiers);
  return term::terminalBytesFor(key.character, key.scan);
}

BenchTerminal::Answers xterm() {
  return BenchTerminal::Answers{true, false, "XTerm(379)", 0};
}

void ready(BenchTerminal& t) {
  // The first frame, and the reporting on behind the second answer.
  if (!t.waitForDeviceAnswers(2, kTimeoutMs)) die("no answers asked for");
  if (!t.waitForFrameAfter(0, kTimeoutMs) || !t.waitUntilCaughtUp(kTimeoutMs))
    die("no first frame");
}

// The fewest bytes for one row of the panel, all in the terminal's own
// colours, with the pen there already: from an unknown cursor, a position,
// then cells written, cells sent again or hops over them, and erasing the
// rest of the row once it is to be blank.
int panelRowFloor(const std::vector<Look>& before, const std::vector<Look>& after, int row,
                  int left, int width, int stride) {
  const auto at = [&](const std::vector<Look>& looks, int c) {
    return looks[static_cast<size_t>((row - 1) * stride + left - 1 + c)].glyph;
  };
  int first = -1, last = -1;
  for (int c = 0; c < width; ++c)
    if (at(before, c) != at(after, c)) {
      if (first < 0) first = c;
      last = c;
    }
  if (first < 0) return 0;
  std::vector<int> blankFrom(static_cast<size_t>(width + 1), 0);
  blankFrom[static_cast<size_t>(width)] = 1;
  for (int c = width - 1; c >= 0; --c)
    blankFrom[static_cast<size_t>(c)] =
        blankFrom[static_cast<size_t>(c + 1)] && at(after, c) == ' ';
  const auto position = [&](int c) {
    std::string s;
    term::appendPosition(s, row, left + c);
    return static_cast<int>(s.size());
  };
  const auto glyph = [&](int c) {
    char utf8[4];
    return term::encodeUtf8(at(after, c), utf8);
  };
  constexpr int kNone = 1 << 28;
  std::vector<int> cost(static_cast<size_t>(width + 1), kNone);
  cost[static_cast<size_t>(first)] = position(first);
  int best = kNone;
  for (int c = first; c <= width; ++c) {
    const int here = cost[static_cast<size_t>(c)];
    if (here >= kNone) continue;
    if (c > last) {
      best = std::min(best, here);
      continue;
    }
    if (blankFrom[static_cast<size_t>(c)]) best = std::min(best, here + 3);  // ESC[K
    int& next = cost[static_cast<size_t>(c + 1)];
    next = std::min(next, here + glyph(c));
    if (at(before, c) == at(after, c)) {
      int d = c + 1;
      while (d <= last && at(before, d) == at(after, d)) ++d;
      int& hop = cost[static_cast<size_t>(d)];
      hop = std::min(hop, here + std::min(term::countedBytes(d - c), position(d)));
    }
  }
  return best;
}

// The picture's part of a look, as a terminal of its size.
std::vector<Look> region(const std::vector<Look>& looks, int stride, int columns, int rows) {
  std::vector<Look> part;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) part.push_back(looks[static_cast<size_t>(r * stride + c)]);
  return part;
}

struct FrameCost {
  size_t ours = 0;
  size_t floor = 0;
};

// One key's frame at 130x30 with the panel beside, and its floor.
FrameCost keyFrame(BenchTerminal& t, VtermTerminal& vt, const std::string& bytes) {
  constexpr int kColumns = 130, kRows = 30, kPictureColumns = 82, kPictureRows = 27;
  const term::PanelArea panel = term::panelAreaFor(kColumns, kRows, kPictureColumns, kPictureRows);
  const size_t from = t.output().size();
  const uint64_t frames = t.framesEnded();
  t.type(bytes);
  if (!t.waitForFrameAfter(frames, kTimeoutMs) || !t.waitUntilCaughtUp(kTimeoutMs))
    die("no frame after a key");
  std::string frame = t.output().substr(from);
  const std::vector<Look> before = vt.looks();
  vt.feed(frame);
  const std::vector<Look> after = vt.looks();
  frame.erase(std::remove(frame.begin(), frame.end(), '\a'),
              frame.end());  // the refused key's bell
  FrameCost cost;
  cost.ours = frame.size();
  // The picture from a cursor and pen not known (the frame before ended in
  // the panel), then the panel's rows in the terminal's own colours.
  const Floor picture = fewestBytes(region(before, kColumns, kPictureColumns, kPictureRows),
                                    region(after, kColumns, kPictureColumns, kPictureRows),
                                    kPictureColumns, kPictureRows, TerminalStart{});
  size_t rows = 0;
  for (int r = panel.top; r < panel.top + panel.rows; ++r)
    rows +=
        static_cast<size_t>(panelRowFloor(before, after, r, panel.left, panel.columns, kColumns));
  cost.floor = picture.bytes + rows;
  if (rows > 0) cost.floor += picture.bytes > 0 ? kDefaultPenBytes : kSyncBytes;
  return cost;
}

void bytesPerKey(const std::string& binary) {
  printf("%-24s %9s %7s %6s\n", "frame at 130x30", "ours", "floor", "x");
  size_t ours = 0, floor = 0;
  double worst = 0;
  BenchTerminal t({binary}, 130, 30, xterm(), true);
  ready(t);
  VtermTerminal vt(130, 30);
  vt.feed(t.output());
  for (const KeyPress& k : oneKeyPresses()) {
    const FrameCost c = keyFrame(t, vt, keyBytes(k));
    const double x = c.floor == 0 ? 1.0 : double(c.ours) / double(c.floor);
    printf("%-24s %9zu %7zu %6.3f\n", k.name, c.ours, c.floor, x);
    ours += c.ours;
    floor += c.floor;
    worst = std::max(worst, x);
  }
  t.type(kF3);
  t.waitForExit(kTimeoutMs);
  const double keys = double(oneKeyPresses().size());
  printf(
      "one-key frames with the panel beside: %zu bytes in all (mean %.1f), the fewest %zu "
      "(mean %.1f), %.3f x at most\n",
      ours, ours / keys, floor, floor / keys, worst);
  printMeasured("way in: bytes per key, 130x30 with the panel beside",
                formatted("%.0f B mean", ours / keys) +
                    formatted(" (the fewest %.0f B;", floor / keys) +
                    formatted(" %.3f x at most)", worst));
}

// Types `keys` letters in bursts of 14 (the buffer's room), F1 between to
// empty it, each letter waited for until its frame has ended; the caught-up
// wait too where `caughtUp` asks for it. Returns each letter's key to frame.
std::vector<double> typeLetters(BenchTerminal& t, int keys, bool caughtUp) {
  std::vector<double> ms;
  for (int i = 0; i < keys; ++i) {
    if (i > 0 && i % 14 == 0) {
      const uint64_t frames = t.framesEnded();
      t.type(kF1);
      if (!t.waitForFrameAfter(frames, kTimeoutMs) || !t.waitUntilCaughtUp(kTimeoutMs))
        die("no frame after F1");
    }
    const uint64_t frames = t.framesEnded();
    const Clock::time_point t0 = Clock::now();
    t.type(std::string(1, static_cast<char>('a' + i % 26)));
    if (!t.waitForFrameAfter(frames, kTimeoutMs)) die("no frame after a key");
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (caughtUp && !t.waitUntilCaughtUp(kTimeoutMs)) die("no frame after a key");
  }
  return ms;
}

// Key to frame over `keys` letters, the median.
double latencyMedian(const std::vector<std::string>& argv, int columns, int rows, int keys) {
  BenchTerminal t(argv, columns, rows, xterm());
  ready(t);
  std::vector<double> ms = typeLetters(t, keys, false);
  t.type(kF3);
  t.waitForExit(kTimeoutMs);
  return percentile(ms, 0.5);
}

long linesIn(const char* path) {
  FILE* f = fopen(path, "r");
  if (f == nullptr) return 0;
  long lines = 0;
  for (int c; (c = fgetc(f)) != EOF;) lines += c == '\n';
  fclose(f);
  return lines;
}

// The write calls of `keys` letters, each waited for, with or without the
// log; and the lines the log took meanwhile.
long writesFor(const std::vector<std::string>& argv, int keys, const char* log, long& lines) {
  BenchTerminal t(argv, 80, 25, xterm());
  ready(t);
  const long before = t.writeCalls();
  const long linesBefore = linesIn(log);
  typeLetters(t, keys, true);
  const long writes = t.writeCalls() - before;
  lines = linesIn(log) - linesBefore;
  t.type(kF3);
  t.waitForExit(kTimeoutMs);
  return writes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) die("usage: way_in_cost <typeahead binary> [--quick]");
  const std::string binary = argv[1];
  const bool quick = argc > 2 && strcmp(argv[2], "--quick") == 0;
  bytesPerKey(binary);

  const int keys = quick ? 200 : 1000;
  const double beside = latencyMedian({binary}, 130, 30, keys);
  const double plain = latencyMedian({binary}, 80, 25, keys);
  printf(
      "key to frame, median over %d keys: %.3f ms with the panel beside (130x30), %.3f ms at "
      "80x25\n",
      keys, beside, plain);
  printMeasured("way in: key to frame, median, panel beside / 80x25",
                formatted("%.3f ms", beside) + formatted(" / %.3f ms", plain));

  const int logged = quick ? 56 : 280;
  const char* tmp = getenv("TMPDIR");
  std::string path =
      std::string(tmp != nullptr && *tmp != 0 ? tmp : P_tmpdir) + "/typeahead-way-in-XXXXXX";
  char* log = path.data();
  const int fd = mkstemp(log);
  if (fd < 0) die("no scratch file for the log");
  close(fd);
  long events = 0, none = 0;
  const long withLog = writesFor({binary, "--log", log}, logged, log, events);
  const long without = writesFor({binary}, logged, "/dev/null", none);
  unlink(log);
  const double perEvent = double(withLog - without) / double(std::max(events, 1L));
  printf("write calls for %ld events: %ld with --log, %ld without: %.3f more per event\n", events,
         withLog, without, perEvent);
  printFigure("way in: --log, write calls per event", formatted("%.3f", perEvent), "<= 1",
              perEvent <= 1.0, formatted("%.3f over", perEvent - 1.0));
  return 0;
}
