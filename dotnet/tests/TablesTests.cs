// The shared tables of tests/data: coordinate texts, and moves with their angles.

using System;
using System.Linq;
using System.Text;
using NUnit.Framework;

namespace Angles.Tests {
  [TestFixture]
  public class TablesTests {
    static readonly string[] StatusTexts = {
      "too long (256 bytes or more)", "no digits", "not a digit of its base", "out of range"
    };

    // The exception .NET's own parsing gives for each reason.
    static readonly Type[] Exceptions = {
      typeof(FormatException), typeof(FormatException), typeof(FormatException), typeof(OverflowException)
    };

    static void CheckRefusal(Cases.Coordinate c, TestDelegate call) {
      int reason = Array.IndexOf(Cases.Reasons, c.Outcome);
      var thrown = Assert.Catch(call, c.ToString());
      Assert.That(thrown.GetType(), Is.EqualTo(Exceptions[reason]), c.ToString());
      StringAssert.EndsWith("is not a coordinate: " + StatusTexts[reason], thrown.Message, c.ToString());
    }

    [Test]
    public void EveryCoordinateTextAsBytes() {
      var cases = Cases.Coordinates();
      Assert.That(cases.Count, Is.GreaterThan(100), "coordinates.tsv read whole");
      foreach (var c in cases) {
        if (c.Refused) CheckRefusal(c, () => DirectionAngles.ParseCoordinate(c.Text));
        else Assert.That(DirectionAngles.ParseCoordinate(c.Text), Is.EqualTo(int.Parse(c.Outcome)), c.ToString());
      }
    }

    // A string is read as its UTF-8 bytes: every text that is UTF-8 gives what its bytes give.
    [Test]
    public void EveryCoordinateTextAsAString() {
      var strict = new UTF8Encoding(false, true);
      int strings = 0;
      foreach (var c in Cases.Coordinates()) {
        string text;
        try {
          text = strict.GetString(c.Text);
        } catch (ArgumentException) {
          continue;  // a lone byte above 127 has no string
        }
        strings++;
        if (c.Refused) CheckRefusal(c, () => DirectionAngles.ParseCoordinate(text));
        else Assert.That(DirectionAngles.ParseCoordinate(text), Is.EqualTo(int.Parse(c.Outcome)), c.ToString());
      }
      Assert.That(strings, Is.GreaterThan(100));
    }

    [Test]
    public void EveryMoveOfTheTable() {
      var moves = Cases.Moves();
      Assert.That(moves.Count, Is.GreaterThan(30), "moves.tsv read whole");
      int[] flat = moves.SelectMany(m => m.Start.Concat(m.End)).ToArray();
      int[] many = DirectionAngles.ComputeMany(flat);
      for (int i = 0; i < moves.Count; i++) {
        var m = moves[i];
        Assert.That(DirectionAngles.ComputeAngles(m.Start, m.End), Is.EqualTo((m.UX, m.UY)), m.Note);
        Assert.That(new[] { many[2 * i], many[2 * i + 1] }, Is.EqualTo(new[] { m.UX, m.UY }), m.Note);
        StringAssert.EndsWith($": uX={m.UX} uY={m.UY}", DirectionAngles.ResultLine(m.Start, m.End), m.Note);
      }
    }

    [Test]
    public void TheMixedSyntaxExample() {
      int[] start = new[] { "+1", "0x2", "$3" }.Select(DirectionAngles.ParseCoordinate).ToArray();
      int[] end = new[] { "-1", "%10", "&7" }.Select(DirectionAngles.ParseCoordinate).ToArray();
      Assert.That(DirectionAngles.ResultLine(start, end), Is.EqualTo("[1,2,3] => [-1,2,7]: uX=0 uY=334"));
    }

    [Test]
    public void TheVersionIsTheBuildsOne() {
      Assert.That(DirectionAngles.Version, Is.EqualTo(Cases.Setting("ANGLES_VERSION")));
      var assembly = typeof(DirectionAngles).Assembly.GetName().Version;
      Assert.That($"{assembly.Major}.{assembly.Minor}.{assembly.Build}", Is.EqualTo(DirectionAngles.Version));
    }
  }
}
