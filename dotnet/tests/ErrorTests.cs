// Every refused argument gives the exception .NET gives for it, never a crash
// and never a result.

using System;
using System.Collections.Generic;
using NUnit.Framework;

namespace Angles.Tests {
  [TestFixture]
  public class ErrorTests {
    static readonly int[] P = { 0, 0, 0 };
    static readonly int[] Q = { 3, 4, 0 };

    static TestCaseData Refused(string name, Type type, string parameter, TestDelegate call) {
      return new TestCaseData(type, parameter, call).SetName(name);
    }

    static IEnumerable<TestCaseData> RefusedCalls() {
      Type none = typeof(ArgumentNullException), bad = typeof(ArgumentException);
      yield return Refused("ComputeAngles null start", none, "start", () => DirectionAngles.ComputeAngles(null, Q));
      yield return Refused("ComputeAngles null end", none, "end", () => DirectionAngles.ComputeAngles(P, null));
      yield return Refused("ComputeAngles two coordinates", bad, "start", () => DirectionAngles.ComputeAngles(new int[2], Q));
      yield return Refused("ComputeAngles four coordinates", bad, "end", () => DirectionAngles.ComputeAngles(P, new int[4]));
      yield return Refused("ComputeAngles empty", bad, "start", () => DirectionAngles.ComputeAngles(new int[0], new int[0]));
      yield return Refused("ResultLine null start", none, "start", () => DirectionAngles.ResultLine(null, Q));
      yield return Refused("ResultLine null end", none, "end", () => DirectionAngles.ResultLine(P, null));
      yield return Refused("ResultLine four coordinates", bad, "start", () => DirectionAngles.ResultLine(new int[4], Q));
      yield return Refused("Explain null start", none, "start", () => DirectionAngles.Explain(null, Q));
      yield return Refused("Explain null end", none, "end", () => DirectionAngles.Explain(P, null));
      yield return Refused("Explain two coordinates", bad, "end", () => DirectionAngles.Explain(P, new int[2]));
      yield return Refused("ComputeMany null", none, "moves", () => DirectionAngles.ComputeMany(null));
      yield return Refused("ComputeMany null on threads", none, "moves", () => DirectionAngles.ComputeMany(null, 4));
      yield return Refused("ComputeMany 5 coordinates", bad, "moves", () => DirectionAngles.ComputeMany(new int[5]));
      yield return Refused("ComputeMany 13 coordinates", bad, "moves", () => DirectionAngles.ComputeMany(new int[13], 2));
      Type range = typeof(ArgumentOutOfRangeException);
      yield return Refused("ComputeMany 0 threads", range, "threads", () => DirectionAngles.ComputeMany(new int[6], 0));
      yield return Refused("ComputeMany -1 threads", range, "threads", () => DirectionAngles.ComputeMany(new int[6], -1));
      yield return Refused("ComputeMany 257 threads", range, "threads",
                           () => DirectionAngles.ComputeMany(new int[6], DirectionAngles.MaxThreads + 1));
      yield return Refused("ParseCoordinate null string", none, "text", () => DirectionAngles.ParseCoordinate((string)null));
      yield return Refused("ParseCoordinate null bytes", none, "text", () => DirectionAngles.ParseCoordinate((byte[])null));
      Type format = typeof(FormatException), overflow = typeof(OverflowException);
      yield return Refused("ParseCoordinate empty", format, null, () => DirectionAngles.ParseCoordinate(""));
      yield return Refused("ParseCoordinate a float", format, null, () => DirectionAngles.ParseCoordinate("1.5"));
      yield return Refused("ParseCoordinate beyond 32 bits", overflow, null, () => DirectionAngles.ParseCoordinate("2147483648"));
      yield return Refused("ParseCoordinate beyond 32 bits in hex", overflow, null, () => DirectionAngles.ParseCoordinate("$100000000"));
      yield return Refused("ParseCoordinate 10^6 bytes", format, null, () => DirectionAngles.ParseCoordinate(new byte[1000000]));
      yield return Refused("ParseCoordinate a surrogate alone", format, null, () => DirectionAngles.ParseCoordinate("1\uD800"));
    }

    [TestCaseSource(nameof(RefusedCalls))]
    public void IsRefused(Type type, string parameter, TestDelegate call) {
      var thrown = Assert.Catch(call);
      Assert.That(thrown.GetType(), Is.EqualTo(type), thrown.ToString());
      Assert.That(thrown.Message, Is.Not.Empty);
      if (parameter != null) Assert.That(((ArgumentException)thrown).ParamName, Is.EqualTo(parameter));
    }

    [Test]
    public void MessagesNameTheArgumentAndTheReason() {
      Assert.That(Assert.Throws<FormatException>(() => DirectionAngles.ParseCoordinate("1.5")).Message,
                  Is.EqualTo("\"1.5\" is not a coordinate: not a digit of its base"));
      StringAssert.StartsWith("end has 2 coordinates, not 3 (x, y, z)",
                              Assert.Throws<ArgumentException>(() => DirectionAngles.ComputeAngles(P, new int[2])).Message);
    }

    [Test]
    public void TheLimitsThemselvesAreTaken() {
      Assert.That(DirectionAngles.ComputeMany(new int[0]).Length, Is.EqualTo(0));
      Assert.That(DirectionAngles.ComputeMany(new int[0], DirectionAngles.MaxThreads).Length, Is.EqualTo(0));
      Assert.That(DirectionAngles.ComputeMany(new int[6], DirectionAngles.MaxThreads).Length, Is.EqualTo(2));
      Assert.That(DirectionAngles.ParseCoordinate(new string('0', 254) + "1"), Is.EqualTo(1));
    }
  }
}
