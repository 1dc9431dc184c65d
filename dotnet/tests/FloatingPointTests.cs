// The caller's floating-point state as far as .NET shows it. The library
// computes on the x87 under its own control word and gives the thread's word
// and flags back; mono on x86-64 does its double arithmetic on SSE, and C#
// has no way to read the x87 word, the flags or MXCSR. What it does show is
// whether its own arithmetic still rounds as before: a rounding mode or
// precision left behind would change these bits.

using System;
using NUnit.Framework;

namespace Angles.Tests {
  [TestFixture]
  public class FloatingPointTests {
    // Results whose last bit depends on the rounding mode, from operands the JIT cannot fold.
    static long[] RoundingProbe(double[] operands) {
      double a = operands[0], b = operands[1], c = operands[2];
      return new[] {
        BitConverter.DoubleToInt64Bits(a / b),  // 1/3
        BitConverter.DoubleToInt64Bits(c + c * 2),  // 0.1 + 0.2
        BitConverter.DoubleToInt64Bits(-a / b),
        BitConverter.DoubleToInt64Bits(Math.Sqrt(b - a)),  // sqrt 2
        BitConverter.DoubleToInt64Bits(1e308 * (b - a) * 0.9),
        (long)BitConverter.ToInt32(BitConverter.GetBytes((float)a / (float)b), 0),
      };
    }

    [Test]
    public void ArithmeticRoundsAsBeforeTheCalls() {
      double[] operands = { double.Parse("1"), double.Parse("3"), double.Parse("0.1") };
      long[] before = RoundingProbe(operands);
      Assert.That(before[0], Is.EqualTo(0x3FD5555555555555L));
      Assert.That(before[1], Is.EqualTo(0x3FD3333333333334L));
      int[] moves = Cases.RandomMoves(3, 50000);
      for (int round = 0; round < 20; round++) {
        int[] start = Cases.Start(moves, round), end = Cases.End(moves, round);
        DirectionAngles.ComputeMany(moves);
        DirectionAngles.ComputeAngles(start, end);
        DirectionAngles.Explain(start, end);
        DirectionAngles.ResultLine(start, end);
        Assert.That(RoundingProbe(operands), Is.EqualTo(before));
      }
    }
  }
}
