// The angles of moves between points of the integer grid, with the digits of
// the angles program. Load once with `await init()`; every other function is
// synchronous and throws an Error if called before that.

/** Three 32-bit integers: x, y, z. */
export type Point = readonly [number, number, number] | ArrayLike<number>;

export interface Angles {
  /** Pitch: rotation about the X axis, 0..360. */
  uX: number;
  /** Heading: rotation about the Y axis, 0..360. */
  uY: number;
}

/** Loads the WebAssembly module; every call returns the same promise. */
export function init(): Promise<void>;

/**
 * uX and uY of the move from start to end.
 * @throws TypeError for a point that is not an array, or a coordinate that is not an integer number
 * @throws RangeError for a point without exactly three coordinates, or a coordinate outside
 *   the 32-bit range
 */
export function computeAngles(start: Point, end: Point): Angles;

/**
 * The angles of n moves on the bulk engine: 6n coordinates (x1, y1, z1, x2,
 * y2, z2 of each move) in, 2n angles (uX, uY of each move) out. The length
 * and each element are read once, all before anything is computed, so a
 * getter (a Proxy's, an accessor) cannot change the moves being computed,
 * even one that calls the package again.
 *
 * The angles go into `output` when it is given, an Int32Array of exactly 2n
 * elements, which is returned (one array given again call after call spares
 * the memory of a new one, which the system hands over page by page as it is
 * first written: a large part of the call's time); it may share its buffer
 * with the moves, even overlap them. Without it they go into a new
 * Int32Array.
 * @throws TypeError as computeAngles, for any element; for a typed array whose buffer is
 *   detached (or was shrunk below it)
 * @throws TypeError for an output that is not an Int32Array, or whose buffer is detached
 * @throws RangeError for a length that is not a whole number of moves (a multiple of 6, from 0
 *   to 4294967292), checked before anything is read or allocated, or an element outside the
 *   32-bit range; for an output of another length than 2n
 */
export function computeMany(moves: Int32Array | ArrayLike<number>, output?: Int32Array): Int32Array;

/**
 * The value of a coordinate written as the angles program reads its
 * arguments ("0x1f", "$FFFFFFFF", "%101", "&17", " -12"), the text taken as
 * its UTF-8 bytes.
 * @throws SyntaxError for a rejected text; the message gives the reason
 * @throws TypeError for anything but a string
 */
export function parseCoordinate(text: string): number;

/** The line the angles program prints for the move, without its CR LF. */
export function resultLine(start: Point, end: Point): string;

/**
 * An 80-bit extended value as the library holds it, and its decimal: the
 * value is (-1)^sign * significand * 2^(exponent - 16383 - 63).
 */
export interface ExtendedValue {
  sign: 0 | 1;
  /** The biased exponent, 4 upper-case hexadecimal digits. */
  exponent: string;
  /** The 64-bit significand, its integer bit explicit, 16 upper-case hexadecimal digits. */
  significand: string;
  /** The value exactly rounded to 21 significant digits. */
  decimal: string;
}

/** One plane of a move: the heading's x-z (side dX) or the pitch's y-z (side dY). */
export interface PlaneExplanation {
  /** The difference of the side coordinate, end minus start. */
  side: number;
  /** The z difference, end minus start. */
  z: number;
  /** Both differences in the library's fixed point. */
  scaledSide: number;
  scaledZ: number;
  /** scaledSide^2 + scaledZ^2, exact, in decimal digits (it reaches 2^81). */
  sum: string;
  /** The integer square root of sum, truncated. */
  distance: number;
  /** scaledZ / distance, its arc cosine (radians) and that in degrees; null for no move in the plane. */
  ratio: ExtendedValue | null;
  radians: ExtendedValue | null;
  degrees: ExtendedValue | null;
  /** The degrees truncated to a whole degree, 0..180. */
  truncated: number;
  /** The whole degree nearest the degrees (null for no move in the plane)... */
  nearest: number | null;
  /** ...and degrees - nearest, an exact decimal: how close the digit came to changing. */
  offset: string | null;
  /** Whether the side difference is negative, so that the plane angle is 360 - truncated. */
  mirrored: boolean;
  /** The plane angle, 0..360. */
  angle: number;
  /** trunc(degrees(acos(z / hypot(side, z)))) in doubles, mirrored alike. */
  double: number;
  /** Whether that differs from angle. */
  doubleDiffers: boolean;
}

/** The library's account of a move: the object of the line `angles-batch --explain` writes. */
export interface Explanation {
  kind: 'move';
  start: [number, number, number];
  end: [number, number, number];
  /** Whether every integer step of the move fits 32 bits (the program's domain). */
  smallDomain: boolean;
  /** The x-z plane: uY. */
  heading: PlaneExplanation;
  /** The y-z plane: uX before the fold. */
  pitch: PlaneExplanation;
  /** The fold (when uY >= 180): the pitch angle's remainder by 90 (null without the fold), and uX after it. */
  fold: { applied: boolean; remainder: number | null; uX: number };
  special: 'none' | 'uX180uY270' | 'uX90uY90';
  uX: number;
  uY: number;
}

/**
 * The library's account of the move from start to end: every value on the
 * way to its angles, as `angles-batch --explain` writes it. Takes and checks
 * its points as computeAngles does.
 */
export function explain(start: Point, end: Point): Explanation;

export interface BatchOptions {
  /** Rows of `angles-batch --csv` (a header, then eight numbers per line). Default false. */
  csv?: boolean;
  /** The input's name in messages; "-" (the default) is standard input's. */
  name?: string;
}

export interface BatchPiece {
  /** Bytes angles-batch writes to standard output (result lines end in CR LF, CSV rows in LF). */
  output: Uint8Array;
  /**
   * What angles-batch writes to standard error: "angles-batch: NAME:LINE: reason\n" for each
   * rejected line (the first 100, then one line counting the rest).
   */
  messages: string;
}

export interface BatchResult extends BatchPiece {
  /** angles-batch's exit status: 0 when every line gave a result, 1 when some line was rejected. */
  status: number;
}

/** The input: bytes, or a string taken as its UTF-8 bytes. */
export type BatchInput = Uint8Array | ArrayBuffer | ArrayBufferView | string;

/**
 * One run of angles-batch over one input fed in pieces, which may be cut
 * anywhere, or over several one after the other (nextInput): each write()
 * returns the next part of the program's output.
 */
export class BatchConverter {
  constructor(options?: BatchOptions);
  /** @throws TypeError for a detached buffer, or a view of one */
  write(bytes: BatchInput): BatchPiece;
  /**
   * The end of the current input and the start of the next, named `name` in messages, as
   * `angles-batch FILE...` goes from one file to the next: one output (one CSV header), the
   * lines of each input numbered from 1, its byte-order mark skipped, one cap on the messages
   * of all. Gives what the end of the current input wrote (its unended last line).
   */
  nextInput(name: string): BatchPiece;
  /** The end of the input; closes the converter. */
  end(): BatchResult;
  /** Frees the converter without ending its input. */
  close(): void;
}

/** What angles-batch (or angles-batch --csv) writes for the whole input at once. */
export function convertLines(bytes: BatchInput, options?: BatchOptions): BatchResult;

/** The package's and the library's version, "major.minor.patch". */
export const version: string;

declare const angles: {
  init: typeof init;
  computeAngles: typeof computeAngles;
  computeMany: typeof computeMany;
  parseCoordinate: typeof parseCoordinate;
  resultLine: typeof resultLine;
  explain: typeof explain;
  convertLines: typeof convertLines;
  BatchConverter: typeof BatchConverter;
  version: typeof version;
};
export default angles;
