import angles.Angles;

/**
 * Moves per second of Angles.computeMany, on one thread and on several, on the moves the C timer
 * (compute_many.c) computes: java -cp angles-VERSION.jar ComputeManyBench.java MOVES ROUNDS
 * [THREADS]
 */
public class ComputeManyBench {
  private static long state = 20261222L;

  /** xorshift64, as compute_many.c. */
  private static long next() {
    state ^= state << 13;
    state ^= state >>> 7;
    state ^= state << 17;
    return state;
  }

  public static void main(String[] args) {
    int count = args.length > 0 ? Integer.parseInt(args[0]) : 1_000_000;
    int rounds = args.length > 1 ? Integer.parseInt(args[1]) : 5;
    int threads = args.length > 2 ? Integer.parseInt(args[2]) : 4;
    int[] moves = new int[6 * count];
    for (int m = 0; m < count; m++) {
      for (int k = 0; k < 3; k++) {
        if (m % 2 == 0) {
          int start = (int) Long.remainderUnsigned(next(), 1L << 25) - (1 << 24);
          moves[6 * m + k] = start;
          moves[6 * m + 3 + k] = start + (int) Long.remainderUnsigned(next(), 363) - 181;
        } else {
          moves[6 * m + k] = (int) next();
          moves[6 * m + 3 + k] = (int) next();
        }
      }
    }
    for (int t : new int[] {1, threads}) {
      double best = 0;
      int[] angles = null;
      for (int r = 0; r < rounds + 2; r++) { // two rounds more to warm up the JIT
        long start = System.nanoTime();
        angles = Angles.computeMany(moves, t);
        double rate = count / ((System.nanoTime() - start) * 1e-9);
        if (r >= 2 && rate > best) best = rate;
      }
      long sum = 0;
      for (int a : angles) sum += a & 0xFFFFFFFFL;
      System.out.printf("Java computeMany, %d thread%s %10.0f moves/s  (checksum %d)%n", t,
          t == 1 ? " " : "s", best, sum);
    }
  }
}
