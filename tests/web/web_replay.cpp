// The simulated PC's side of the browser tests.
//
//   web_replay <case directory> <golden directory>
//
// The directory holds what the browser run left: case.txt, with the start
// slot and, for each point at which the page was settled, the event words
// the page had sent since the point before (the first line for the keys
// before the start), and the golden screen that point must show, if any:
//
//   slot 1
//   group
//   group 4126 8222
//   golden 1 one_key
//
// and for each point n the page's screen, page-<n>.scr (4000 bytes,
// character then attribute), and page-<n>.txt (border, cursor, whether the
// program ended, the text of the keys it left queued, the buffer's bytes).
// The same events are played on the simulated PC through the page's own
// program (scripted_page.h); every point must show the same there, and
// match its golden screen where it names one.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scripted_page.h"
#include "sim/code_page_437.h"
#include "support/screen_files.h"
#include "term/screen/utf8.h"

namespace {

using ta::test::EventGroup;
using ta::test::PageView;

struct Case {
  int slot = 1;
  std::vector<EventGroup> groups;
  std::vector<std::pair<size_t, std::string>> goldens;
};

bool readCase(const std::string& path, Case& c) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "slot") {
      words >> c.slot;
    } else if (kind == "group") {
      EventGroup g;
      for (int32_t word; words >> word;) g.push_back({word});
      c.groups.push_back(g);
    } else if (kind == "golden") {
      size_t point;
      std::string name;
      if (!(words >> point >> name)) return false;
      c.goldens.emplace_back(point, name);
    } else if (!kind.empty() && kind[0] != '#') {
      return false;
    }
  }
  return !c.groups.empty();
}

std::string utf8(const std::string& text) {
  std::string out;
  for (unsigned char b : text) ta::term::appendCodePage437(out, b);
  return out;
}

std::string hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  char two[4];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    s += two;
  }
  return s;
}

// The page's account of a point, the way page-<n>.txt has it.
std::string accountOf(const PageView& v) {
  std::ostringstream out;
  out << "border " << v.border << "\n"
      << "cursor " << (v.cursorShown ? 1 : 0) << " " << v.cursorRow << " " << v.cursorColumn << "\n"
      << "ended " << (v.ended ? 1 : 0) << "\n"
      << "keys " << utf8(v.keys) << "\n"
      << "buffer " << hex(v.buffer) << "\n";
  return out.str();
}

// A golden file has each character as the Unicode glyph it shows, in which
// 0, 32 and 255 are all a blank: the page's screen at that resolution.
ta::test::Screen asGoldenShowsIt(ta::test::Screen screen) {
  for (ta::Cell& c : screen) {
    const int shown = ta::sim::characterOf(ta::sim::codePointOf(c.character));
    if (shown >= 0) c.character = static_cast<uint8_t>(shown);
  }
  return screen;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <case directory> <golden directory>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::string goldenDir = argv[2];
  Case c;
  if (!readCase(dir + "/case.txt", c)) {
    std::printf("cannot read %s/case.txt\n", dir.c_str());
    return 2;
  }
  const std::vector<PageView> views = ta::test::playPage(c.groups, c.slot);

  int failures = 0;
  std::vector<ta::test::Screen> pageScreens;
  for (size_t n = 0; n < views.size(); ++n) {
    const std::string stem = dir + "/page-" + std::to_string(n);
    const auto screen = ta::test::readScreenDump(stem + ".scr");
    if (!screen) {
      std::printf("point %zu: no page screen %s.scr\n", n, stem.c_str());
      ++failures;
      pageScreens.emplace_back();
      continue;
    }
    pageScreens.push_back(*screen);
    const std::string diff =
        ta::test::describeDifferences(views[n].screen, *screen, "simulated", "page");
    if (!diff.empty()) {
      std::printf("point %zu: the page's screen differs from the simulated PC's:\n%s", n,
                  diff.c_str());
      ++failures;
    }
    const std::string expected = accountOf(views[n]);
    const std::string actual = readText(stem + ".txt");
    if (actual != expected) {
      std::printf("point %zu: the simulated PC's page says\n%sthe browser's says\n%s", n,
                  expected.c_str(), actual.c_str());
      ++failures;
    }
  }
  for (const auto& [point, name] : c.goldens) {
    const std::string path = goldenDir + "/" + name + ".txt";
    const auto golden = ta::test::readGoldenScreen(path);
    const auto border = ta::test::readGoldenBorder(path);
    if (!golden || !border || point >= pageScreens.size() || pageScreens[point].empty()) {
      std::printf("point %zu: cannot compare with %s\n", point, path.c_str());
      ++failures;
      continue;
    }
    const std::string diff =
        ta::test::describeDifferences(*golden, asGoldenShowsIt(pageScreens[point]), name, "page");
    if (!diff.empty()) {
      std::printf("point %zu differs from the golden screen %s:\n%s", point, name.c_str(),
                  diff.c_str());
      ++failures;
    }
    const std::string account = readText(dir + "/page-" + std::to_string(point) + ".txt");
    const std::string expectedBorder = "border " + std::to_string(*border) + "\n";
    if (account.rfind(expectedBorder, 0) != 0) {
      std::printf("point %zu: the page's %.10s, golden screen %s has %d\n", point, account.c_str(),
                  name.c_str(), *border);
      ++failures;
    }
  }
  std::printf("%zu points, %zu golden screens, %d differences\n", views.size(), c.goldens.size(),
              failures);
  return failures == 0 ? 0 : 1;
}
