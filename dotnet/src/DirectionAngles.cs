// The angles of moves between points of the integer grid, with the digits of
// the angles program, for .NET: every member a call of the C interface
// (angles/angles.h) in the native library angles_c, which the package
// carries for each platform it is built for.

using System;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;

namespace Angles {
  /// <summary>
  /// uX (pitch, about the X axis) and uY (heading, about the Y axis) of moves
  /// between points of the integer grid, whole degrees in 0..360, exactly as
  /// the angles program gives them. A point is an <c>int[]</c> of three
  /// coordinates { x, y, z }. Every member may be called from any number of
  /// threads at once.
  /// </summary>
  public static class DirectionAngles {
    /// <summary>The most threads <see cref="ComputeMany(int[], int)"/> takes, as angles-batch --jobs.</summary>
    public const int MaxThreads = 256;

    // The moves one thread takes at a time when several share a call.
    internal const int SliceMoves = 1 << 15;

    const int Ok = 0;
    const int TooLong = 2;
    const int OutOfRange = 5;
    const int LongestText = 255;
    const int ResultLineSize = 112;  // ANGLES_RESULT_LINE_SIZE
    const int ExplainSize = 2048;    // ANGLES_EXPLAIN_SIZE

    /// <summary>uX and uY of the move from start to end.</summary>
    /// <exception cref="ArgumentNullException">a null point</exception>
    /// <exception cref="ArgumentException">a point without exactly three coordinates</exception>
    public static (int UX, int UY) ComputeAngles(int[] start, int[] end) {
      CheckPoints(start, end);
      int ux, uy;
      Check(Native.angles_compute(start, end, out ux, out uy));
      return (ux, uy);
    }

    /// <summary>
    /// The line the angles program prints for the move,
    /// <c>[x1,y1,z1] => [x2,y2,z2]: uX=A uY=B</c>, without its CR LF.
    /// </summary>
    /// <exception cref="ArgumentNullException">a null point</exception>
    /// <exception cref="ArgumentException">a point without exactly three coordinates</exception>
    public static string ResultLine(int[] start, int[] end) {
      CheckPoints(start, end);
      var buffer = new byte[ResultLineSize];
      UIntPtr length;
      Check(Native.angles_result_line(start, end, buffer, (UIntPtr)buffer.Length, out length));
      return LineWithoutEnd(buffer, (int)length);
    }

    /// <summary>
    /// The angles of n moves on the bulk engine: 6n coordinates in (x1, y1,
    /// z1, x2, y2, z2 of each move), 2n angles out (uX, uY of each move). The
    /// arrays are pinned for the call, not copied.
    /// </summary>
    /// <exception cref="ArgumentNullException">a null array</exception>
    /// <exception cref="ArgumentException">a length that is not a multiple of 6</exception>
    public static int[] ComputeMany(int[] moves) {
      return ComputeMany(moves, 1);
    }

    /// <summary>
    /// <see cref="ComputeMany(int[])"/> on <paramref name="threads"/> threads
    /// (the calling one and threads - 1 more), which share the moves out in
    /// slices; the result is the same for any number.
    /// </summary>
    /// <exception cref="ArgumentNullException">a null array</exception>
    /// <exception cref="ArgumentException">a length that is not a multiple of 6</exception>
    /// <exception cref="ArgumentOutOfRangeException">threads outside 1..256</exception>
    public static int[] ComputeMany(int[] moves, int threads) {
      if (moves == null) throw new ArgumentNullException(nameof(moves));
      if (moves.Length % 6 != 0) {
        throw new ArgumentException(
            $"moves has {moves.Length} coordinates, not a multiple of 6", nameof(moves));
      }
      if (threads < 1 || threads > MaxThreads) {
        throw new ArgumentOutOfRangeException(
            nameof(threads), threads, $"threads must lie in 1..{MaxThreads}");
      }
      int count = moves.Length / 6;
      var angles = new int[2 * count];
      int slices = (count + SliceMoves - 1) / SliceMoves;
      if (threads == 1 || slices <= 1) {
        ComputeMoves(moves, 0, count, angles);
      } else {
        ComputeOnThreads(moves, count, angles, Math.Min(threads, slices), slices);
      }
      return angles;
    }

    /// <summary>
    /// The value of a coordinate written as the angles program reads its
    /// arguments ("0x1f", "$FFFFFFFF", "%101", "&amp;17", " -12"), the text
    /// taken as its UTF-8 bytes.
    /// </summary>
    /// <exception cref="ArgumentNullException">null</exception>
    /// <exception cref="FormatException">a text of 256 bytes or more, without digits, or with a byte that is not a digit of its base</exception>
    /// <exception cref="OverflowException">a value beyond the 32-bit limit of its base and sign</exception>
    public static int ParseCoordinate(string text) {
      if (text == null) throw new ArgumentNullException(nameof(text));
      return Parse(Encoding.UTF8.GetBytes(text), text);
    }

