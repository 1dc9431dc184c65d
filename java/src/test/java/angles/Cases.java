package angles;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.UncheckedIOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.CompletableFuture;

/**
 * What the tests share: the tables of tests/data (read where the build says, system property
 * angles.data), the native angles-batch (angles.batch) and random moves of every kind.
 */
final class Cases {
  static final List<String> REASONS = List.of("too_long", "no_digits", "bad_digit", "out_of_range");

  private Cases() {}

  /** One row of coordinates.tsv: the text's bytes, and its value or the reason it is refused. */
  record Coordinate(byte[] text, String outcome, int line) {
    boolean refused() {
      return REASONS.contains(outcome);
    }
  }

  /** One row of moves.tsv. */
  record Move(int[] start, int[] end, Angles.Result angles, String note) {}

  static Path data(String name) {
    return Path.of(property("angles.data")).resolve(name);
  }

  static Path batch() {
    Path program = Path.of(property("angles.batch"));
    assertTrue(Files.isExecutable(program), "no angles-batch at " + program);
    return program;
  }

  static String property(String name) {
    String value = System.getProperty(name);
    assertTrue(value != null && !value.isEmpty(), "the build sets the system property " + name);
    return value;
  }

  static List<String> rows(String name) {
    try {
      List<String> rows = new ArrayList<>();
      for (String line : Files.readAllLines(data(name), StandardCharsets.US_ASCII)) {
        if (!line.isEmpty() && !line.startsWith("#")) rows.add(line);
      }
      return rows;
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
  }

  static List<Coordinate> coordinates() {
    List<Coordinate> cases = new ArrayList<>();
    int line = 0;
    try {
      for (String row : Files.readAllLines(data("coordinates.tsv"), StandardCharsets.US_ASCII)) {
        line++;
        if (row.isEmpty() || row.startsWith("#")) continue;
        String[] fields = row.split("\t", -1);
        assertTrue(fields.length >= 2, "coordinates.tsv:" + line + ": no outcome");
        String outcome = fields[1];
        assertTrue(
            REASONS.contains(outcome) || outcome.matches("-?\\d+"),
            "coordinates.tsv:" + line + ": " + outcome);
        cases.add(new Coordinate(decodeText(fields[0]), outcome, line));
      }
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
    return cases;
  }

  /**
   * The bytes a text field of coordinates.tsv stands for: \\ a backslash, \xHH a byte, \( \) a
   * group, \{N} the byte, escape or group before it N times in all.
   */
  static byte[] decodeText(String field) {
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    int unit = -1; // where the last unit begins in out
    int group = -1; // where an open group begins
    int i = 0;
    while (i < field.length()) {
      char c = field.charAt(i);
      if (c != '\\') {
        unit = out.size();
        out.write(c);
        i++;
        continue;
      }
      char kind = i + 1 < field.length() ? field.charAt(i + 1) : 0;
      if (kind == '\\') {
        unit = out.size();
        out.write('\\');
        i += 2;
      } else if (kind == 'x' && i + 4 <= field.length()
          && field.substring(i + 2, i + 4).matches("[0-9A-Fa-f]{2}")) {
        unit = out.size();
        out.write(Integer.parseInt(field.substring(i + 2, i + 4), 16));
        i += 4;
      } else if (kind == '(' && group < 0) {
        group = out.size();
        i += 2;
      } else if (kind == ')' && group >= 0) {
        unit = group;
        group = -1;
        i += 2;
      } else if (kind == '{' && unit >= 0 && field.indexOf('}', i) > i + 2) {
        int close = field.indexOf('}', i);
        byte[] bytes = out.toByteArray();
        int copies = Integer.parseInt(field.substring(i + 2, close)) - 1;
        for (int k = 0; k < copies; k++) out.write(bytes, unit, bytes.length - unit);
        unit = -1;
        i = close + 1;
      } else {
        throw new IllegalArgumentException("bad escape at " + i + " of " + field);
      }
    }
    if (group >= 0) throw new IllegalArgumentException("unclosed group in " + field);
    return out.toByteArray();
  }

  static List<Move> moves() {
    List<Move> moves = new ArrayList<>();
    for (String row : rows("moves.tsv")) {
      String[] fields = row.split("\t");
      int[] v = new int[8];
      for (int k = 0; k < 8; k++) v[k] = Integer.parseInt(fields[k]);
      moves.add(
          new Move(
              new int[] {v[0], v[1], v[2]},
              new int[] {v[3], v[4], v[5]},
              new Angles.Result(v[6], v[7]),
              fields.length > 8 ? fields[8] : ""));
    }
    return moves;
  }

  /**
   * count moves, 6 ints each, of four kinds in turn: differences within +-181 (the domain and the
   * box around it), differences up to +-2^20, moves between 32-bit extremes, and any 32-bit
   * coordinates.
   */
  static int[] randomMoves(long seed, int count) {
    Random random = new Random(seed);
    int[] extremes = {Integer.MIN_VALUE, Integer.MIN_VALUE + 1, -1, 0, 1, Integer.MAX_VALUE - 1,
        Integer.MAX_VALUE};
    int[] moves = new int[6 * count];
    for (int m = 0; m < count; m++) {
      for (int k = 0; k < 3; k++) {
        int start = random.nextInt(1 << 25) - (1 << 24);
        int[] pair =
            switch (m % 4) {
              case 0 -> new int[] {start, start + random.nextInt(363) - 181};
              case 1 -> new int[] {start, start + random.nextInt((1 << 21) + 1) - (1 << 20)};
              case 2 -> new int[] {extremes[random.nextInt(7)], extremes[random.nextInt(7)]};
              default -> new int[] {random.nextInt(), random.nextInt()};
            };
        moves[6 * m + k] = pair[0];
        moves[6 * m + 3 + k] = pair[1];
      }
    }
    return moves;
  }

  static int[] start(int[] moves, int move) {
    return new int[] {moves[6 * move], moves[6 * move + 1], moves[6 * move + 2]};
  }

  static int[] end(int[] moves, int move) {
    return new int[] {moves[6 * move + 3], moves[6 * move + 4], moves[6 * move + 5]};
  }

  /** The moves as angles-batch reads them: six decimal numbers a line. */
  static byte[] batchInput(int[] moves) {
    StringBuilder text = new StringBuilder();
    for (int i = 0; i < moves.length; i++) {
      text.append(moves[i]).append(i % 6 == 5 ? '\n' : ' ');
    }
    return text.toString().getBytes(StandardCharsets.US_ASCII);
  }

  /** What angles-batch with the options writes for the input; it must succeed. */
  static byte[] runBatch(byte[] input, String... options) throws Exception {
    List<String> command = new ArrayList<>();
    command.add(batch().toString());
    command.add("--no-progress");
    command.addAll(List.of(options));
    Process process = new ProcessBuilder(command).redirectError(ProcessBuilder.Redirect.INHERIT)
        .start();
    CompletableFuture<byte[]> output =
        CompletableFuture.supplyAsync(() -> readAll(process.getInputStream()));
    try (var in = process.getOutputStream()) {
      in.write(input);
    }
    byte[] bytes = output.get();
    assertEquals(0, process.waitFor(), "angles-batch " + options.length + " options");
    return bytes;
  }

  private static byte[] readAll(InputStream in) {
    try (in) {
      return in.readAllBytes();
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
  }
}
