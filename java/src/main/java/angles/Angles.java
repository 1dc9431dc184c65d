package angles;

import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.Objects;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;

/**
 * The angles of moves between points of the integer grid, with the digits of the {@code angles}
 * program: whole-degree uX (pitch) and uY (heading), each in 0..360.
 *
 * <p>Every method calls the C interface of the library ({@code angles/angles.h}) through the
 * native library the jar carries, which it loads itself the first time the class is used. A point
 * is an {@code int[]} of three coordinates {x, y, z}. Every method may be called from any number of
 * threads at once.
 */
public final class Angles {
  /** The most threads {@link #computeMany(int[], int)} takes, as {@code angles-batch --jobs}. */
  public static final int MAX_THREADS = 256;

  /**
   * Moves per native call of computeMany: each call holds the arrays in a critical section, which
   * holds off the garbage collector, so a long call is cut into slices of a few milliseconds.
   */
  static final int SLICE_MOVES = 1 << 15;

  private static final int OK = 0;
  private static final int TOO_LONG = 2;
  private static final int OUT_OF_RANGE = 5;
  private static final int LONGEST_TEXT = 255;

  static {
    NativeLibrary.load();
  }

  private Angles() {}

  /**
   * uX and uY of a move.
   *
   * @param uX pitch: rotation about the X axis, 0..360
   * @param uY heading: rotation about the Y axis, 0..360
   */
  public record Result(int uX, int uY) {}

  /**
   * uX and uY of the move from start to end.
   *
   * @throws NullPointerException for a null point
   * @throws IllegalArgumentException for a point without exactly three coordinates
   */
  public static Result computeAngles(int[] start, int[] end) {
    checkPoints(start, end);
    int[] found = new int[2];
    check(nativeCompute(start, end, found));
    return new Result(found[0], found[1]);
  }

  /**
   * The line the {@code angles} program prints for the move, {@code [x1,y1,z1] => [x2,y2,z2]:
   * uX=A uY=B}, without its CR LF.
   *
   * @throws NullPointerException for a null point
   * @throws IllegalArgumentException for a point without exactly three coordinates
   */
  public static String resultLine(int[] start, int[] end) {
    checkPoints(start, end);
    return lineOrFailure(nativeResultLine(start, end));
  }

  /**
   * The angles of n moves on the bulk engine: 6n coordinates in (x1, y1, z1, x2, y2, z2 of each
   * move), 2n angles out (uX, uY of each move). The moves are read in place, not copied.
   *
   * @throws NullPointerException for a null array
   * @throws IllegalArgumentException for a length that is not a multiple of 6
   */
  public static int[] computeMany(int[] moves) {
    return computeMany(moves, 1);
  }

  /**
   * {@link #computeMany(int[])} on {@code threads} threads (the calling one and threads - 1 more),
   * which share the moves out in slices; the result is the same for any number.
   *
   * @throws NullPointerException for a null array
   * @throws IllegalArgumentException for a length that is not a multiple of 6, or threads outside
   *     1..{@value #MAX_THREADS}
   */
  public static int[] computeMany(int[] moves, int threads) {
    Objects.requireNonNull(moves, "moves");
    if (moves.length % 6 != 0) {
      throw new IllegalArgumentException(
          "moves has " + moves.length + " coordinates, not a multiple of 6");
    }
    if (threads < 1 || threads > MAX_THREADS) {
      throw new IllegalArgumentException(
          "threads must lie in 1.." + MAX_THREADS + ", not " + threads);
    }
    int count = moves.length / 6;
    int[] out = new int[2 * count];
    int slices = (count + SLICE_MOVES - 1) / SLICE_MOVES;
    if (threads == 1 || slices <= 1) {
      for (int slice = 0; slice < slices; slice++) computeSlice(moves, slice, count, out);
    } else {
      computeOnThreads(moves, count, out, Math.min(threads, slices), slices);
    }
    return out;
  }

  /**
   * The value of a coordinate written as the {@code angles} program reads its arguments ({@code
   * "0x1f"}, {@code "$FFFFFFFF"}, {@code "%101"}, {@code "&17"}, {@code " -12"}), the text taken as
   * its UTF-8 bytes.
   *
   * @throws NullPointerException for null
   * @throws NumberFormatException for a rejected text; the message gives the reason
   */
  public static int parseCoordinate(String text) {
    Objects.requireNonNull(text, "text");
    return parse(text.getBytes(StandardCharsets.UTF_8), text);
  }

  /**
   * {@link #parseCoordinate(String)} of the bytes of a text, any bytes.
   *
   * @throws NullPointerException for null
   * @throws NumberFormatException for a rejected text; the message gives the reason
   */
  public static int parseCoordinate(byte[] text) {
    Objects.requireNonNull(text, "text");
    return parse(text, null);
  }

