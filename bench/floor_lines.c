/* The floor under angles-batch on one core: what is left of a run when the
 * moves cost nothing. It reads a file as angles-batch --jobs 1 does, chunks
 * of 64 KiB - 1 bytes read at their offsets with the 4 KiB after them (the
 * rest of the line that ends a chunk), finds every line, and for each line
 * puts one fixed 71-byte result line (CR LF included, the length of an
 * in-domain one) into the chunk's output, written in blocks of at most
 * 64 KiB of whole lines. No number is read or formatted. bulk_bench runs it
 * beside angles-batch --jobs 1 on the same in-domain file.
 *
 *   floor_lines FILE > OUT */
#define _XOPEN_SOURCE 700
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum {
  kChunk = 65535,         /* the bytes whose lines a chunk owns */
  kTail = 4101,           /* read past them: the line that ends it, and the byte before */
  kBlock = 64 * 1024,     /* the largest write */
  kLine = 71,             /* one result line */
  kMaxLines = kChunk + 1, /* a chunk of empty lines */
};

static const char kResult[kLine + 1] =
    "[-1234567,-2345678,3456789] => [-1234600,-2345700,3456800]: uX=45 u\r\n";

static char input[kChunk + kTail];
static char output[(size_t)kMaxLines * kLine];

static int writeAll(const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t done = write(1, bytes, size);
    if (done < 0) return -1;
    bytes += done;
    size -= (size_t)done;
  }
  return 0;
}

/* The chunk's output in blocks of whole lines, each at most kBlock bytes. */
static int writeBlocks(size_t size) {
  const size_t perBlock = kBlock / kLine * kLine;
  for (size_t at = 0; at < size; at += perBlock) {
    const size_t block = size - at < perBlock ? size - at : perBlock;
    if (writeAll(output + at, block) != 0) return -1;
  }
  return 0;
}

/* The lines that start in chunk `index`, read from its offset index kChunk
 * into text: chunk 0 owns the lines that start at bytes 0..kChunk of the
 * file, chunk i those at i kChunk + 1 .. (i + 1) kChunk, so that the first
 * byte read tells whether a line starts right after it. */
static size_t chunkLines(const char* text, size_t read, long index) {
  const char* const end = text + read;
  const char* const lastStart = text + kChunk;
  const char* at = text;
  size_t lines = 0;
  if (index > 0) {
    const char* lf = memchr(text, '\n', read);
    if (lf == NULL) return 0;
    at = lf + 1;
  }
  while (at < end && at <= lastStart) {
    const char* lf = memchr(at, '\n', (size_t)(end - at));
    memcpy(output + lines * kLine, kResult, kLine);
    ++lines;
    if (lf == NULL) break;
    at = lf + 1;
  }
  return lines;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor_lines FILE > OUT\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    perror(argv[1]);
    return 1;
  }
  for (long index = 0;; ++index) {
    /* As angles-batch reads: 64 KiB - 1 bytes and the 4 KiB after them,
     * one byte fewer for the first chunk, which has no byte before it. */
    const size_t size = sizeof input - (index == 0 ? 1 : 0);
    const ssize_t got = pread(fd, input, size, (off_t)index * kChunk);
    if (got < 0) {
      perror(argv[1]);
      return 1;
    }
    if (got <= (index == 0 ? 0 : 1)) break;
    const size_t lines = chunkLines(input, (size_t)got, index);
    if (writeBlocks(lines * kLine) != 0) {
      perror("write");
      return 1;
    }
  }
  close(fd);
  return 0;
}
