// input_recorder FILE: what the next program after typeahead reads from the
// terminal, byte for byte, in the modes it finds (a cooked reader, like cat
// or a shell's read). It says kReading on the terminal when it starts and
// reads on until kEnd, which the test types once it has seen that: then
// every byte handed back has come before it. Writes the bytes before kEnd
// as hex to FILE; status 3 if the input ended without it.
#include "input_recorder.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* out = fopen(argv[1], "w");
  if (out == nullptr) return 2;
  const ssize_t said = write(STDOUT_FILENO, kReading, strlen(kReading));
  if (said < 0) return 2;
  std::string input;
  size_t end = std::string::npos;
  while (end == std::string::npos) {
    char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    input.append(buffer, static_cast<size_t>(n));
    end = input.find(kEnd);
  }
  if (end != std::string::npos) input.resize(end);
  for (const char c : input) fprintf(out, "%02x", static_cast<unsigned char>(c));
  fputs("\n", out);
  if (fclose(out) != 0) return 2;
  return end == std::string::npos ? 3 : 0;
}
