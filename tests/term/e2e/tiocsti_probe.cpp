// Finds out whether this machine lets a program put bytes into its
// terminal's input queue (TIOCSTI), which decides what F2 must do on the
// host. Writes "allowed" or "refused" to the file named by its argument.
#include <stdio.h>
#include <sys/ioctl.h>
#include <termios.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  char c = 'x';
  const bool allowed = ioctl(0, TIOCSTI, &c) == 0;
  tcflush(0, TCIFLUSH);  // the probe's own byte must not reach anyone
  FILE* f = fopen(argv[1], "w");
  if (f == nullptr) return 2;
  fputs(allowed ? "allowed\n" : "refused\n", f);
  fclose(f);
  return 0;
}
