// The simulated PC's side of the QEMU tests.
//
//   qemu_pc_model run <ring> [bochs]
//     Starts the program on the simulated PC with the 36 bytes 40:1A-40:3D
//     given in hex (what the loader found in QEMU), and reads presses from
//     standard input, one a line: the make and break codes the keyboard
//     sends, each "+" (down) or "-" (up) then the code in hex, E0 in front
//     for a grey key ("+1d +e046 -e046 -1d" is Ctrl+Pause). Each time the
//     program has gone idle it prints what a real PC must show then, and
//     only then takes the next press:
//       STATE <n> <screen> <ring>          (n = 0 before the first press)
//       END <status> <row> <column> <screen> <ring>  (when it has ended)
//     with the 4000 bytes of B800:0000 and the 36 ring bytes in hex, and
//     the cursor from 1. With bochs, the keyboard interrupt stores keys as
//     Bochs's BIOS does where it differs (below).
//   qemu_pc_model diff <expected dump> <actual dump> [<name of the PC>]
//   qemu_pc_model golden <golden file> <actual dump> [<name of the PC>]
//     Compares two screens cell for cell; on a difference prints where.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "control/command_dispatch.h"
#include "sim/simulated_pc.h"
#include "support/screen_files.h"

namespace {

using ta::test::Screen;

constexpr int kRingBytes = 36;  // head, tail and the 16 slots

struct Code {
  bool down;
  bool grey;
  ta::MakeCode make;
};
using Press = std::vector<Code>;

bool parsePress(const std::string& line, Press& press) {
  std::istringstream in(line);
  std::string token;
  while (in >> token) {
    if (token.size() < 2 || (token[0] != '+' && token[0] != '-')) return false;
    const unsigned long value = std::stoul(token.substr(1), nullptr, 16);
    const bool grey = (value >> 8) == 0xE0;
    if (value > 0xFF && !grey) return false;
    press.push_back(Code{token[0] == '+', grey, static_cast<ta::MakeCode>(value & 0x7F)});
  }
  return true;
}

std::string hex(const uint8_t* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string stateOf(const ta::sim::SimulatedPc& pc) {
  std::vector<uint8_t> screen;
  for (int i = 0; i < ta::kScreenCells; ++i) {
    screen.push_back(pc.cells()[i].character);
    screen.push_back(pc.cells()[i].attribute);
  }
  uint8_t ring[kRingBytes];
  for (int i = 0; i < kRingBytes; ++i)
    ring[i] = pc.peek(static_cast<uint16_t>(ta::kHeadAddress + i));
  return hex(screen.data(), screen.size()) + " " + hex(ring, kRingBytes);
}

// Where Bochs's BIOS stores otherwise than the simulated PC's (SeaBIOS and
// DOSBox store alike): the pad's Enter and / as the main keys' 0D 1C and
// 2F 35, and for Ctrl-Break it empties the ring where the head stands
// rather than at its first slot before it stores 0, 0.
void pressAsBochs(ta::sim::SimulatedPc& pc, const Press& press) {
  const uint8_t head = pc.peek(ta::kHeadAddress);
  const uint8_t first[2] = {pc.peek(ta::kFirstSlotAddress), pc.peek(ta::kFirstSlotAddress + 1)};
  bool ctrlBreak = false;
  for (Code c : press) {
    if (c.grey && (c.make == ta::MakeCode::Enter || c.make == ta::MakeCode::Slash)) c.grey = false;
    ctrlBreak = ctrlBreak || (c.down && c.grey && c.make == ta::MakeCode::ScrollLock);
    if (c.down)
      pc.keyDown(c.make, c.grey);
    else
      pc.keyUp(c.make, c.grey);
  }
  if (!ctrlBreak) return;
  // The simulated BIOS stored the 0, 0 in the first slot: put it at the head.
  pc.poke(ta::kFirstSlotAddress, first[0]);
  pc.poke(ta::kFirstSlotAddress + 1, first[1]);
  pc.poke(ta::kBiosDataStart + head, 0);
  pc.poke(ta::kBiosDataStart + head + 1, 0);
  pc.poke(ta::kHeadAddress, head);
  pc.poke(ta::kTailAddress, ta::nextRingOffset(head));
}

// The presses come one at a time, each once the program waits for keys, as
// the test sends the next one only once QEMU shows the state before it.
class PressDriver final : public ta::sim::SimDriver {
 public:
  explicit PressDriver(bool bochs) : bochs_(bochs) {}
  void atStep(ta::sim::SimulatedPc&, uint64_t) override {}
  bool atIdle(ta::sim::SimulatedPc& pc, uint32_t) override {
    std::printf("STATE %d %s\n", state_++, stateOf(pc).c_str());
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line)) return false;
    Press press;
    if (!parsePress(line, press)) {
      std::fprintf(stderr, "not a press: %s\n", line.c_str());
      return false;
    }
    if (bochs_) {
      pressAsBochs(pc, press);
      return true;
    }
    for (const Code& c : press) {
      if (c.down)
        pc.keyDown(c.make, c.grey);
      else
        pc.keyUp(c.make, c.grey);
    }
    return true;
  }

 private:
  bool bochs_;
  int state_ = 0;
};

int run(const std::string& ringHex, bool bochs) {
  if (ringHex.size() != 2 * kRingBytes) {
    std::fprintf(stderr, "the ring is %d bytes in hex\n", kRingBytes);
    return 2;
  }
  ta::sim::SimulatedPc pc;
  for (int i = 0; i < kRingBytes; ++i)
    pc.poke(static_cast<uint16_t>(ta::kHeadAddress + i),
            static_cast<uint8_t>(std::stoul(ringHex.substr(2 * i, 2), nullptr, 16)));
  PressDriver driver(bochs);
  const ta::sim::RunResult result = pc.run(&ta::runProgram, driver);
  if (result.end == ta::sim::RunEnd::kProgramEnded)
    std::printf("END %d %d %d %s\n", result.exitStatus, pc.cursorRow(), pc.cursorColumn(),
                stateOf(pc).c_str());
  return result.end == ta::sim::RunEnd::kStepLimit ? 1 : 0;
}

int compare(const std::optional<Screen>& expected, const std::string& expectedName,
            const std::string& actualPath, const std::string& actualName) {
  const auto actual = ta::test::readScreenDump(actualPath);
  if (!expected || !actual) {
    std::printf("cannot read %s\n", expected ? actualPath.c_str() : expectedName.c_str());
    return 2;
  }
  const std::string diff =
      ta::test::describeDifferences(*expected, *actual, expectedName, actualName);
  std::printf("%s", diff.c_str());
  return diff.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool bochs = argc == 4 && std::string(argv[3]) == "bochs";
  if (mode == "run" && (argc == 3 || bochs)) return run(argv[2], bochs);
  const std::string pcName = argc == 5 ? argv[4] : "QEMU";
  if ((argc == 4 || argc == 5) && mode == "diff")
    return compare(ta::test::readScreenDump(argv[2]), "simulated", argv[3], pcName);
  if ((argc == 4 || argc == 5) && mode == "golden")
    return compare(ta::test::readGoldenScreen(argv[2]), "golden", argv[3], pcName);
  std::fprintf(stderr,
               "usage: %s run <ring> [bochs] | diff <expected> <actual> [<pc>]"
               " | golden <golden> <actual> [<pc>]\n",
               argv[0]);
  return 2;
}
