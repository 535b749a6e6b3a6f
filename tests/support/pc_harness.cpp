#include "support/pc_harness.h"

#include "control/program_state.h"
#include "control/startup.h"
#include "platform/keyboard_data_area.h"
#include "platform/platform.h"

namespace ta::test {

namespace {

const std::function<void()>* currentBody = nullptr;

// A driver that only stops the run once the program idles.
class StopWhenIdle final : public sim::SimDriver {
 public:
  void atStep(SimulatedPc&, uint64_t) override {}
  bool atIdle(SimulatedPc&, uint32_t) override { return false; }
};

void piecesEntry() {
  resetProgramState();
  (*currentBody)();
  // Poll the tail like the main loop so the simulated PC sees the program
  // idle and ends the run, with the screen as the body left it.
  for (;;) readByte(kTailAddress);
}

}  // namespace

sim::RunResult runPieces(SimulatedPc& pc, const std::function<void()>& body,
                         sim::SimDriver& driver) {
  currentBody = &body;
  const sim::RunResult result = pc.run(&piecesEntry, driver);
  currentBody = nullptr;
  return result;
}

sim::RunResult runPieces(SimulatedPc& pc, const std::function<void()>& body) {
  StopWhenIdle driver;
  return runPieces(pc, body, driver);
}

sim::RunResult runWholeProgram(SimulatedPc& pc, sim::SimDriver& driver) {
  return pc.run(&ta::runProgram, driver);
}

sim::RunResult runWholeProgram(SimulatedPc& pc) {
  StopWhenIdle driver;
  return runWholeProgram(pc, driver);
}

void emptyBufferAt(SimulatedPc& pc, uint8_t offset) {
  pc.poke(kHeadAddress, offset);
  pc.poke(kTailAddress, offset);
}

void setPointers(int16_t head, int16_t tail) {
  bufferPointers = derivePointers(BufferSnapshot{head, tail});
  computeRelativePositions();
}

std::string screenText(const SimulatedPc& pc, int row, int from, int to) {
  std::string s;
  for (int c = from; c <= to; ++c) s += static_cast<char>(pc.cell(row, c).character);
  return s;
}

}  // namespace ta::test
