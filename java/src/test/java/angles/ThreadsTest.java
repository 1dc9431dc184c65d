package angles;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.Test;

/** Calls from 16 threads at once give what the same calls give one after another. */
class ThreadsTest {
  private static final int THREADS = 16;
  private static final int MOVES = 20_000;

  /** What one thread computes for its moves: every function, into one text. */
  private static String everything(int[] moves) {
    StringBuilder out = new StringBuilder();
    int[] many = Angles.computeMany(moves);
    for (int m = 0; m < moves.length / 6; m++) {
      int[] start = Cases.start(moves, m);
      int[] end = Cases.end(moves, m);
      Angles.Result one = Angles.computeAngles(start, end);
      out.append(many[2 * m]).append(' ').append(many[2 * m + 1]).append(' ').append(one)
          .append(Angles.resultLine(start, end)).append('\n');
      if (m % 50 == 0) out.append(Angles.explain(start, end)).append('\n');
      out.append(Angles.parseCoordinate(Integer.toString(start[0]))).append('\n');
    }
    return out.toString();
  }

  @Test
  void sixteenThreadsAtOnce() throws Exception {
    List<int[]> work = new ArrayList<>();
    for (int t = 0; t < THREADS; t++) work.add(Cases.randomMoves(1000 + t, MOVES));
    List<String> alone = new ArrayList<>();
    for (int[] moves : work) alone.add(everything(moves));

    CyclicBarrier start = new CyclicBarrier(THREADS);
    ExecutorService pool = Executors.newFixedThreadPool(THREADS);
    try {
      List<Future<String>> together = new ArrayList<>();
      for (int[] moves : work) {
        together.add(pool.submit(() -> {
          start.await();
          return everything(moves);
        }));
      }
      for (int t = 0; t < THREADS; t++) assertEquals(alone.get(t), together.get(t).get());
    } finally {
      pool.shutdownNow();
    }
  }

  /** More slices than threads, and calls of many threads each from 16 threads at once. */
  @Test
  void computeManyOnThreads() throws Exception {
    int[] moves = Cases.randomMoves(7, 3 * THREADS * Angles.SLICE_MOVES / 2 + 5);
    int[] expected = Angles.computeMany(moves);
    for (int threads : new int[] {2, 3, THREADS, Angles.MAX_THREADS}) {
      assertArrayEquals(expected, Angles.computeMany(moves, threads), threads + " threads");
    }
    CyclicBarrier start = new CyclicBarrier(THREADS);
    ExecutorService pool = Executors.newFixedThreadPool(THREADS);
    try {
      List<Future<int[]>> together = new ArrayList<>();
      for (int t = 0; t < THREADS; t++) {
        int threads = 1 + t % 4;
        together.add(pool.submit(() -> {
          start.await();
          return Angles.computeMany(moves, threads);
        }));
      }
      for (Future<int[]> f : together) assertArrayEquals(expected, f.get());
    } finally {
      pool.shutdownNow();
    }
  }
}
