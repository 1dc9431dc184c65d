// Moves per second of DirectionAngles.ComputeMany, on one thread and on
// several, on the moves the C timer (java/bench/compute_many.c) computes:
//   mono ComputeManyBench.exe MOVES ROUNDS [THREADS]

using System;
using System.Diagnostics;
using Angles;

class ComputeManyBench {
  static ulong state = 20261222;

  // xorshift64, as compute_many.c.
  static ulong Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }

  static void Main(string[] args) {
    int count = args.Length > 0 ? int.Parse(args[0]) : 1000000;
    int rounds = args.Length > 1 ? int.Parse(args[1]) : 5;
    int threads = args.Length > 2 ? int.Parse(args[2]) : 4;
    var moves = new int[6 * count];
    for (int m = 0; m < count; m++) {
      for (int k = 0; k < 3; k++) {
        if (m % 2 == 0) {
          int start = (int)(Next() % (1UL << 25)) - (1 << 24);
          moves[6 * m + k] = start;
          moves[6 * m + 3 + k] = start + (int)(Next() % 363) - 181;
        } else {
          moves[6 * m + k] = unchecked((int)(uint)Next());
          moves[6 * m + 3 + k] = unchecked((int)(uint)Next());
        }
      }
    }
    foreach (int t in new[] { 1, threads }) {
      double best = 0;
      int[] angles = null;
      for (int r = 0; r < rounds + 1; r++) {  // one round more for the JIT
        var clock = Stopwatch.StartNew();
        angles = DirectionAngles.ComputeMany(moves, t);
        double rate = count / clock.Elapsed.TotalSeconds;
        if (r >= 1 && rate > best) best = rate;
      }
      ulong sum = 0;
      foreach (int a in angles) sum += (uint)a;
      Console.WriteLine($"C#  ComputeMany, {t} thread{(t == 1 ? " " : "s")} {best,10:F0} moves/s  (checksum {sum})");
    }
  }
}
