// The renderer's output fed into libvterm, a terminal emulator written by
// others: after the first frame and after every diff that follows, each of
// the terminal's cells must show the simulated screen's character in its
// colours and nothing else (no other attribute, one cell wide), and the
// frame around it the border colour: on the program's road through its
// screens, between every two golden screens, and in random changes.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "control/command_dispatch.h"
#include "sim/code_page_437.h"
#include "support/pc_harness.h"
#include "support/screen_files.h"
#include "term/screen/renderer.h"

namespace ta::term {
namespace {

using test::Script;
using test::SimulatedPc;

// PC colour number to the ANSI colour a terminal draws it with: the PC
// counts blue, green, red; ANSI red, green, blue.
constexpr int kAnsiOf[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
constexpr uint32_t kRgbOf[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

class Vterm {
 public:
  Vterm(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Vterm() { vterm_free(vt_); }

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    return c;
  }

  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, columns_;
};

bool sameColor(const VTermColor& got, int pcColor, ColorMode mode) {
  if (mode == ColorMode::kAnsi16)
    return VTERM_COLOR_IS_INDEXED(&got) && got.indexed.idx == kAnsiOf[pcColor];
  const uint32_t want = kRgbOf[pcColor];
  return VTERM_COLOR_IS_RGB(&got) && got.rgb.red == (want >> 16) &&
         got.rgb.green == ((want >> 8) & 0xFF) && got.rgb.blue == (want & 0xFF);
}

// What a person would see differ between the terminal's cell and the
// simulated one, or "" when they look alike: the glyph, the background, and
// the foreground unless the glyph is a blank (which looks the same in any);
// and any attribute the program never sets.
std::string mismatch(const VTermScreenCell& got, const Cell& want, ColorMode mode) {
  const uint32_t glyph = got.chars[0] == 0 ? ' ' : got.chars[0];
  const uint32_t wanted = ta::sim::codePointOf(want.character);
  if (glyph != wanted)
    return "glyph U+" + std::to_string(glyph) + " for byte " + std::to_string(want.character);
  if (got.chars[0] != 0 && got.chars[1] != 0) return "a combining character";
  if (got.width != 1) return "width " + std::to_string(got.width);
  if (got.attrs.bold || got.attrs.underline || got.attrs.italic || got.attrs.blink ||
      got.attrs.reverse || got.attrs.strike || got.attrs.font != 0 || got.attrs.dwl ||
      got.attrs.dhl)
    return "an attribute";
  if (wanted != ' ' && !sameColor(got.fg, foregroundOf(want.attribute), mode))
    return "foreground for " + std::to_string(want.attribute);
  if (!sameColor(got.bg, backgroundOf(want.attribute), mode))
    return "background for " + std::to_string(want.attribute);
  return "";
}

// Every mismatching cell, at most a few, as readable text.
std::string differences(const Vterm& term, const Cell* cells, int border, ColorMode mode) {
  const bool framed = term.columns() >= 82 && term.rows() >= 27;
  const int offset = framed ? 1 : 0;
  std::string report;
  int count = 0;
  auto note = [&](int row, int column, const std::string& what) {
    if (++count <= 5)
      report +=
          "terminal " + std::to_string(row) + "," + std::to_string(column) + ": " + what + "\n";
  };
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) {
      const std::string what = mismatch(term.cell(row + offset, column + offset),
                                        cells[(row - 1) * kScreenColumns + column - 1], mode);
      if (!what.empty()) note(row + offset, column + offset, what);
    }
  if (framed) {
    for (int row = 1; row <= 27; ++row)
      for (int column = 1; column <= 82; ++column) {
        if (row != 1 && row != 27 && column != 1 && column != 82) continue;
        if (!sameColor(term.cell(row, column).bg, border, mode))
          note(row, column, "border colour " + std::to_string(border));
      }
  }
  if (count > 5) report += std::to_string(count - 5) + " more\n";
  return report;
}

struct TerminalSetup {
  const char* what;
  int columns, rows;
  ColorMode mode;
};

void PrintTo(const TerminalSetup& c, std::ostream* out) {
  *out << c.what;
}

class RendererOnVterm : public ::testing::TestWithParam<TerminalSetup> {};

using M = MakeCode;

// The program's road through its screens, one checkpoint at each idle.
TEST_P(RendererOnVterm, EveryCellMatchesAfterTheFirstFrameAndEachDiff) {
  const TerminalSetup setup = GetParam();
  Vterm term(setup.rows, setup.columns);
  ScreenRenderer renderer(setup.mode);
  renderer.setTerminalSize(setup.columns, setup.rows);
  std::vector<std::string> checked;

  auto check = [&](const char* name) {
    return [&, name](SimulatedPc& pc) {
      term.feed(renderer.render(pc.cells(), pc.borderColor()));
      EXPECT_EQ(differences(term, pc.cells(), pc.borderColor(), setup.mode), "") << name;
      checked.push_back(name);
    };
  };
  auto keys = [](std::vector<std::pair<MakeCode, uint8_t>> presses) {
    return [presses](SimulatedPc& pc) {
      for (auto [make, mods] : presses) pc.pressKey(make, mods);
    };
  };
  using ta::sim::kAlt;
  using ta::sim::kShift;

  Script script;
  script.atIdle(1, check("first frame"))
      .atIdle(1, keys({{M::A, 0}}))
      .atIdle(2, check("one key"))
      .atIdle(2, keys({{M::B, kShift},
                       {M::Digit1, 0},
                       {M::Space, 0},
                       {M::Enter, 0},
                       {M::F10, 0},
                       {M::Home, 0},
                       {M::A, kAlt},
                       {M::B, 0},
                       {M::B, 0},
                       {M::B, 0},
                       {M::B, 0},
                       {M::B, 0},
                       {M::B, 0},
                       {M::B, 0}}))
      .atIdle(3, check("full buffer"))
      .atIdle(3, keys({{M::F1, 0}}))
      .atIdle(4, check("after F1"))
      .atIdle(4, keys({{M::A, 0}, {M::A, 0}, {M::A, 0}, {M::A, 0}}))
      .atIdle(5, check("wrapped past the end of the ring"))
      .atIdle(5, keys({{M::F4, 0}}))
      .atIdle(6, check("help screen"))
      .atIdle(6, keys({{M::Space, 0}}))
      .atIdle(7, check("back from help"))
      .atIdle(7, keys({{M::A, 0}}))
      .atIdle(8, check("typing again"));
  SimulatedPc pc;
  pc.run(&ta::runProgram, script);
  EXPECT_EQ(checked.size(), 8u) << "the run ended before every checkpoint";
}

struct Golden {
  std::string name;
  test::Screen cells;
  int border;
};

std::vector<Golden> goldenScreens() {
  std::vector<Golden> goldens;
  for (const auto& entry : std::filesystem::directory_iterator(TA_GOLDEN_DIR)) {
    const std::string path = entry.path().string();
    const auto cells = test::readGoldenScreen(path);
    const auto border = test::readGoldenBorder(path);
    if (cells && border) goldens.push_back({entry.path().stem().string(), *cells, *border});
  }
  std::sort(goldens.begin(), goldens.end(),
            [](const Golden& a, const Golden& b) { return a.name < b.name; });
  return goldens;
}

// Every golden screen on a fresh terminal, and after every other one and
// back: whichever screen the terminal showed before and whichever way the
// renderer chose to draw the change (cell by cell, erasing a row's changed
// part first, erasing the whole screen first), the terminal shows the new
// one cell for cell.
TEST_P(RendererOnVterm, EveryGoldenScreenAfterEveryOther) {
  const TerminalSetup setup = GetParam();
  const std::vector<Golden> goldens = goldenScreens();
  ASSERT_GE(goldens.size(), 10u) << "the golden screens in " << TA_GOLDEN_DIR;
  for (const Golden& from : goldens) {
    Vterm term(setup.rows, setup.columns);
    ScreenRenderer renderer(setup.mode);
    renderer.setTerminalSize(setup.columns, setup.rows);
    const auto show = [&](const Golden& g) {
      term.feed(renderer.render(g.cells.data(), static_cast<uint8_t>(g.border)));
      return differences(term, g.cells.data(), g.border, setup.mode);
    };
    EXPECT_EQ(show(from), "") << from.name;
    for (const Golden& to : goldens) {
      if (&to == &from) continue;
      EXPECT_EQ(show(to), "") << from.name << ", then " << to.name;
      EXPECT_EQ(show(from), "") << to.name << ", then back to " << from.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RendererOnVterm,
    ::testing::Values(TerminalSetup{"plain", 80, 25, ColorMode::kAnsi16},
                      TerminalSetup{"framed", 82, 27, ColorMode::kAnsi16},
                      TerminalSetup{"framed in 24-bit colour", 82, 27, ColorMode::kTrueColor},
                      TerminalSetup{"larger than needed", 100, 40, ColorMode::kAnsi16},
                      TerminalSetup{"plain in 24-bit colour", 81, 26, ColorMode::kTrueColor}),
    [](const ::testing::TestParamInfo<TerminalSetup>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// All 256 characters in every colour pair at once: the glyph table and the
// colour mapping, through a real terminal's parser.
TEST(RendererGlyphs, EveryCodePage437CharacterAndColorArrives) {
  for (ColorMode mode : {ColorMode::kAnsi16, ColorMode::kTrueColor}) {
    Cell cells[kScreenCells];
    for (int i = 0; i < kScreenCells; ++i)
      cells[i] =
          Cell{static_cast<uint8_t>(i % 256), static_cast<uint8_t>((i / 256 * 37 + i) % 128)};
    ScreenRenderer renderer(mode);
    renderer.setTerminalSize(80, 25);
    Vterm term(25, 80);
    term.feed(renderer.render(cells, 0));
    for (int i = 0; i < kScreenCells; ++i) {
      ASSERT_EQ(mismatch(term.cell(i / 80 + 1, i % 80 + 1), cells[i], mode), "") << "cell " << i;
    }
  }
}

// A terminal too small for the screen shows, centred, what is wrong and
// what to do about it, and nothing else; the lines a narrow one cannot
// hold are cut, and those beyond a short one left out.
TEST(RendererTooSmall, TheNoticeSaysWhatIsWrongAndWhatToDo) {
  struct Case {
    int columns, rows;
    std::vector<std::pair<int, std::string>> shown;  // row, its text
  };
  const Case cases[] = {
      {80,
       24,
       {{11, "                  typeahead needs a terminal of at least 80x25"},
        {12, "                               this one is 80x24"},
        {14, "           Make the window larger and it goes on at once; F3 ends it."}}},
      {79,
       25,
       {{11, "                 typeahead needs a terminal of at least 80x25"},
        {12, "                               this one is 79x25"},
        {14, "          Make the window larger and it goes on at once; F3 ends it."}}},
      {40,
       2,
       {{1, "typeahead needs a terminal of at least 8"}, {2, "            this one is 40x2"}}},
  };
  for (const Case& c : cases) {
    Cell cells[kScreenCells] = {};
    ScreenRenderer renderer(ColorMode::kAnsi16);
    renderer.setTerminalSize(c.columns, c.rows);
    Vterm term(c.rows, c.columns);
    term.feed(renderer.render(cells, 0));
    std::vector<std::pair<int, std::string>> shown;
    for (int row = 1; row <= c.rows; ++row) {
      std::string text;
      for (int column = 1; column <= c.columns; ++column) {
        const uint32_t glyph = term.cell(row, column).chars[0];
        text += glyph == 0 ? ' ' : static_cast<char>(glyph);
      }
      text.erase(text.find_last_not_of(' ') + 1);
      if (!text.empty()) shown.emplace_back(row, text);
    }
    EXPECT_EQ(shown, c.shown) << c.columns << "x" << c.rows;
  }
}

// Runs of blanks go out as ESC[nX or ESC[K, which erase in the pen's background:
// the erased cells must end up in the run's background, and what is drawn
// after a run, on its row or later over it, must land in the right place.
TEST(RendererErase, ErasedRunsTakeTheirBackgroundAndTheCursorStaysInStep) {
  struct Change {
    const char* what;
    std::vector<std::tuple<int, int, int, Cell>> cells;  // row, from, to column
  };
  const Cell red{' ', 0x40};
  const Change changes[] = {
      {"a run in a row, a letter after it", {{3, 10, 20, red}, {3, 25, 25, {'y', 0x4E}}}},
      {"a run to the end of the row", {{4, 70, 80, {' ', 0x20}}}},
      {"a run at the start of the next row", {{5, 1, 8, {' ', 0x70}}}},
      {"blanks shown already joined to new ones", {{3, 5, 9, red}, {3, 21, 24, red}}},
      {"letters over an erased run", {{4, 72, 74, {'a', 0x2F}}, {4, 78, 78, {'b', 0x2F}}}},
      {"a run whose foreground alone changes", {{3, 5, 24, {' ', 0x4A}}}},
      {"a run back in the old colours", {{3, 1, 30, {'x', 0x1E}}, {3, 12, 19, {' ', 0x1E}}}},
  };
  const TerminalSetup setups[] = {{"plain", 80, 25, ColorMode::kAnsi16},
                                  {"framed in 24-bit colour", 82, 27, ColorMode::kTrueColor}};
  for (const TerminalSetup& setup : setups) {
    const int offset = setup.columns >= 82 ? 1 : 0;
    Cell cells[kScreenCells];
    for (Cell& c : cells) c = Cell{'x', 0x1E};
    ScreenRenderer renderer(setup.mode);
    renderer.setTerminalSize(setup.columns, setup.rows);
    Vterm term(setup.rows, setup.columns);
    term.feed(renderer.render(cells, 2));
    int erases = 0;  // frames with an ESC[nX or ESC[K
    for (const Change& change : changes) {
      for (auto [row, from, to, cell] : change.cells)
        for (int column = from; column <= to; ++column) cells[(row - 1) * 80 + column - 1] = cell;
      const std::string& bytes = renderer.render(cells, 2);
      term.feed(bytes);
      if (bytes.find('X') != std::string::npos || bytes.find("\x1b[K") != std::string::npos)
        ++erases;
      for (int i = 0; i < kScreenCells; ++i)
        ASSERT_EQ(
            mismatch(term.cell(i / 80 + 1 + offset, i % 80 + 1 + offset), cells[i], setup.mode), "")
            << setup.what << ", " << change.what << ": cell " << i;
    }
    EXPECT_GE(erases, 4) << setup.what << ": the runs were erased, not written";
  }
}

// How the random frames change the screen.
struct ChangeMix {
  const char* what;
  int longestRun;       // neighbours changed together, maybe over a row end
  int blankInEvery;     // one glyph in so many is a blank (0: any byte)
  bool foregroundOnly;  // colour changes keep the background
  int mostChanges;      // runs changed in a frame, at most
  int freshInEvery;     // one frame in so many starts from blanks in one colour (0: none)
};

// Many frames of random changes: the cursor and colour bookkeeping of the
// diff must never let the terminal drift from the screen, nor the frame
// around it from the border colour.
TEST(RendererDiffs, RandomChangesKeepTheTerminalInStep) {
  const ChangeMix mixes[] = {
      {"scattered glyphs and colours", 6, 0, false, 40, 0},
      // Blank runs long enough to be erased, blanks whose foreground alone
      // changes, short gaps crossed by sending cells again.
      {"blank runs and foreground changes", 14, 2, true, 40, 0},
      {"blank runs in any colours", 14, 2, false, 40, 0},
      // Most rows change, or a new screen of mostly blanks comes: erasing
      // a row's changed part, or the whole screen, first.
      {"most of the screen at once", 60, 2, false, 120, 0},
      {"new screens of blanks with some text", 20, 3, false, 30, 3},
  };
  for (const ChangeMix& mix : mixes)
    for (int columns : {80, 81, 82, 90}) {
      const int rows = columns < 82 ? 25 : 27;
      const int offset = columns >= 82 ? 1 : 0;
      std::mt19937 random(12345u + static_cast<unsigned>(columns));
      Cell cells[kScreenCells];
      for (Cell& c : cells) c = Cell{' ', 0x07};
      ScreenRenderer renderer(ColorMode::kAnsi16);
      renderer.setTerminalSize(columns, rows);
      Vterm term(rows, columns);
      for (int frame = 0; frame < 300; ++frame) {
        if (mix.freshInEvery != 0 && random() % mix.freshInEvery == 0) {
          const Cell blank{' ', static_cast<uint8_t>(random() % 128)};
          for (Cell& c : cells) c = blank;
        }
        const int changes = static_cast<int>(random() % static_cast<unsigned>(mix.mostChanges));
        for (int n = 0; n < changes; ++n) {
          int at = static_cast<int>(random() % kScreenCells);
          const int run = static_cast<int>(random() % mix.longestRun) + 1;
          uint8_t attribute = 0x07;
          if (random() % 4 == 0)
            attribute = static_cast<uint8_t>(mix.foregroundOnly ? random() % 16 : random() % 128);
          for (int k = 0; k < run && at < kScreenCells; ++k, ++at) {
            const bool blank = mix.blankInEvery != 0 && random() % mix.blankInEvery == 0;
            cells[at] = Cell{static_cast<uint8_t>(blank ? ' ' : random() % 256), attribute};
          }
        }
        const uint8_t border = static_cast<uint8_t>(frame / 50);
        term.feed(renderer.render(cells, border));
        for (int i = 0; i < kScreenCells; ++i)
          ASSERT_EQ(mismatch(term.cell(i / 80 + 1 + offset, i % 80 + 1 + offset), cells[i],
                             ColorMode::kAnsi16),
                    "")
              << mix.what << ": frame " << frame << " cell " << i << " width " << columns;
        for (int row = 1; offset != 0 && row <= kFramedRows; ++row)
          for (int column = 1; column <= kFramedColumns; ++column) {
            const bool edge =
                row == 1 || row == kFramedRows || column == 1 || column == kFramedColumns;
            if (!edge) continue;
            ASSERT_TRUE(sameColor(term.cell(row, column).bg, border, ColorMode::kAnsi16))
                << mix.what << ": frame " << frame << " border at " << row << "," << column;
          }
      }
    }
}

}  // namespace
}  // namespace ta::term
