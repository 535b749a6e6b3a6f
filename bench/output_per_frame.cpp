// Bytes per frame for the fixed screen sequence: the program's renderer
// against ncursesw and a naive full repaint, all in one run, frame by frame.
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "figures.h"
#include "frame_drawers.h"
#include "screen_sequence.h"

using namespace ta::bench;

int main() {
  const std::vector<Screen> screens = recordScreenSequence();
  size_t ncursesSetup = 0;
  auto renderer = makeRendererDrawer();
  auto ncurses = makeNcursesDrawer(&ncursesSetup);
  auto repaint = makeFullRepaintDrawer();

  printf("%-34s %10s %10s %13s\n", "frame", "renderer", "ncurses", "full repaint");
  printf("%-34s %10s %10zu %13s\n", "(ncurses start-up, before frames)", "", ncursesSetup, "");
  size_t firstOurs = 0, firstTheirs = 0, keysOurs = 0, keysTheirs = 0, keysRepaint = 0;
  size_t worstKey = 0;
  std::string worstKeyName;
  for (const Screen& s : screens) {
    const size_t ours = renderer->draw(s);
    const size_t theirs = ncurses->draw(s);
    const size_t ceiling = repaint->draw(s);
    printf("%-34s %10zu %10zu %13zu\n", s.name.c_str(), ours, theirs, ceiling);
    if (s.kind == FrameKind::kFirst) {
      firstOurs = ours;
      firstTheirs = theirs;
    }
    if (s.kind == FrameKind::kOneKey) {
      keysOurs += ours;
      keysTheirs += theirs;
      keysRepaint += ceiling;
      if (ours >= worstKey) {
        worstKey = ours;
        worstKeyName = s.name;
      }
    }
  }
  const size_t oneKeyFrames =
      static_cast<size_t>(std::count_if(screens.begin(), screens.end(), [](const Screen& s) {
        return s.kind == FrameKind::kOneKey;
      }));
  printf(
      "\none-key frames: %zu; renderer %zu bytes in all (mean %.1f), ncurses %zu (mean %.1f), "
      "full repaint %zu (mean %.1f)\n",
      oneKeyFrames, keysOurs, double(keysOurs) / oneKeyFrames, keysTheirs,
      double(keysTheirs) / oneKeyFrames, keysRepaint, double(keysRepaint) / oneKeyFrames);
  printf("largest one-key frame: %s, %zu bytes\n\n", worstKeyName.c_str(), worstKey);

  const double ratio = keysTheirs == 0 ? 0.0 : double(keysOurs) / double(keysTheirs);
  printFigure("output: largest one-key frame", std::to_string(worstKey) + " B", "<= 350 B",
              worstKey <= 350, std::to_string(worstKey - 350) + " B over");
  printFigure("output: one-key frames vs ncurses",
              formatted("%.2f", ratio) + " x (" + std::to_string(keysOurs) + " / " +
                  std::to_string(keysTheirs) + " B)",
              "<= 0.70 x", ratio <= 0.70, formatted("%.2f x over", ratio - 0.70));
  printFigure("output: first full frame",
              std::to_string(firstOurs) + " B (ncurses " + std::to_string(firstTheirs) + " B)",
              "<= ncurses", firstOurs <= firstTheirs,
              std::to_string(firstOurs - firstTheirs) + " B over");
  return 0;
}
