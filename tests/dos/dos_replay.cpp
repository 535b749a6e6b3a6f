// The simulated PC's side of the DOS tests.
//
//   dos_replay replay <keys file> <run directory>
//     Runs the program on the simulated PC from the buffer bytes DOSBox had
//     at start (START.BDA), pressing the keys of the keys file one at a time
//     whenever the program has gone idle with a changed screen, exactly as
//     the DOSBox run was driven, and compares every screen with the dumps
//     S000.SCR, S001.SCR, ... and the cursor at the end with END.TXT.
//   dos_replay golden <golden file> <dump>
//     Compares one dump with the characters and colours of a golden screen.
//
// A keys file has one key per line: the xdotool name (used by the DOSBox
// side), the make code and the modifiers held (S, C, A or - for none).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/command_dispatch.h"
#include "support/pc_harness.h"
#include "support/screen_files.h"

namespace {

using ta::test::Screen;

struct Key {
  std::string name;
  ta::MakeCode makeCode;
  uint8_t modifiers;
};

// S, C and A for Shift, Ctrl and Alt; anything else (such as -) for none.
uint8_t modifierBits(const std::string& modifiers) {
  uint8_t mods = ta::sim::kNoModifier;
  for (char c : modifiers) {
    if (c == 'S') mods |= ta::sim::kShift;
    if (c == 'C') mods |= ta::sim::kCtrl;
    if (c == 'A') mods |= ta::sim::kAlt;
  }
  return mods;
}

bool readKeys(const std::string& path, std::vector<Key>& keys) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, make, modifiers;
    if (!(fields >> name >> make >> modifiers)) return false;
    keys.push_back(
        Key{name, static_cast<ta::MakeCode>(std::stoi(make, nullptr, 0)), modifierBits(modifiers)});
  }
  return true;
}

Screen screenOf(const ta::sim::SimulatedPc& pc) {
  Screen s;
  for (int row = 1; row <= ta::kScreenRows; ++row)
    for (int column = 1; column <= ta::kScreenColumns; ++column) s.push_back(pc.cell(row, column));
  return s;
}

std::string dumpName(size_t n) {
  char name[16];
  std::snprintf(name, sizeof name, "S%03zu.SCR", n);
  return name;
}

// Mirrors the test harness: a screen is recorded each time the program goes
// idle after writing to the screen, and only then is the next key pressed.
class ReplayDriver final : public ta::sim::SimDriver {
 public:
  explicit ReplayDriver(const std::vector<Key>& keys) : keys_(keys) {}

  void atStep(ta::sim::SimulatedPc&, uint64_t) override {}
  bool atIdle(ta::sim::SimulatedPc& pc, uint32_t) override {
    if (pc.screenWrites() == recordedWrites_) return false;  // the DOSBox run would stall too
    recordedWrites_ = pc.screenWrites();
    screens.push_back(screenOf(pc));
    if (next_ < keys_.size()) {
      const Key& key = keys_[next_++];
      ta::test::Script::press(key.makeCode, key.modifiers)(pc);
    }
    return true;
  }

  std::vector<Screen> screens;

 private:
  const std::vector<Key>& keys_;
  size_t next_ = 0;
  uint32_t recordedWrites_ = ~0u;
};

int replay(const std::string& keysPath, const std::string& dir) {
  std::vector<Key> keys;
  if (!readKeys(keysPath, keys)) {
    std::printf("cannot read keys from %s\n", keysPath.c_str());
    return 2;
  }
  const auto start = ta::test::readBytes(dir + "/START.BDA");
  if (!start || start->size() != 36) {
    std::printf("no START.BDA in %s\n", dir.c_str());
    return 2;
  }
  ta::sim::SimulatedPc pc;
  for (size_t i = 0; i < start->size(); ++i)
    pc.poke(static_cast<uint16_t>(ta::kHeadAddress + i), (*start)[i]);
  ReplayDriver driver(keys);
  const ta::sim::RunResult result = pc.run(&ta::runProgram, driver);
  const bool ended = result.end == ta::sim::RunEnd::kProgramEnded;
  if (ended) driver.screens.push_back(screenOf(pc));

  int failures = 0;
  size_t compared = 0;
  for (size_t n = 0;; ++n) {
    const auto dump = ta::test::readScreenDump(dir + "/" + dumpName(n));
    if (!dump && n >= driver.screens.size()) break;
    if (!dump || n >= driver.screens.size()) {
      std::printf("screen %zu: %s\n", n,
                  dump ? "DOSBox has it, the simulated PC does not" : "missing in DOSBox");
      ++failures;
      continue;
    }
    ++compared;
    const std::string diff =
        ta::test::describeDifferences(driver.screens[n], *dump, "simulated", "DOSBox");
    if (!diff.empty()) {
      std::printf("screen %zu (%s) differs:\n%s", n, dumpName(n).c_str(), diff.c_str());
      ++failures;
    }
  }
  if (ended) {
    std::ifstream in(dir + "/END.TXT");
    int row = 0, column = 0;
    if (!(in >> row >> column) || row != pc.cursorRow() || column != pc.cursorColumn()) {
      std::printf("cursor at the end: simulated %d,%d, DOSBox %d,%d\n", pc.cursorRow(),
                  pc.cursorColumn(), row, column);
      ++failures;
    }
  }
  std::printf("%zu screens compared, %d differences, program %s\n", compared, failures,
              ended ? "ended" : "still running");
  return failures == 0 ? 0 : 1;
}

int golden(const std::string& goldenPath, const std::string& dumpPath) {
  const auto expected = ta::test::readGoldenScreen(goldenPath);
  const auto actual = ta::test::readScreenDump(dumpPath);
  if (!expected || !actual) {
    std::printf("cannot read %s\n", expected ? dumpPath.c_str() : goldenPath.c_str());
    return 2;
  }
  const std::string diff = ta::test::describeDifferences(*expected, *actual, "golden", "DOSBox");
  if (diff.empty()) return 0;
  std::printf("%s differs from %s:\n%s", dumpPath.c_str(), goldenPath.c_str(), diff.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "replay") return replay(argv[2], argv[3]);
  if (argc == 4 && std::string(argv[1]) == "golden") return golden(argv[2], argv[3]);
  std::fprintf(stderr, "usage: %s replay <keys> <run dir> | golden <golden> <dump>\n", argv[0]);
  return 2;
}
