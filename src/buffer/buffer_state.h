// What the program remembers of the buffer between two refreshes: the
// pointers of the last snapshot, written by the catch-up loop, and the ranks
// of the slots, written by each refresh.
#pragma once

#include "buffer/buffer_model.h"

namespace ta {

struct BufferState {
  BufferPointers pointers{};
  RelativePositions relativePosition;

  // Back to the values before the first snapshot.
  void reset() { *this = BufferState{}; }
};

extern BufferState bufferState;

}  // namespace ta
