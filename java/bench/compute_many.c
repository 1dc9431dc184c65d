/* The C interface's rate, moves per second of angles_compute_many, on the
 * moves the Java and C# timers compute (the same generator, the same seed):
 * the figure their rates are read against.
 *   compute_many MOVES ROUNDS */
#define _POSIX_C_SOURCE 199309L
#include <angles/angles.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* xorshift64: the generator of ComputeManyBench.java and .cs. */
static uint64_t next(uint64_t* state) {
  *state ^= *state << 13;
  *state ^= *state >> 7;
  *state ^= *state << 17;
  return *state;
}

/* Even moves within +-181 of a start within +-2^24 (the domain and the box
 * around it), odd ones between any 32-bit points. */
static void fill(int32_t* moves, size_t count) {
  uint64_t state = 20261222;
  for (size_t m = 0; m < count; m++) {
    for (int k = 0; k < 3; k++) {
      if (m % 2 == 0) {
        int32_t start = (int32_t)(next(&state) % (1u << 25)) - (1 << 24);
        moves[6 * m + k] = start;
        moves[6 * m + 3 + k] = start + (int32_t)(next(&state) % 363) - 181;
      } else {
        moves[6 * m + k] = (int32_t)(uint32_t)next(&state);
        moves[6 * m + 3 + k] = (int32_t)(uint32_t)next(&state);
      }
    }
  }
}

static double seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
  size_t count = argc > 1 ? strtoul(argv[1], NULL, 10) : 1000000;
  int rounds = argc > 2 ? atoi(argv[2]) : 5;
  int32_t* moves = malloc(6 * count * sizeof *moves);
  int32_t* angles = malloc(2 * count * sizeof *angles);
  double best = 0;
  uint64_t sum = 0;
  if (moves == NULL || angles == NULL) return 1;
  fill(moves, count);
  for (int r = 0; r < rounds; r++) {
    double start = seconds(), rate;
    if (angles_compute_many(moves, count, angles, NULL) != ANGLES_OK) return 1;
    rate = count / (seconds() - start);
    if (rate > best) best = rate;
  }
  for (size_t i = 0; i < 2 * count; i++) sum += (uint32_t)angles[i];
  printf("C   angles_compute_many  %10.0f moves/s  (%zu moves, best of %d; checksum %llu)\n", best,
         count, rounds, (unsigned long long)sum);
  free(moves);
  free(angles);
  return 0;
}
