#include "term/handback/delivery.h"

#include <errno.h>
#include <unistd.h>

namespace ta::term {

namespace {

using ta::sim::StoredKey;

// What goes in at once: one key, or a whole paste.
struct Unit {
  size_t begin, end;
};

std::vector<Unit> unitsOf(const KeysToHandBack& left) {
  std::vector<Unit> units;
  size_t paste = 0;
  for (size_t i = 0; i < left.keys.size();) {
    const bool pasted = paste < left.pastes.size() && left.pastes[paste].begin == i;
    const size_t end = pasted ? left.pastes[paste++].end : i + 1;
    units.push_back({i, end});
    i = end;
  }
  return units;
}

std::string listing(const StoredKey& key) {
  return keystrokeListing(key.character, key.scan);
}

std::string described(const std::vector<StoredKey>& keys, size_t from) {
  std::string s;
  for (size_t i = from; i < keys.size(); ++i) s += listing(keys[i]);
  return s;
}

// The keys from `from` on, listed under a line that says why.
int listed(const std::string& why, const std::vector<StoredKey>& keys, size_t from,
           std::string& report) {
  report = "typeahead: " + why + ":\n" + described(keys, from) + "\n";
  return 1;
}

// The unit as the messages name it.
std::string named(const KeysToHandBack& left, const Unit& unit) {
  if (unit.end - unit.begin == 1) return listing(left.keys[unit.begin]);
  return "a paste of " + std::to_string(unit.end - unit.begin) + " keys";
}

// All of the text into the pipe, then the pipe closed: the reader's end of
// the line. A write that fails (or is refused by a full device) is no line.
bool saved(int fd, const std::string& text) {
  bool written = true;
  for (size_t at = 0; written && at < text.size();) {
    const ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n > 0)
      at += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR)
      written = false;
  }
  return close(fd) == 0 && written;
}

// Where TIOCSTI is refused: the command line the keys from `from` make, for
// the shell integration, and the keys it could not take listed. A paste the
// line cannot take whole is left off it whole.
int toCommandLine(const KeysToHandBack& left, size_t from, const HandBackOptions& options,
                  std::string& report) {
  const std::vector<StoredKey> rest(left.keys.begin() + static_cast<std::ptrdiff_t>(from),
                                    left.keys.end());
  EditedLine line = editLine(rest, options.editor);
  for (const KeysToHandBack::Paste& paste : left.pastes)
    if (paste.begin >= from && paste.begin < from + line.keys && paste.end > from + line.keys)
      line =
          editLine({rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(paste.begin - from)},
                   options.editor);
  if (!saved(options.lineFd, line.text))
    return listed(
        "could not write the queued keys to " + std::string(options.lineName) + "; they were", rest,
        0, report);
  if (line.keys == rest.size()) return 0;
  return listed("the keys from " + listing(rest[line.keys]) +
                    " on cannot go on the command line; they were not handed on",
                rest, line.keys, report);
}

// Input raced a key into the queue: everything is taken back, so that
// nothing goes on out of order, and all of it listed, the keys and what
// came.
int takenBack(TerminalSession& session, const KeysToHandBack& left, const Unit& unit,
              std::string& report) {
  const std::string came = session.takeBackInput();
  listed("input from the terminal came in while " + named(left, unit) +
             " was handed on, before or after it as no one can tell; so that nothing comes out "
             "of order, the keys were taken back, and none of them was handed on",
         left.keys, 0, report);
  report += "what the terminal sent meanwhile, taken back with them (" + named(left, unit) +
            " among it):\n" + terminalInputListing(came) + "\n";
  return 1;
}

}  // namespace

int handBack(TerminalSession& session, const KeysToHandBack& left, const HandBackOptions& options,
             std::string& report) {
  const std::vector<StoredKey>& keys = left.keys;
  for (const Unit& unit : unitsOf(left)) {
    std::string bytes;
    for (size_t i = unit.begin; i < unit.end; ++i) {
      const std::string sent = terminalBytesFor(keys[i].character, keys[i].scan);
      if (sent.empty())
        return listed(
            "no terminal key sends " + listing(keys[i]) +
                (unit.end - unit.begin > 1 ? ", which came in a paste; the paste" : "; it") +
                " and the keys after it were not handed on",
            keys, unit.begin, report);
      bytes += sent;
    }
    switch (session.insertInput(bytes)) {
      case TerminalSession::Inserted::kInserted:
        continue;
      case TerminalSession::Inserted::kNoRoom:
        return listed("the terminal's input queue is full (it takes " +
                          std::to_string(TerminalSession::kInputQueueBytes) +
                          " bytes); these keys were not handed on",
                      keys, unit.begin, report);
      case TerminalSession::Inserted::kInputCame:
        return listed(
            "input from the terminal came in while the keys were handed on; so that "
            "nothing comes out of order, these keys were not handed on",
            keys, unit.begin, report);
      case TerminalSession::Inserted::kRaced:
        return takenBack(session, left, unit, report);
      case TerminalSession::Inserted::kSignalled:
        return listed("a signal ended the program; these keys were not handed on", keys, unit.begin,
                      report);
      case TerminalSession::Inserted::kRefused:
        if (options.lineFd >= 0) return toCommandLine(left, unit.begin, options, report);
        return listed(
            "could not hand the queued keys back to the terminal (the system refuses TIOCSTI); "
            "they were",
            keys, unit.begin, report);
    }
  }
  return 0;
}

}  // namespace ta::term
