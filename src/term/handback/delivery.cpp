#include "term/handback/delivery.h"

#include <stdio.h>

namespace ta::term {

namespace {

std::string described(const std::vector<ta::sim::StoredKey>& keys, size_t from) {
  std::string s;
  for (size_t i = from; i < keys.size(); ++i)
    s += keystrokeListing(keys[i].character, keys[i].scan);
  return s;
}

// The keys from `from` on, listed under a line that says why.
int listed(const std::string& why, const std::vector<ta::sim::StoredKey>& keys, size_t from,
           std::string& report) {
  report = "typeahead: " + why + ":\n" + described(keys, from) + "\n";
  return 1;
}

bool saved(const char* path, const std::string& text) {
  FILE* file = fopen(path, "w");
  if (file == nullptr) return false;
  const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  return fclose(file) == 0 && written;
}

// Where TIOCSTI is refused: the command line the keys from `from` make, for
// the shell integration, and the keys it could not take listed.
int toCommandLine(const std::vector<ta::sim::StoredKey>& keys, size_t from,
                  const HandBackOptions& options, std::string& report) {
  const std::vector<ta::sim::StoredKey> rest(keys.begin() + static_cast<std::ptrdiff_t>(from),
                                             keys.end());
  const EditedLine line = editLine(rest, options.editor);
  if (!saved(options.lineFile, line.text))
    return listed(
        "could not write the queued keys to " + std::string(options.lineFile) + "; they were", rest,
        0, report);
  if (line.keys == rest.size()) return 0;
  const ta::sim::StoredKey& stop = rest[line.keys];
  return listed("the keys from " + keystrokeListing(stop.character, stop.scan) +
                    " on cannot go on the command line; they were not handed on",
                rest, line.keys, report);
}

}  // namespace

int handBack(TerminalSession& session, const std::vector<ta::sim::StoredKey>& keys,
             const HandBackOptions& options, std::string& report) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string bytes = terminalBytesFor(keys[i].character, keys[i].scan);
    if (bytes.empty())
      return listed("no terminal key sends " + keystrokeListing(keys[i].character, keys[i].scan) +
                        "; it and the keys after it were not handed on",
                    keys, i, report);
    switch (session.insertInput(bytes)) {
      case TerminalSession::Inserted::kInserted:
        continue;
      case TerminalSession::Inserted::kNoRoom:
        return listed("the terminal's input queue is full (it takes " +
                          std::to_string(TerminalSession::kInputQueueBytes) +
                          " bytes); these keys were not handed on",
                      keys, i, report);
      case TerminalSession::Inserted::kInputCame:
        return listed(
            "input from the terminal came in while the keys were handed on; so that "
            "nothing comes out of order, these keys were not handed on",
            keys, i, report);
      case TerminalSession::Inserted::kSignalled:
        return listed("a signal ended the program; these keys were not handed on", keys, i, report);
      case TerminalSession::Inserted::kRefused:
        if (options.lineFile != nullptr) return toCommandLine(keys, i, options, report);
        return listed(
            "could not hand the queued keys back to the terminal (the system refuses TIOCSTI); "
            "they were",
            keys, i, report);
    }
  }
  return 0;
}

}  // namespace ta::term
