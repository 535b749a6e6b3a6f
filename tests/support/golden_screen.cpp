#include "support/golden_screen.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "term/screen/utf8.h"

namespace ta::test {

namespace {

constexpr const char* kCharactersHeader = "characters (code page 437 as UTF-8):";
constexpr const char* kForegroundHeader = "foreground colours:";
constexpr const char* kBackgroundHeader = "background colours:";

std::string rowLabel(int row) {
  char label[4];
  std::snprintf(label, sizeof label, "%02d", row);
  return label;
}

char hexDigit(int v) {
  return "0123456789ABCDEF"[v & 0x0F];
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The cells of a framed row line ("07|...|"), one string per cell; empty
// when the line is not a row line.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  const size_t open = line.find('|');
  if (open == std::string::npos || line.size() < open + 2 || line.back() != '|') return cells;
  const std::string body = line.substr(open + 1, line.size() - open - 2);
  for (size_t i = 0; i < body.size();) {
    size_t n = 1;
    const unsigned char lead = static_cast<unsigned char>(body[i]);
    if (lead >= 0xF0) {
      n = 4;
    } else if (lead >= 0xE0) {
      n = 3;
    } else if (lead >= 0xC0) {
      n = 2;
    }
    cells.push_back(body.substr(i, n));
    i += n;
  }
  return cells;
}

std::string describeDifference(const std::string& section, const std::string& expected,
                               const std::string& actual) {
  std::ostringstream out;
  const std::vector<std::string> e = cellsOf(expected);
  const std::vector<std::string> a = cellsOf(actual);
  if (e.empty() || a.empty()) {
    out << "  line differs:\n    expected: " << expected << "\n    actual:   " << actual << "\n";
    return out.str();
  }
  out << "  " << section << " row " << expected.substr(0, expected.find('|')) << ", column";
  std::string columns;
  const size_t width = e.size() > a.size() ? e.size() : a.size();
  int shown = 0;
  for (size_t c = 0; c < width; ++c) {
    const std::string ec = c < e.size() ? e[c] : "(none)";
    const std::string ac = c < a.size() ? a[c] : "(none)";
    if (ec == ac) continue;
    if (shown++ < 12) columns += " " + std::to_string(c + 1) + " ('" + ec + "' -> '" + ac + "')";
  }
  if (shown > 12) columns += " and " + std::to_string(shown - 12) + " more";
  out << columns << "\n    expected: " << expected << "\n    actual:   " << actual << "\n";
  return out.str();
}

// Where the test binary lives, so the actual screens land in the build tree
// whatever directory the tests run from.
std::filesystem::path buildDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return std::filesystem::current_path();
  return self.parent_path();
}

}  // namespace

std::string renderScreen(const sim::SimulatedPc& pc) {
  std::ostringstream out;
  out << kCharactersHeader << "\n";
  for (int r = 1; r <= kScreenRows; ++r) {
    out << rowLabel(r) << '|';
    std::string glyphs;
    for (int c = 1; c <= kScreenColumns; ++c)
      term::appendCodePage437(glyphs, pc.cell(r, c).character);
    out << glyphs;
    out << "|\n";
  }
  out << kForegroundHeader << "\n";
  for (int r = 1; r <= kScreenRows; ++r) {
    out << rowLabel(r) << '|';
    for (int c = 1; c <= kScreenColumns; ++c)
      out << hexDigit(foregroundOf(pc.cell(r, c).attribute));
    out << "|\n";
  }
  out << kBackgroundHeader << "\n";
  for (int r = 1; r <= kScreenRows; ++r) {
    out << rowLabel(r) << '|';
    for (int c = 1; c <= kScreenColumns; ++c)
      out << hexDigit(backgroundOf(pc.cell(r, c).attribute));
    out << "|\n";
  }
  out << "border: " << static_cast<int>(pc.borderColor()) << "\n";
  out << "cursor: " << (pc.cursorVisible() ? "shown" : "hidden") << ", console at row "
      << pc.console().row() << ", column " << pc.console().column() << "\n";
  return out.str();
}

::testing::AssertionResult matchesGolden(const sim::SimulatedPc& pc, const std::string& name) {
  return matchesGoldenText(renderScreen(pc), name);
}

::testing::AssertionResult matchesGoldenText(const std::string& actual, const std::string& name) {
  const std::filesystem::path goldenPath = std::filesystem::path(TA_GOLDEN_DIR) / (name + ".txt");

  std::string expected;
  bool found = false;
  {
    std::ifstream in(goldenPath, std::ios::binary);
    if (in) {
      std::ostringstream buffer;
      buffer << in.rdbuf();
      expected = buffer.str();
      found = true;
    }
  }
  if (found && expected == actual) return ::testing::AssertionSuccess();

  const std::filesystem::path actualDir = buildDirectory() / "golden-actual";
  std::filesystem::create_directories(actualDir);
  const std::filesystem::path actualPath = actualDir / (name + ".txt");
  {
    std::ofstream out(actualPath, std::ios::binary);
    out << actual;
  }

  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (!found) {
    return failure << "no golden screen " << goldenPath.string() << "; the actual screen is in "
                   << actualPath.string() << "\n"
                   << actual;
  }

  const std::vector<std::string> e = splitLines(expected);
  const std::vector<std::string> a = splitLines(actual);
  std::string section = "?";
  std::ostringstream diff;
  int differing = 0;
  const size_t lines = e.size() > a.size() ? e.size() : a.size();
  for (size_t i = 0; i < lines; ++i) {
    const std::string el = i < e.size() ? e[i] : "";
    const std::string al = i < a.size() ? a[i] : "";
    if (el == kCharactersHeader) section = "characters";
    if (el == kForegroundHeader) section = "foreground";
    if (el == kBackgroundHeader) section = "background";
    if (el == al) continue;
    if (differing++ < 30) diff << describeDifference(section, el, al);
  }
  return failure << "screen differs from " << goldenPath.string() << " in " << differing
                 << " line(s); the actual screen is in " << actualPath.string() << "\n"
                 << diff.str();
}

}  // namespace ta::test