    /// <summary><see cref="ParseCoordinate(string)"/> of the bytes of a text, any bytes.</summary>
    public static int ParseCoordinate(byte[] text) {
      if (text == null) throw new ArgumentNullException(nameof(text));
      return Parse(text, null);
    }

    /// <summary>
    /// The library's account of the move: the line angles-batch --explain
    /// writes for it, one JSON object, without its LF.
    /// </summary>
    /// <exception cref="ArgumentNullException">a null point</exception>
    /// <exception cref="ArgumentException">a point without exactly three coordinates</exception>
    public static string Explain(int[] start, int[] end) {
      CheckPoints(start, end);
      var buffer = new byte[ExplainSize];
      UIntPtr length;
      Check(Native.angles_explain(start, end, buffer, (UIntPtr)buffer.Length, out length));
      return LineWithoutEnd(buffer, (int)length);
    }

    /// <summary>The library's version, "major.minor.patch".</summary>
    public static string Version => Marshal.PtrToStringAnsi(Native.angles_version());

    static int Parse(byte[] bytes, string text) {
      int value = 0;
      // A text too long is refused unread, whatever its length.
      int status = bytes.Length > LongestText
                       ? TooLong
                       : Native.angles_parse_coordinate(bytes, (UIntPtr)bytes.Length, out value);
      if (status == Ok) return value;
      string shown = text == null ? $"{bytes.Length} bytes"
                     : text.Length > 40 ? $"\"{text.Substring(0, 40)}...\"" : $"\"{text}\"";
      string message = $"{shown} is not a coordinate: {StatusText(status)}";
      if (status == OutOfRange) throw new OverflowException(message);
      throw new FormatException(message);
    }

    // Moves first .. first + count - 1 into angles, the arrays pinned for the
    // call: the runtime leaves a thread in native code alone, so the
    // collector runs on meanwhile.
    static unsafe void ComputeMoves(int[] moves, int first, int count, int[] angles) {
      if (count == 0) return;
      UIntPtr done;
      int status;
      fixed (int* input = &moves[6 * first]) fixed (int* output = &angles[2 * first]) {
        status = Native.angles_compute_many(input, (UIntPtr)count, output, out done);
      }
      if (status != Ok) {
        throw new ArithmeticException($"move {first + (long)(ulong)done}: {StatusText(status)}");
      }
    }

    // The slices taken in turn by the calling thread and threads - 1 started ones.
    static void ComputeOnThreads(int[] moves, int count, int[] angles, int threads, int slices) {
      int next = -1;
      Exception failure = null;
      ThreadStart work = () => {
        int slice;
        while (Volatile.Read(ref failure) == null &&
               (slice = Interlocked.Increment(ref next)) < slices) {
          int first = slice * SliceMoves;
          try {
            ComputeMoves(moves, first, Math.Min(SliceMoves, count - first), angles);
          } catch (Exception e) {
            Interlocked.CompareExchange(ref failure, e, null);
          }
        }
      };
      var helpers = new Thread[threads - 1];
      for (int i = 0; i < helpers.Length; i++) {
        helpers[i] = new Thread(work) { IsBackground = true, Name = $"angles-ComputeMany-{i + 1}" };
        helpers[i].Start();
      }
      work();
      foreach (var helper in helpers) helper.Join();
      if (failure != null) throw failure;
    }

    static void CheckPoints(int[] start, int[] end) {
      CheckPoint(start, nameof(start));
      CheckPoint(end, nameof(end));
    }

    static void CheckPoint(int[] point, string name) {
      if (point == null) throw new ArgumentNullException(name);
      if (point.Length != 3) {
        throw new ArgumentException($"{name} has {point.Length} coordinates, not 3 (x, y, z)", name);
      }
    }

    static void Check(int status) {
      if (status != Ok) throw new ArithmeticException(StatusText(status));
    }

    static string StatusText(int status) {
      return Marshal.PtrToStringAnsi(Native.angles_status_text(status));
    }

    static string LineWithoutEnd(byte[] line, int length) {
      while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) length--;
      return Encoding.ASCII.GetString(line, 0, length);
    }

    // The C interface. Blittable arrays are pinned by the marshaller and
    // passed as pointers, so none is copied; the strings the library returns
    // are static, so they come back as pointers, never freed.
    static class Native {
      const string Library = "angles_c";

      [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
      internal static extern int angles_compute(int[] start, int[] end, out int ux, out int uy);

      [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
      internal static extern unsafe int angles_compute_many(int* coordinates, UIntPtr count,
                                                            int* angles, out UIntPtr done);

      [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
      internal static extern int angles_parse_coordinate(byte[] text, UIntPtr length,
                                                         out int value);

      [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
      internal static extern int angles_result_line(int[] start, int[] end, [Out] byte[] buffer,
                                                    UIntPtr size, out UIntPtr length);

      [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
      internal static extern int angles_explain(int[] start, int[] end, [Out] byte[] buffer,
                                                UIntPtr size, out UIntPtr length);

      [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
      internal static extern IntPtr angles_status_text(int status);

      [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
      internal static extern IntPtr angles_version();
    }
  }
}
