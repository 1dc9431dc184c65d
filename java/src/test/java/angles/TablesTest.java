package angles;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.util.List;
import org.junit.jupiter.api.Test;

/** The shared tables of tests/data: coordinate texts, and moves with their angles. */
class TablesTest {
  private static final List<String> STATUS_TEXTS =
      List.of("too long (256 bytes or more)", "no digits", "not a digit of its base",
          "out of range");

  @Test
  void everyCoordinateTextAsBytes() {
    List<Cases.Coordinate> cases = Cases.coordinates();
    assertTrue(cases.size() > 100, "coordinates.tsv read whole");
    for (Cases.Coordinate c : cases) {
      String where = "coordinates.tsv:" + c.line();
      if (c.refused()) {
        NumberFormatException e =
            assertThrows(NumberFormatException.class, () -> Angles.parseCoordinate(c.text()), where);
        String reason = STATUS_TEXTS.get(Cases.REASONS.indexOf(c.outcome()));
        assertTrue(e.getMessage().endsWith("is not a coordinate: " + reason), where + ": " + e);
      } else {
        assertEquals(Integer.parseInt(c.outcome()), Angles.parseCoordinate(c.text()), where);
      }
    }
  }

  /** A String is read as its UTF-8 bytes: every text that is UTF-8 gives what its bytes give. */
  @Test
  void everyCoordinateTextAsAString() {
    int strings = 0;
    for (Cases.Coordinate c : Cases.coordinates()) {
      String text;
      try {
        text = StandardCharsets.UTF_8.newDecoder()
            .onMalformedInput(CodingErrorAction.REPORT)
            .decode(ByteBuffer.wrap(c.text()))
            .toString();
      } catch (CharacterCodingException e) {
        continue; // a lone byte above 127 has no String
      }
      strings++;
      String where = "coordinates.tsv:" + c.line();
      if (c.refused()) {
        NumberFormatException e =
            assertThrows(NumberFormatException.class, () -> Angles.parseCoordinate(text), where);
        assertTrue(e instanceof IllegalArgumentException);
        String reason = STATUS_TEXTS.get(Cases.REASONS.indexOf(c.outcome()));
        assertTrue(e.getMessage().endsWith("is not a coordinate: " + reason), where + ": " + e);
      } else {
        assertEquals(Integer.parseInt(c.outcome()), Angles.parseCoordinate(text), where);
      }
    }
    assertTrue(strings > 100);
  }

  @Test
  void everyMoveOfTheTable() {
    List<Cases.Move> moves = Cases.moves();
    assertTrue(moves.size() > 30, "moves.tsv read whole");
    int[] flat = new int[6 * moves.size()];
    for (int i = 0; i < moves.size(); i++) {
      Cases.Move m = moves.get(i);
      System.arraycopy(m.start(), 0, flat, 6 * i, 3);
      System.arraycopy(m.end(), 0, flat, 6 * i + 3, 3);
    }
    int[] many = Angles.computeMany(flat);
    for (int i = 0; i < moves.size(); i++) {
      Cases.Move m = moves.get(i);
      Angles.Result want = m.angles();
      assertEquals(want, Angles.computeAngles(m.start(), m.end()), m.note());
      assertArrayEquals(new int[] {want.uX(), want.uY()},
          new int[] {many[2 * i], many[2 * i + 1]}, m.note());
      String line = Angles.resultLine(m.start(), m.end());
      assertTrue(line.endsWith(": uX=" + want.uX() + " uY=" + want.uY()), line);
    }
  }

  @Test
  void theMixedSyntaxExample() {
    int[] start = {
        Angles.parseCoordinate("+1"), Angles.parseCoordinate("0x2"), Angles.parseCoordinate("$3")};
    int[] end = {
        Angles.parseCoordinate("-1"), Angles.parseCoordinate("%10"), Angles.parseCoordinate("&7")};
    assertEquals("[1,2,3] => [-1,2,7]: uX=0 uY=334", Angles.resultLine(start, end));
  }

  @Test
  void theVersionIsTheBuildsOne() {
    assertEquals(Cases.property("angles.version"), Angles.version());
    assertTrue(Angles.version().matches("\\d+\\.\\d+\\.\\d+"), Angles.version());
  }
}
