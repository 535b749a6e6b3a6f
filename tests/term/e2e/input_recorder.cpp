// input_recorder FILE: what the next program after typeahead reads from the
// terminal, byte for byte, in the modes it finds (a cooked reader, like cat
// or a shell's read). Writes the bytes as hex to FILE once input has come
// and then paused, or after a few seconds of nothing.
#include <poll.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* out = fopen(argv[1], "w");
  if (out == nullptr) return 2;
  int timeoutMs = 3000;
  for (;;) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) break;
    unsigned char buffer[256];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) fprintf(out, "%02x", buffer[i]);
    timeoutMs = 300;
  }
  fputs("\n", out);
  return fclose(out) == 0 ? 0 : 2;
}
