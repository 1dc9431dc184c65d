package angles;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import org.junit.jupiter.api.Test;

/**
 * Every function against the native angles-batch, byte for byte, on random moves of every kind:
 * the result lines, the angles of computeMany (as CSV rows) and the explanations.
 */
class AgainstBatchTest {
  private static final int MOVES = 100_000;
  private static final int EXPLAINED = 3_000;
  private static final int[] RANDOM = Cases.randomMoves(20261222L, MOVES);

  @Test
  void resultLinesAreTheBatchLines() throws Exception {
    ByteArrayOutputStream lines = new ByteArrayOutputStream();
    for (int m = 0; m < MOVES; m++) {
      String line = Angles.resultLine(Cases.start(RANDOM, m), Cases.end(RANDOM, m));
      lines.writeBytes((line + "\r\n").getBytes(StandardCharsets.US_ASCII));
    }
    byte[] expected = Cases.runBatch(Cases.batchInput(RANDOM));
    assertEquals(expected.length, lines.size());
    assertArrayEquals(expected, lines.toByteArray());
  }

  @Test
  void computeManyGivesTheBatchAngles() throws Exception {
    int[] angles = Angles.computeMany(RANDOM);
    int[] threaded = Angles.computeMany(RANDOM, 16);
    StringBuilder rows = new StringBuilder("x1,y1,z1,x2,y2,z2,uX,uY\n");
    for (int m = 0; m < MOVES; m++) {
      for (int k = 0; k < 6; k++) rows.append(RANDOM[6 * m + k]).append(',');
      rows.append(angles[2 * m]).append(',').append(angles[2 * m + 1]).append('\n');
    }
    byte[] expected = Cases.runBatch(Cases.batchInput(RANDOM), "--csv");
    assertEquals(new String(expected, StandardCharsets.US_ASCII), rows.toString());
    assertArrayEquals(angles, threaded);
    for (int m = 0; m < MOVES; m += 97) {
      Angles.Result one = Angles.computeAngles(Cases.start(RANDOM, m), Cases.end(RANDOM, m));
      assertArrayEquals(new int[] {one.uX(), one.uY()},
          new int[] {angles[2 * m], angles[2 * m + 1]}, "move " + m);
    }
  }

  @Test
  void explanationsAreTheBatchLines() throws Exception {
    int[] moves = new int[6 * EXPLAINED];
    System.arraycopy(RANDOM, 0, moves, 0, moves.length);
    StringBuilder lines = new StringBuilder();
    for (int m = 0; m < EXPLAINED; m++) {
      lines.append(Angles.explain(Cases.start(moves, m), Cases.end(moves, m))).append('\n');
    }
    byte[] expected = Cases.runBatch(Cases.batchInput(moves), "--explain");
    assertEquals(new String(expected, StandardCharsets.US_ASCII), lines.toString());
  }
}
