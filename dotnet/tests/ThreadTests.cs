// Calls from 16 threads at once give what the same calls give one after another.

using System;
using System.Linq;
using System.Text;
using System.Threading;
using NUnit.Framework;

namespace Angles.Tests {
  [TestFixture]
  public class ThreadTests {
    const int Threads = 16;
    const int Count = 20000;

    // What one thread computes for its moves: every function, into one text.
    static string Everything(int[] moves) {
      var output = new StringBuilder();
      int[] many = DirectionAngles.ComputeMany(moves);
      for (int m = 0; m < moves.Length / 6; m++) {
        int[] start = Cases.Start(moves, m), end = Cases.End(moves, m);
        var one = DirectionAngles.ComputeAngles(start, end);
        output.Append(many[2 * m]).Append(' ').Append(many[2 * m + 1]).Append(' ').Append(one)
            .Append(DirectionAngles.ResultLine(start, end)).Append('\n');
        if (m % 50 == 0) output.Append(DirectionAngles.Explain(start, end)).Append('\n');
        output.Append(DirectionAngles.ParseCoordinate(start[0].ToString())).Append('\n');
      }
      return output.ToString();
    }

    // Runs each of the functions on its own thread, all released at once.
    static T[] AllAtOnce<T>(Func<int, T>[] work) {
      var results = new T[work.Length];
      var errors = new Exception[work.Length];
      var barrier = new Barrier(work.Length);
      var threads = Enumerable.Range(0, work.Length).Select(t => new Thread(() => {
        try {
          barrier.SignalAndWait();
          results[t] = work[t](t);
        } catch (Exception e) {
          errors[t] = e;
        }
      })).ToArray();
      foreach (var thread in threads) thread.Start();
      foreach (var thread in threads) thread.Join();
      foreach (var error in errors) if (error != null) throw new AggregateException(error);
      return results;
    }

    [Test]
    public void SixteenThreadsAtOnce() {
      var work = Enumerable.Range(0, Threads).Select(t => Cases.RandomMoves(1000 + t, Count)).ToArray();
      var alone = work.Select(Everything).ToArray();
      var together = AllAtOnce(work.Select(moves => (Func<int, string>)(t => Everything(moves))).ToArray());
      for (int t = 0; t < Threads; t++) Assert.That(together[t], Is.EqualTo(alone[t]), $"thread {t}");
    }

    // More slices than threads, and calls of several threads each from 16 threads at once.
    [Test]
    public void ComputeManyOnThreads() {
      int[] moves = Cases.RandomMoves(7, 3 * Threads * DirectionAngles.SliceMoves / 2 + 5);
      int[] expected = DirectionAngles.ComputeMany(moves);
      foreach (int threads in new[] { 2, 3, Threads, DirectionAngles.MaxThreads }) {
        Cases.AssertSame(expected, DirectionAngles.ComputeMany(moves, threads), $"{threads} threads");
      }
      var together = AllAtOnce(Enumerable.Range(0, Threads)
                                   .Select(t => (Func<int, int[]>)(i => DirectionAngles.ComputeMany(moves, 1 + i % 4)))
                                   .ToArray());
      foreach (var found in together) Cases.AssertSame(expected, found, "16 calls at once");
    }
  }
}
