package angles;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;

/**
 * The caller's floating-point state as far as Java shows it. The library computes on the x87 under
 * its own control word and gives the thread's word and flags back; the JVM on x86-64 does its
 * double arithmetic on SSE, and Java has no way to read the x87 word, the flags or MXCSR. What it
 * does show is whether its own arithmetic still rounds as before: a rounding mode or precision left
 * behind in the SSE unit (or the x87, for an interpreter that used it) would change these bits.
 */
class FloatingPointTest {
  /** Results whose last bit depends on the rounding mode, from operands the JIT cannot fold. */
  private static long[] roundingProbe(double[] operands) {
    double a = operands[0];
    double b = operands[1];
    double c = operands[2];
    return new long[] {
        Double.doubleToRawLongBits(a / b), // 1/3
        Double.doubleToRawLongBits(c + c * 2), // 0.1 + 0.2
        Double.doubleToRawLongBits(-a / b),
        Double.doubleToRawLongBits(Math.sqrt(b - a)), // sqrt 2
        Double.doubleToRawLongBits(1e308 * (b - a) * 0.9), // no overflow under round to nearest
        Float.floatToRawIntBits((float) a / (float) b),
    };
  }

  @Test
  void arithmeticRoundsAsBeforeTheCalls() {
    double[] operands = {Double.parseDouble("1"), Double.parseDouble("3"),
        Double.parseDouble("0.1")};
    long[] before = roundingProbe(operands);
    assertEquals(0x3FD5555555555555L, before[0]);
    assertEquals(0x3FD3333333333334L, before[1]);
    int[] moves = Cases.randomMoves(3, 50_000);
    for (int round = 0; round < 20; round++) {
      Angles.computeMany(moves);
      Angles.computeAngles(Cases.start(moves, round), Cases.end(moves, round));
      Angles.explain(Cases.start(moves, round), Cases.end(moves, round));
      Angles.resultLine(Cases.start(moves, round), Cases.end(moves, round));
      long[] after = roundingProbe(operands);
      for (int k = 0; k < before.length; k++) assertEquals(before[k], after[k], "probe " + k);
    }
  }
}
