// The terminal's escapes the frames are made of, written the shortest way
// the terminal reads them: the picture's renderer and the input panel
// place the cursor alike.
#pragma once
#include <string>

namespace ta::term {

inline void appendNumber(std::string& out, int n) {
  char digits[12];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (k > 0) out += digits[--k];
}

// ESC[ n final, the count left out for 1.
inline void appendCounted(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n > 1) appendNumber(out, n);
  out += final;
}

// What appendCounted writes, in bytes.
constexpr int countedBytes(int n) {
  return 3 + (n <= 1 ? 0 : n < 10 ? 1 : n < 100 ? 2 : 3);
}

// ESC[row;colH, each 1 left out.
inline void appendPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  if (row > 1) appendNumber(out, row);
  if (column > 1) {
    out += ';';
    appendNumber(out, column);
  }
  out += 'H';
}

}  // namespace ta::term
