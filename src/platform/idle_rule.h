// When the program has nothing to do but wait for a key: the rule by which
// the simulated PC knows when to sleep until the next key, TYPEAHD.COM when
// to wait for the next interrupt, and its test build when a screen is worth
// recording. Every target that needs it judges by this one rule, so all of
// them stop at the same screens.
//
// The polling loop reads the tail over and over; the catch-up loop reads it
// twice in a row too while it is busy, so it takes the third read of an
// unchanged tail in as many consecutive steps. The key wait reads keys over
// and over; the drains before and after it make kDrainReads empty reads in a
// row while busy, so it takes one more. A read that finds a key (or the
// pending Ctrl-Break) breaks the run.
//
// Each read is judged before it happens (wouldIdle...) and recorded after
// (record...): an idle PC may be handed keys in between, which the read
// then sees. `step` is the caller's count of step boundaries; only whether
// two reads are in consecutive steps matters, which a count that wraps at
// 2^32 tells as well (and 32 bits are what 16-bit code handles cheaply).
#pragma once
#include <stdint.h>

#include "platform/key_read.h"

namespace ta {

class IdleRule {
 public:
  bool wouldIdleAtTailRead(uint32_t step, uint8_t tail) const {
    return lastTailReadStep_ + 1 == step && tail == lastTail_ && sameTailReads_ >= 2;
  }
  void recordTailRead(uint32_t step, uint8_t tail) {
    if (ringEmptied_)
      sameTailReads_ = 0;
    else
      sameTailReads_ = lastTailReadStep_ + 1 == step && tail == lastTail_ ? sameTailReads_ + 1 : 1;
    ringEmptied_ = false;
    lastTailReadStep_ = step;
    lastTail_ = tail;
  }

  // A Ctrl-Break emptied the ring: the program looks at it again although
  // the tail may stand where it stood, and reads the tail twice more on its
  // way to the refresh, so the next read counts as none of a run.
  void ringEmptied() { ringEmptied_ = true; }

  bool wouldIdleAtKeyRead(uint32_t step, bool empty) const {
    return empty && lastEmptyKeyReadStep_ + 1 == step &&
           emptyKeyReads_ >= static_cast<uint32_t>(kDrainReads);
  }
  void recordKeyRead(uint32_t step, bool empty) {
    if (!empty) {
      emptyKeyReads_ = 0;
      return;
    }
    emptyKeyReads_ = lastEmptyKeyReadStep_ + 1 == step ? emptyKeyReads_ + 1 : 1;
    lastEmptyKeyReadStep_ = step;
  }

 private:
  uint32_t lastTailReadStep_ = 0;
  uint8_t lastTail_ = 0;
  uint32_t sameTailReads_ = 0;
  bool ringEmptied_ = false;
  uint32_t lastEmptyKeyReadStep_ = 0;
  uint32_t emptyKeyReads_ = 0;
};

}  // namespace ta
