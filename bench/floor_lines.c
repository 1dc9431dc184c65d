/* The floor of a run of angles-batch over a file: the same reads (64 KiB
 * chunks) and writes (blocks of at most 64 KiB of whole lines), the input
 * split into lines at each LF, and for each line a fixed result line of 71
 * bytes (as long as the longest in-domain one) in place of reading,
 * computing and formatting. What angles-batch spends above this is its own.
 *
 *   floor_lines FILE > OUTPUT
 */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kChunk = 64 * 1024, kBlock = 64 * 1024, kLongestLine = 4096 };

static const char kLine[] = "[-2955492,7514037,-5857675] => [-2955495,751409,-585776]: uX=56 uY=18";

static char input[kChunk + kLongestLine];
static char output[kBlock];

static int writeAll(const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(1, bytes, size);
    if (n <= 0) return 0;
    bytes += n;
    size -= (size_t)n;
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: floor_lines FILE\n", stderr);
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  if (in < 0) {
    perror(argv[1]);
    return 1;
  }
  const size_t lineSize = sizeof kLine - 1 + 2; /* and CR LF: 71 bytes */
  size_t carried = 0;                           /* the start of a line from the chunk before */
  size_t used = 0;
  unsigned long lines = 0;
  for (;;) {
    const ssize_t got = read(in, input + carried, kChunk);
    if (got < 0) {
      perror(argv[1]);
      return 1;
    }
    const char* at = input;
    const char* const end = input + carried + (size_t)got;
    for (;;) {
      const char* lf = memchr(at, '\n', (size_t)(end - at));
      if (lf == NULL) break;
      if (used + lineSize > kBlock) {
        if (!writeAll(output, used)) return 1;
        used = 0;
      }
      memcpy(output + used, kLine, sizeof kLine - 1);
      memcpy(output + used + sizeof kLine - 1, "\r\n", 2);
      used += lineSize;
      ++lines;
      at = lf + 1;
    }
    carried = (size_t)(end - at);
    if (carried > kLongestLine) carried = 0; /* no such line in a benchmark's file */
    memmove(input, at, carried);
    if (got == 0) break;
  }
  if (!writeAll(output, used)) return 1;
  fprintf(stderr, "%lu lines\n", lines);
  return 0;
}
