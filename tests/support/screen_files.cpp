#include "support/screen_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "sim/code_page_437.h"
#include "term/screen/utf8.h"

namespace ta::test {

namespace {

std::string utf8(uint8_t character) {
  std::string out;
  term::appendCodePage437(out, character);
  return out;
}

// The code points between the '|' of a golden row line.
std::vector<uint32_t> codePointsOfRow(const std::string& line) {
  std::vector<uint32_t> out;
  const size_t open = line.find('|');
  if (open == std::string::npos || line.size() < open + 2 || line.back() != '|') return out;
  for (size_t i = open + 1; i + 1 < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    int n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    uint32_t cp = n == 1 ? lead : lead & (0x3F >> (n - 1));
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

int hexValue(uint32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

std::string describeCell(Cell c) {
  char text[48];
  std::snprintf(text, sizeof text, "'%s' (%d) fg %d bg %d", utf8(c.character).c_str(), c.character,
                foregroundOf(c.attribute), backgroundOf(c.attribute));
  return text;
}

std::string rowText(const Screen& s, int row) {
  std::string out;
  for (int column = 0; column < kScreenColumns; ++column)
    out += utf8(s[static_cast<size_t>(row * kScreenColumns + column)].character);
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::optional<Screen> readScreenDump(const std::string& path) {
  const auto bytes = readBytes(path);
  if (!bytes || bytes->size() != kScreenCells * 2) return std::nullopt;
  Screen s(kScreenCells);
  for (size_t i = 0; i < s.size(); ++i) s[i] = Cell{(*bytes)[2 * i], (*bytes)[2 * i + 1]};
  return s;
}

std::optional<Screen> readGoldenScreen(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::vector<std::vector<uint32_t>> rows;
  std::string line;
  while (std::getline(in, line) && rows.size() < 3 * kScreenRows) {
    auto cells = codePointsOfRow(line);
    if (!cells.empty()) rows.push_back(std::move(cells));
  }
  if (rows.size() != 3 * kScreenRows) return std::nullopt;
  Screen s(kScreenCells);
  for (int row = 0; row < kScreenRows; ++row) {
    const auto& chars = rows[static_cast<size_t>(row)];
    const auto& fg = rows[static_cast<size_t>(kScreenRows + row)];
    const auto& bg = rows[static_cast<size_t>(2 * kScreenRows + row)];
    if (chars.size() != kScreenColumns || fg.size() != kScreenColumns ||
        bg.size() != kScreenColumns)
      return std::nullopt;
    for (int column = 0; column < kScreenColumns; ++column) {
      const auto c = static_cast<size_t>(column);
      const int character = sim::characterOf(chars[c]);
      const int f = hexValue(fg[c]);
      const int b = hexValue(bg[c]);
      if (character < 0 || f < 0 || b < 0 || b > 7) return std::nullopt;
      s[static_cast<size_t>(row * kScreenColumns + column)] =
          Cell{static_cast<uint8_t>(character), attributeOf(f, b)};
    }
  }
  return s;
}

std::optional<int> readGoldenBorder(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("border: ", 0) == 0) return std::stoi(line.substr(8));
  return std::nullopt;
}

std::string describeDifferences(const Screen& expected, const Screen& actual,
                                const std::string& expectedName, const std::string& actualName) {
  std::ostringstream out;
  std::set<int> rows;
  int shown = 0;
  int differing = 0;
  for (int i = 0; i < kScreenCells; ++i) {
    const Cell e = expected[static_cast<size_t>(i)];
    const Cell a = actual[static_cast<size_t>(i)];
    if (e.character == a.character && e.attribute == a.attribute) continue;
    ++differing;
    rows.insert(i / kScreenColumns);
    if (shown++ < 12)
      out << "    row " << i / kScreenColumns + 1 << ", column " << i % kScreenColumns + 1 << ": "
          << expectedName << " " << describeCell(e) << ", " << actualName << " " << describeCell(a)
          << "\n";
  }
  if (differing == 0) return "";
  std::ostringstream head;
  head << "  " << differing << " cells differ\n" << out.str();
  for (int row : rows) {
    head << "    " << expectedName << " row " << row + 1 << ": |" << rowText(expected, row)
         << "|\n";
    head << "    " << actualName << " row " << row + 1 << ": |" << rowText(actual, row) << "|\n";
  }
  return head.str();
}

}  // namespace ta::test
