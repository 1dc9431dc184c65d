// Every function against the native angles-batch, byte for byte, on random
// moves of every kind: the result lines, the angles of ComputeMany (as CSV
// rows) and the explanations.

using System;
using System.IO;
using System.Text;
using NUnit.Framework;

namespace Angles.Tests {
  [TestFixture]
  public class AgainstBatchTests {
    const int Count = 100000;
    const int Explained = 3000;
    static readonly int[] Random = Cases.RandomMoves(20261222, Count);

    [Test]
    public void ResultLinesAreTheBatchLines() {
      var lines = new MemoryStream();
      for (int m = 0; m < Count; m++) {
        byte[] line = Encoding.ASCII.GetBytes(
            DirectionAngles.ResultLine(Cases.Start(Random, m), Cases.End(Random, m)) + "\r\n");
        lines.Write(line, 0, line.Length);
      }
      byte[] expected = Cases.RunBatch(Cases.BatchInput(Random));
      Cases.AssertSame(expected, lines.ToArray(), "the lines' bytes");
    }

    [Test]
    public void ComputeManyGivesTheBatchAngles() {
      int[] angles = DirectionAngles.ComputeMany(Random);
      var rows = new StringBuilder("x1,y1,z1,x2,y2,z2,uX,uY\n");
      for (int m = 0; m < Count; m++) {
        for (int k = 0; k < 6; k++) rows.Append(Random[6 * m + k]).Append(',');
        rows.Append(angles[2 * m]).Append(',').Append(angles[2 * m + 1]).Append('\n');
      }
      string expected = Encoding.ASCII.GetString(Cases.RunBatch(Cases.BatchInput(Random), "--csv"));
      Assert.That(rows.ToString(), Is.EqualTo(expected));
      Cases.AssertSame(angles, DirectionAngles.ComputeMany(Random, 16), "on 16 threads");
      for (int m = 0; m < Count; m += 97) {
        var one = DirectionAngles.ComputeAngles(Cases.Start(Random, m), Cases.End(Random, m));
        Assert.That(new[] { one.UX, one.UY }, Is.EqualTo(new[] { angles[2 * m], angles[2 * m + 1] }), $"move {m}");
      }
    }

    [Test]
    public void ExplanationsAreTheBatchLines() {
      var moves = new int[6 * Explained];
      Array.Copy(Random, moves, moves.Length);
      var lines = new StringBuilder();
      for (int m = 0; m < Explained; m++) {
        lines.Append(DirectionAngles.Explain(Cases.Start(moves, m), Cases.End(moves, m))).Append('\n');
      }
      string expected = Encoding.ASCII.GetString(Cases.RunBatch(Cases.BatchInput(moves), "--explain"));
      Assert.That(lines.ToString(), Is.EqualTo(expected));
    }
  }
}