  /**
   * The library's account of the move: the line {@code angles-batch --explain} writes for it, one
   * JSON object, without its LF.
   *
   * @throws NullPointerException for a null point
   * @throws IllegalArgumentException for a point without exactly three coordinates
   */
  public static String explain(int[] start, int[] end) {
    checkPoints(start, end);
    return lineOrFailure(nativeExplain(start, end));
  }

  /** The library's version, "major.minor.patch". */
  public static String version() {
    return nativeVersion();
  }

  private static int parse(byte[] bytes, String text) {
    int[] value = new int[1];
    // A text too long is refused unread, so the native side copies at most 255 bytes.
    int status = bytes.length > LONGEST_TEXT ? TOO_LONG : nativeParse(bytes, value);
    if (status == OK) return value[0];
    String shown = text != null ? quoted(text) : bytes.length + " bytes";
    throw new NumberFormatException(shown + " is not a coordinate: " + nativeStatusText(status));
  }

  private static String quoted(String text) {
    return text.length() > 40 ? "\"" + text.substring(0, 40) + "...\"" : "\"" + text + "\"";
  }

  private static void computeSlice(int[] moves, int slice, int count, int[] out) {
    int first = slice * SLICE_MOVES;
    int length = Math.min(SLICE_MOVES, count - first);
    long outcome = nativeComputeMany(moves, first, length, out);
    int status = (int) outcome;
    if (status != OK) {
      long move = first + (outcome >>> 32);
      throw new ArithmeticException("move " + move + ": " + nativeStatusText(status));
    }
  }

  /** The slices taken in turn by the calling thread and threads - 1 started ones. */
  private static void computeOnThreads(
      int[] moves, int count, int[] out, int threads, int slices) {
    AtomicInteger next = new AtomicInteger();
    AtomicReference<RuntimeException> failure = new AtomicReference<>();
    Runnable work =
        () -> {
          for (int slice; failure.get() == null && (slice = next.getAndIncrement()) < slices; ) {
            try {
              computeSlice(moves, slice, count, out);
            } catch (RuntimeException e) {
              failure.compareAndSet(null, e);
            }
          }
        };
    Thread[] helpers = new Thread[threads - 1];
    for (int i = 0; i < helpers.length; i++) {
      helpers[i] = new Thread(work, "angles-computeMany-" + (i + 1));
      helpers[i].setDaemon(true);
      helpers[i].start();
    }
    work.run();
    boolean interrupted = false;
    for (Thread helper : helpers) {
      while (true) {
        try {
          helper.join();
          break;
        } catch (InterruptedException e) {
          interrupted = true; // the helpers write into out: wait for them all the same
        }
      }
    }
    if (interrupted) Thread.currentThread().interrupt();
    if (failure.get() != null) throw failure.get();
  }

  private static void checkPoints(int[] start, int[] end) {
    checkPoint(start, "start");
    checkPoint(end, "end");
  }

  private static void checkPoint(int[] point, String name) {
    Objects.requireNonNull(point, name);
    if (point.length != 3) {
      throw new IllegalArgumentException(
          name + " has " + point.length + " coordinates, not 3 (x, y, z)");
    }
  }

  private static void check(int status) {
    if (status != OK) throw new ArithmeticException(nativeStatusText(status));
  }

  /** The native side gives null only for a numeric failure, the one status left. */
  private static String lineOrFailure(String line) {
    if (line == null) throw new ArithmeticException(nativeStatusText(7));
    return line;
  }

  private static native int nativeCompute(int[] start, int[] end, int[] angles);

  private static native long nativeComputeMany(int[] moves, int first, int count, int[] out);

  private static native int nativeParse(byte[] text, int[] value);

  private static native String nativeResultLine(int[] start, int[] end);

  private static native String nativeExplain(int[] start, int[] end);

  private static native String nativeStatusText(int status);

  private static native String nativeVersion();

  /** The jar's native library, copied out of the jar into a temporary file and loaded from it. */
  static final class NativeLibrary {
    /** Where the jar keeps the library for each platform the package is built for. */
    static final String RESOURCE = "/native/linux-x86_64/libangles_jni.so";

    private NativeLibrary() {}

    static void load() {
      String os = System.getProperty("os.name", "");
      String arch = System.getProperty("os.arch", "");
      if (!os.equals("Linux") || !(arch.equals("amd64") || arch.equals("x86_64"))) {
        throw new UnsatisfiedLinkError(
            "the angles jar carries a native library for linux-x86_64 only, not " + os + " " + arch);
      }
      try (InputStream in = Angles.class.getResourceAsStream(RESOURCE)) {
        if (in == null) throw new UnsatisfiedLinkError("the jar has no " + RESOURCE);
        Path file = Files.createTempFile("angles-jni-", ".so");
        try {
          Files.copy(in, file, StandardCopyOption.REPLACE_EXISTING);
          System.load(file.toAbsolutePath().toString());
        } finally {
          // Loaded, the library stays mapped: the file is not needed any more.
          Files.deleteIfExists(file);
        }
      } catch (IOException e) {
        throw new UncheckedIOException("cannot copy out the angles native library", e);
      }
    }
  }
}
