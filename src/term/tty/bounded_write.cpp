#include "term/tty/bounded_write.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "term/tty/clock.h"
#include "term/tty/signals.h"

namespace ta::term {

namespace {

bool heeded(const PendingSignals& pending, Heeding heeding) {
  if (heeding == Heeding::kNone) return false;
  return pending.terminate != 0 || (heeding == Heeding::kTerminateOrStop && pending.suspend != 0);
}

}  // namespace

Written writeAll(SessionState& state, const char* bytes, size_t length, int deadlineMs,
                 Heeding heeding, size_t keysOnAfter) {
  const Clock clock;
  const int64_t start = clock.nowMs();
  while (length > 0) {
    if (heeded(state.pending, heeding)) {
      state.on.cutShort = 1;
      return Written::kCutShort;
    }
    ssize_t n;
    {
      // A fault's way out runs in its handler: it finds the bytes out and
      // what they turned on noted, or neither.
      SignalsBlocked blocked;
      n = ::write(state.out, bytes, length);
      if (n > 0 && keysOnAfter > 0 && keysOnAfter <= static_cast<size_t>(n)) state.on.keys = 1;
    }
    if (n > 0) {
      const size_t sent = static_cast<size_t>(n);
      bytes += sent;
      length -= sent;
      keysOnAfter = keysOnAfter > sent ? keysOnAfter - sent : 0;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int timeout = -1;
      if (deadlineMs >= 0) {
        timeout = deadlineMs - clock.msSince(start);
        if (timeout <= 0) {
          state.on.cutShort = 1;
          return Written::kCutShort;
        }
      }
      // The wake pipe catches a signal that lands between the check above
      // and the wait; the flags it stands for stay set for the main loop.
      struct pollfd p[2] = {{state.out, POLLOUT, 0}, {state.wakePipe[0], POLLIN, 0}};
      poll(p, heeding == Heeding::kNone ? 1 : 2, timeout);
      if (p[1].revents & POLLIN) drainWakePipe(state);
      if (p[0].revents & (POLLERR | POLLHUP)) return Written::kGone;
      continue;
    }
    return Written::kGone;
  }
  return Written::kAll;
}

}  // namespace ta::term
