// What the tests share: the tables of tests/data (ANGLES_DATA), the native
// angles-batch (ANGLES_BATCH) and random moves of every kind.

using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Text;
using System.Text.RegularExpressions;
using System.Threading.Tasks;
using NUnit.Framework;

namespace Angles.Tests {
  static class Cases {
    public static readonly string[] Reasons = { "too_long", "no_digits", "bad_digit", "out_of_range" };

    public sealed class Coordinate {
      public byte[] Text;
      public string Outcome;
      public int Line;
      public bool Refused => Reasons.Contains(Outcome);
      public override string ToString() => $"coordinates.tsv:{Line}";
    }

    public sealed class Move {
      public int[] Start, End;
      public int UX, UY;
      public string Note;
      public override string ToString() => Note;
    }

    public static string Setting(string name) {
      string value = Environment.GetEnvironmentVariable(name);
      if (string.IsNullOrEmpty(value)) Assert.Fail($"the environment variable {name} is not set");
      return value;
    }

    static string Data(string name) => Path.Combine(Setting("ANGLES_DATA"), name);

    static IEnumerable<(string Row, int Line)> Rows(string name) {
      int line = 0;
      foreach (string row in File.ReadAllLines(Data(name), Encoding.ASCII)) {
        line++;
        if (row.Length > 0 && !row.StartsWith("#", StringComparison.Ordinal)) yield return (row, line);
      }
    }

    public static List<Coordinate> Coordinates() {
      var cases = new List<Coordinate>();
      foreach (var r in Rows("coordinates.tsv")) {
        string row = r.Row;
        int line = r.Line;
        string[] fields = row.Split('\t');
        Assert.That(fields.Length, Is.GreaterThanOrEqualTo(2), $"coordinates.tsv:{line}: no outcome");
        string outcome = fields[1];
        Assert.That(Reasons.Contains(outcome) || Regex.IsMatch(outcome, @"^-?\d+$"),
                    $"coordinates.tsv:{line}: {outcome}");
        cases.Add(new Coordinate { Text = DecodeText(fields[0]), Outcome = outcome, Line = line });
      }
      return cases;
    }

    // The bytes a text field of coordinates.tsv stands for: \\ a backslash,
    // \xHH a byte, \( \) a group, \{N} the byte, escape or group before it N
    // times in all.
    public static byte[] DecodeText(string field) {
      var output = new List<byte>();
      int unit = -1, group = -1, i = 0;
      while (i < field.Length) {
        char c = field[i];
        if (c != '\\') {
          unit = output.Count;
          output.Add((byte)c);
          i++;
          continue;
        }
        char kind = i + 1 < field.Length ? field[i + 1] : '\0';
        int close = field.IndexOf('}', i);
        if (kind == '\\') {
          unit = output.Count;
          output.Add((byte)'\\');
          i += 2;
        } else if (kind == 'x' && i + 4 <= field.Length &&
                   Regex.IsMatch(field.Substring(i + 2, 2), "^[0-9A-Fa-f]{2}$")) {
          unit = output.Count;
          output.Add(Convert.ToByte(field.Substring(i + 2, 2), 16));
          i += 4;
        } else if (kind == '(' && group < 0) {
          group = output.Count;
          i += 2;
        } else if (kind == ')' && group >= 0) {
          unit = group;
          group = -1;
          i += 2;
        } else if (kind == '{' && unit >= 0 && close > i + 2) {
          var copy = output.GetRange(unit, output.Count - unit);
          int copies = int.Parse(field.Substring(i + 2, close - i - 2)) - 1;
          for (int k = 0; k < copies; k++) output.AddRange(copy);
          unit = -1;
          i = close + 1;
        } else {
          throw new ArgumentException($"bad escape at {i} of {field}");
        }
      }
      if (group >= 0) throw new ArgumentException($"unclosed group in {field}");
      return output.ToArray();
    }

    public static List<Move> Moves() {
      var moves = new List<Move>();
      foreach (var r in Rows("moves.tsv")) {
        string row = r.Row;
        int line = r.Line;
        string[] fields = row.Split('\t');
        int[] v = fields.Take(8).Select(int.Parse).ToArray();
        moves.Add(new Move {
          Start = new[] { v[0], v[1], v[2] }, End = new[] { v[3], v[4], v[5] }, UX = v[6], UY = v[7],
          Note = fields.Length > 8 ? fields[8] : $"moves.tsv:{line}"
        });
      }
      return moves;
    }

    // count moves, 6 ints each, of four kinds in turn: differences within
    // +-181 (the domain and the box around it), differences up to +-2^20,
    // moves between 32-bit extremes, and any 32-bit coordinates.
    public static int[] RandomMoves(int seed, int count) {
      var random = new Random(seed);
      int[] extremes = { int.MinValue, int.MinValue + 1, -1, 0, 1, int.MaxValue - 1, int.MaxValue };
      var moves = new int[6 * count];
      Func<int> any = () => unchecked((int)((uint)random.Next(1 << 16) << 16 | (uint)random.Next(1 << 16)));
      for (int m = 0; m < count; m++) {
        for (int k = 0; k < 3; k++) {
          int start = random.Next(-(1 << 24), 1 << 24);
          int a, b;
          switch (m % 4) {
            case 0: a = start; b = start + random.Next(-181, 182); break;
            case 1: a = start; b = start + random.Next(-(1 << 20), (1 << 20) + 1); break;
            case 2: a = extremes[random.Next(7)]; b = extremes[random.Next(7)]; break;
            default: a = any(); b = any(); break;
          }
          moves[6 * m + k] = a;
          moves[6 * m + 3 + k] = b;
        }
      }
      return moves;
    }

    public static int[] Start(int[] moves, int m) => new[] { moves[6 * m], moves[6 * m + 1], moves[6 * m + 2] };
    public static int[] End(int[] moves, int m) => new[] { moves[6 * m + 3], moves[6 * m + 4], moves[6 * m + 5] };

    // The moves as angles-batch reads them: six decimal numbers a line.
    public static byte[] BatchInput(int[] moves) {
      var text = new StringBuilder();
      for (int i = 0; i < moves.Length; i++) text.Append(moves[i]).Append(i % 6 == 5 ? '\n' : ' ');
      return Encoding.ASCII.GetBytes(text.ToString());
    }

    // That found is expected, element for element: NUnit's own comparison of
    // collections takes seconds for arrays of millions.
    public static void AssertSame<T>(T[] expected, T[] found, string what) where T : IEquatable<T> {
      Assert.That(found.Length, Is.EqualTo(expected.Length), what + ": the length");
      for (int i = 0; i < expected.Length; i++) {
        if (!expected[i].Equals(found[i])) {
          Assert.Fail($"{what}: element {i} is {found[i]}, not {expected[i]}");
        }
      }
    }

    // What angles-batch with the options writes for the input; it must succeed.
    public static byte[] RunBatch(byte[] input, params string[] options) {
      string program = Setting("ANGLES_BATCH");
      var start = new ProcessStartInfo(program, string.Join(" ", new[] { "--no-progress" }.Concat(options))) {
        UseShellExecute = false, RedirectStandardInput = true, RedirectStandardOutput = true
      };
      using (var process = Process.Start(start)) {
        var output = new MemoryStream();
        Task reading = process.StandardOutput.BaseStream.CopyToAsync(output);
        using (Stream stdin = process.StandardInput.BaseStream) stdin.Write(input, 0, input.Length);
        reading.Wait();
        process.WaitForExit();
        Assert.That(process.ExitCode, Is.EqualTo(0), "angles-batch " + string.Join(" ", options));
        return output.ToArray();
      }
    }
  }
}
