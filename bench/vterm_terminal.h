// libvterm, a terminal emulator nobody here wrote, as the terminal the
// output benchmark's frames go to: what it shows after them, cell by cell,
// and where its pen and cursor stand.
#pragma once
#include <string>
#include <vector>

#include "byte_floor.h"

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace ta::bench {

class VtermTerminal {
 public:
  VtermTerminal(int columns, int rows);
  ~VtermTerminal();
  VtermTerminal(const VtermTerminal&) = delete;
  VtermTerminal& operator=(const VtermTerminal&) = delete;

  void feed(const std::string& bytes);
  // Every cell, row by row, in PC colours.
  std::vector<Look> looks() const;
  // The pen, and the cursor unless it waits at the last column.
  TerminalStart state() const;

 private:
  int columns_, rows_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermState* state_;
};

}  // namespace ta::bench
