package angles;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Every refused argument gives its exception, never a crash of the JVM and never a result. */
class ErrorsTest {
  private static final int[] P = {0, 0, 0};
  private static final int[] Q = {3, 4, 0};

  static Stream<Arguments> refusedCalls() {
    return Stream.of(
        refused("computeAngles null start", NullPointerException.class,
            () -> Angles.computeAngles(null, Q)),
        refused("computeAngles null end", NullPointerException.class,
            () -> Angles.computeAngles(P, null)),
        refused("computeAngles two coordinates", IllegalArgumentException.class,
            () -> Angles.computeAngles(new int[2], Q)),
        refused("computeAngles four coordinates", IllegalArgumentException.class,
            () -> Angles.computeAngles(P, new int[4])),
        refused("computeAngles empty", IllegalArgumentException.class,
            () -> Angles.computeAngles(new int[0], new int[0])),
        refused("resultLine null start", NullPointerException.class,
            () -> Angles.resultLine(null, Q)),
        refused("resultLine null end", NullPointerException.class,
            () -> Angles.resultLine(P, null)),
        refused("resultLine four coordinates", IllegalArgumentException.class,
            () -> Angles.resultLine(new int[4], Q)),
        refused("explain null start", NullPointerException.class, () -> Angles.explain(null, Q)),
        refused("explain null end", NullPointerException.class, () -> Angles.explain(P, null)),
        refused("explain two coordinates", IllegalArgumentException.class,
            () -> Angles.explain(P, new int[2])),
        refused("computeMany null", NullPointerException.class, () -> Angles.computeMany(null)),
        refused("computeMany null on threads", NullPointerException.class,
            () -> Angles.computeMany(null, 4)),
        refused("computeMany 5 coordinates", IllegalArgumentException.class,
            () -> Angles.computeMany(new int[5])),
        refused("computeMany 13 coordinates", IllegalArgumentException.class,
            () -> Angles.computeMany(new int[13], 2)),
        refused("computeMany 0 threads", IllegalArgumentException.class,
            () -> Angles.computeMany(new int[6], 0)),
        refused("computeMany -1 threads", IllegalArgumentException.class,
            () -> Angles.computeMany(new int[6], -1)),
        refused("computeMany 257 threads", IllegalArgumentException.class,
            () -> Angles.computeMany(new int[6], Angles.MAX_THREADS + 1)),
        refused("parseCoordinate null String", NullPointerException.class,
            () -> Angles.parseCoordinate((String) null)),
        refused("parseCoordinate null bytes", NullPointerException.class,
            () -> Angles.parseCoordinate((byte[]) null)),
        refused("parseCoordinate empty", NumberFormatException.class,
            () -> Angles.parseCoordinate("")),
        refused("parseCoordinate a float", NumberFormatException.class,
            () -> Angles.parseCoordinate("1.5")),
        refused("parseCoordinate beyond 32 bits", NumberFormatException.class,
            () -> Angles.parseCoordinate("2147483648")),
        refused("parseCoordinate 10^6 bytes", NumberFormatException.class,
            () -> Angles.parseCoordinate(new byte[1_000_000])),
        refused("parseCoordinate a surrogate alone", NumberFormatException.class,
            () -> Angles.parseCoordinate("1\uD800")));
  }

  private static Arguments refused(String name, Class<? extends Throwable> type, Executable call) {
    return Arguments.of(name, type, call);
  }

  @ParameterizedTest(name = "{0}")
  @MethodSource("refusedCalls")
  void isRefused(String name, Class<? extends Throwable> type, Executable call) {
    Throwable thrown = assertThrows(Throwable.class, call, name);
    assertEquals(type, thrown.getClass(), name + ": " + thrown);
    assertTrue(thrown.getMessage() != null && !thrown.getMessage().isEmpty(), name);
  }

  @Test
  void messagesNameTheArgumentAndTheReason() {
    assertEquals("\"1.5\" is not a coordinate: not a digit of its base",
        assertThrows(NumberFormatException.class, () -> Angles.parseCoordinate("1.5"))
            .getMessage());
    assertEquals("end has 2 coordinates, not 3 (x, y, z)",
        assertThrows(IllegalArgumentException.class, () -> Angles.computeAngles(P, new int[2]))
            .getMessage());
    assertEquals("start", assertThrows(NullPointerException.class,
        () -> Angles.resultLine(null, Q)).getMessage());
  }

  @Test
  void theLimitsThemselvesAreTaken() {
    assertEquals(0, Angles.computeMany(new int[0]).length);
    assertEquals(0, Angles.computeMany(new int[0], Angles.MAX_THREADS).length);
    assertEquals(2, Angles.computeMany(new int[6], Angles.MAX_THREADS).length);
    assertEquals(1, Angles.parseCoordinate("0".repeat(254) + "1"));
  }
}
