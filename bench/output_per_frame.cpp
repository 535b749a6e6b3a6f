// Bytes per frame for the fixed screen sequence: the program's renderer
// against the fewest bytes any renderer could send with the same escapes
// (byte_floor.h), ncursesw and a naive full repaint, all in one run, frame
// by frame. The renderer's frames and the floor's go into libvterm, which
// must show each screen as the simulated PC has it.
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "byte_floor.h"
#include "figures.h"
#include "frame_drawers.h"
#include "screen_sequence.h"
#include "sim/code_page_437.h"
#include "term/screen/renderer.h"
#include "vterm_terminal.h"

using namespace ta;
using namespace ta::bench;

namespace {

std::vector<Look> looksOf(const Screen& screen) {
  std::vector<Look> looks;
  for (const ta::Cell& c : screen.cells)
    looks.push_back(Look{ta::sim::codePointOf(c.character), foregroundOf(c.attribute),
                         backgroundOf(c.attribute)});
  return looks;
}

// The first cell the terminal shows otherwise than wanted, or -1.
int firstDifference(const std::vector<Look>& shown, const std::vector<Look>& want) {
  for (size_t i = 0; i < want.size(); ++i) {
    const Look& s = shown[i];
    const Look& w = want[i];
    if (s.glyph != w.glyph || s.background != w.background ||
        (w.glyph != ' ' && s.foreground != w.foreground))
      return static_cast<int>(i);
  }
  return -1;
}

std::string withCommas(size_t n) {
  const std::string digits = std::to_string(n);
  std::string s;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

}  // namespace

int main() {
  const std::vector<Screen> screens = recordScreenSequence();
  size_t ncursesSetup = 0;
  ta::term::ScreenRenderer renderer(ta::term::ColorMode::kAnsi16);
  renderer.setTerminalSize(kScreenColumns, kScreenRows);
  auto ncurses = makeNcursesDrawer(&ncursesSetup);
  auto repaint = makeFullRepaintDrawer();
  VtermTerminal terminal(kScreenColumns, kScreenRows);
  std::string sent;  // all the renderer's frames so far

  printf("%-34s %9s %7s %6s %9s %6s %13s\n", "frame", "renderer", "floor", "x", "ncurses", "x",
         "full repaint");
  printf("%-34s %9s %7s %6s %9zu %6s %13s\n", "(ncurses start-up, before frames)", "", "", "",
         ncursesSetup, "", "");
  size_t firstOurs = 0, firstTheirs = 0, keysOurs = 0, keysTheirs = 0, keysRepaint = 0;
  size_t keysFloor = 0, worstKey = 0;
  std::string worstKeyName, worstFloorName, worstNcursesName;
  double worstFloorRatio = 0, worstNcursesRatio = 0;
  bool allChecked = true;
  for (const Screen& s : screens) {
    const std::vector<Look> want = looksOf(s);
    const Floor floor =
        fewestBytes(terminal.looks(), want, kScreenColumns, kScreenRows, terminal.state());
    const std::string& frame = renderer.render(s.cells, s.border);
    const size_t ours = frame.size();
    const size_t theirs = ncurses->draw(s);
    const size_t ceiling = repaint->draw(s);

    // The floor's frame, from where the renderer's last left the terminal.
    VtermTerminal check(kScreenColumns, kScreenRows);
    check.feed(sent);
    check.feed(floor.frame);
    const int floorWrong = firstDifference(check.looks(), want);
    terminal.feed(frame);
    sent += frame;
    const int oursWrong = firstDifference(terminal.looks(), want);
    if (floorWrong >= 0 || oursWrong >= 0 || floor.bytes > ours) {
      allChecked = false;
      fprintf(stderr, "%s: %s\n", s.name.c_str(),
              floorWrong >= 0
                  ? ("the floor's frame is wrong at cell " + std::to_string(floorWrong)).c_str()
              : oursWrong >= 0
                  ? ("the renderer's frame is wrong at cell " + std::to_string(oursWrong)).c_str()
                  : "the renderer sent fewer bytes than the floor");
    }

    const double toFloor = floor.bytes == 0 ? 1.0 : double(ours) / double(floor.bytes);
    const double toNcurses = theirs == 0 ? (ours == 0 ? 0.0 : 99.0) : double(ours) / double(theirs);
    printf("%-34s %9zu %7zu %6.3f %9zu %6.2f %13zu\n", s.name.c_str(), ours, floor.bytes, toFloor,
           theirs, toNcurses, ceiling);
    if (toNcurses > worstNcursesRatio) {
      worstNcursesRatio = toNcurses;
      worstNcursesName = s.name;
    }
    if (s.kind == FrameKind::kFirst) {
      firstOurs = ours;
      firstTheirs = theirs;
    }
    if (s.kind == FrameKind::kOneKey) {
      keysOurs += ours;
      keysTheirs += theirs;
      keysRepaint += ceiling;
      keysFloor += floor.bytes;
      if (ours >= worstKey) {
        worstKey = ours;
        worstKeyName = s.name;
      }
      if (toFloor > worstFloorRatio) {
        worstFloorRatio = toFloor;
        worstFloorName = s.name;
      }
    }
  }
  const size_t oneKeyFrames =
      static_cast<size_t>(std::count_if(screens.begin(), screens.end(), [](const Screen& s) {
        return s.kind == FrameKind::kOneKey;
      }));
  printf(
      "\none-key frames: %zu; renderer %zu bytes in all (mean %.1f), floor %zu (mean %.1f), "
      "ncurses %zu (mean %.1f), full repaint %zu (mean %.1f)\n",
      oneKeyFrames, keysOurs, double(keysOurs) / oneKeyFrames, keysFloor,
      double(keysFloor) / oneKeyFrames, keysTheirs, double(keysTheirs) / oneKeyFrames, keysRepaint,
      double(keysRepaint) / oneKeyFrames);
  printf("largest one-key frame: %s, %zu bytes; furthest above the floor: %s, %.3f x\n",
         worstKeyName.c_str(), worstKey, worstFloorName.c_str(), worstFloorRatio);
  printf("libvterm shows every screen from the renderer's frames and from the floor's: %s\n\n",
         allChecked ? "yes" : "NO");

  const double ratio = keysTheirs == 0 ? 0.0 : double(keysOurs) / double(keysTheirs);
  printFigure("output: largest one-key frame", std::to_string(worstKey) + " B", "<= 350 B",
              worstKey <= 350, std::to_string(worstKey - 350) + " B over");
  printFigure("output: one-key frames vs ncurses",
              formatted("%.2f", ratio) + " x (" + withCommas(keysOurs) + " / " +
                  withCommas(keysTheirs) + " B)",
              "<= 0.70 x", ratio <= 0.70, formatted("%.2f x over", ratio - 0.70));
  printFigure("output: one-key frames vs the fewest bytes",
              formatted("%.3f x", worstFloorRatio) + " at most (" + worstFloorName + "; all " +
                  withCommas(keysOurs) + " / " + withCommas(keysFloor) + " B)",
              "<= 1.05 x", worstFloorRatio <= 1.05 && allChecked,
              allChecked ? formatted("%.3f x", worstFloorRatio) : "a frame failed its check");
  printFigure("output: every frame vs ncurses",
              formatted("%.2f x", worstNcursesRatio) + " at most (" + worstNcursesName + ")",
              "<= 1.00 x", worstNcursesRatio <= 1.0, worstNcursesName);
  printFigure("output: first full frame",
              withCommas(firstOurs) + " B (ncurses " + withCommas(firstTheirs) + " B)",
              "<= ncurses", firstOurs <= firstTheirs,
              std::to_string(firstOurs - firstTheirs) + " B over");
  return allChecked ? 0 : 1;
}
