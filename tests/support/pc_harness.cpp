/*
 * Starts test bodies or the whole program on a simulated PC and turns what is left on the screen
 * and in the key buffer into strings a test can compare. A body reaches piecesEntry through a
 * file-level pointer, because the entry handed to the PC takes no arguments; that allows one
 * runPieces at a time.
 */
#include "support/pc_harness.h"

#include "buffer/buffer_state.h"
#include "control/command_dispatch.h"
#include "control/program_state.h"
#include "platform/bios_data_area.h"
#include "platform/platform.h"

namespace ta::test {

namespace {

// Borrowed from the caller of runPieces and null outside a run.
const std::function<void()>* currentBody = nullptr;

// A driver that only stops the run once the program idles.
class StopWhenIdle final : public SimDriver {
 public:
  void atStep(SimulatedPc&, uint64_t) override {}
  bool atIdle(SimulatedPc&, uint32_t) override { return false; }
};

// Never returns by itself: after the body it is the driver's answer at idle that ends the run.
void piecesEntry() {
  resetProgramState();
  (*currentBody)();
  // Poll the tail like the main loop so the simulated PC sees the program
  // idle and ends the run, with the screen as the body left it.
  for (;;) readByte(kTailAddress);
}

}  // namespace

RunResult runPieces(SimulatedPc& pc, const std::function<void()>& body, SimDriver& driver) {
  currentBody = &body;
  const RunResult result = pc.run(&piecesEntry, driver);
  currentBody = nullptr;
  return result;
}

RunResult runPieces(SimulatedPc& pc, const std::function<void()>& body) {
  StopWhenIdle driver;
  return runPieces(pc, body, driver);
}

RunResult runWholeProgram(SimulatedPc& pc, SimDriver& driver) {
  return pc.run(&ta::runProgram, driver);
}

RunResult runWholeProgram(SimulatedPc& pc) {
  StopWhenIdle driver;
  return runWholeProgram(pc, driver);
}

void emptyBufferAt(SimulatedPc& pc, uint8_t offset) {
  pc.emptyRingAt(offset);
}

void setPointers(int16_t head, int16_t tail) {
  bufferState.pointers = derivePointers(BufferSnapshot{head, tail});
  computeRelativePositions();
}

// Both ends are included and count from 1. The bytes are the raw cell characters, not UTF-8, so
// each column is one byte.
std::string screenText(const SimulatedPc& pc, int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(pc.cell(row, c).character);
  return s;
}

std::string rightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Two bytes a cell and one for the border: 4001 bytes for 2000 cells.
std::string wholeScreen(const SimulatedPc& pc) {
  std::string s;
  for (int i = 0; i < kScreenCells; ++i) {
    s += static_cast<char>(pc.cells()[i].character);
    s += static_cast<char>(pc.cells()[i].attribute);
  }
  s += static_cast<char>(pc.borderColor());
  return s;
}

std::string bufferBytes(const SimulatedPc& pc) {
  uint8_t bytes[kBufferAreaBytes];
  pc.copyBufferArea(bytes);
  // The explicit length keeps zero bytes, which would otherwise end the string early.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Takes the half-open range from begin up to end. Two keys 97, 30 and 98, 48 give "97/30 98/48";
// an empty range gives an empty string.
std::string listed(const sim::StoredKey* begin, const sim::StoredKey* end) {
  std::string s;
  for (const sim::StoredKey* key = begin; key != end; ++key)
    s += (s.empty() ? "" : " ") + std::to_string(key->character) + "/" + std::to_string(key->scan);
  return s;
}

std::string queued(const SimulatedPc& pc) {
  const sim::QueuedKeystrokes keys = pc.queuedKeystrokes();
  return listed(keys.begin(), keys.end());
}

}  // namespace ta::test
