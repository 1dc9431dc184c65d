// The npm package (the library in WebAssembly) beside the plain JavaScript
// formula a Node user would write (Math.acos on unscaled double
// differences, as bench/numpy_pipeline.py does in numpy), on the same moves
// in the same run, for each kind of move:
//   in-domain       random moves of the domain, computeMany on an Int32Array,
//                   into a new array and into one output array given again
//                   in every run
//   random 32-bit   every coordinate uniform over 32 bits, computeMany, the
//                   same two ways
//   mixed file      lines in every accepted syntax (comma- and
//                   blank-separated, CR LF ends, blank and rejected lines)
//                   through convertLines, as the page converts a dropped
//                   file; the formula's side splits and reads the same lines
//                   in JavaScript (the file's prefixes only, no checks of the
//                   accepted syntax) and writes "uX uY" lines
//
//   node bench/wasm_bench.mjs [MOVES] [LINES]
//       defaults: 10^7 moves of each of the first two kinds, 10^6 lines of
//       the mixed file; the package from build/wasm/npm, or ANGLES_NPM_DIR
//
// Prints moves (lines) per second of each, the best of three runs after a
// warm-up, the sides interleaved (A B A B A B), and how many moves the
// formula gets wrong: it scales nothing, takes no truncated integer plane
// length and rounds in doubles, so some truncated degrees come out one apart.
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const packageDir = process.env.ANGLES_NPM_DIR || path.join(here, '..', 'build', 'wasm', 'npm');
const angles = createRequire(import.meta.url)(packageDir);

const count = Number(process.argv[2] || 1e7);
const lineCount = Number(process.argv[3] || Math.min(count, 1e6));
const RUNS = 3;

// The package tests' xorshift32 ({next, between}), so every run measures the
// same moves, and their writer of a coordinate in some accepted syntax.
const { generator, writtenInSomeSyntax } = createRequire(import.meta.url)(
  path.join(here, '..', 'npm', 'test', 'helpers.js'),
);

// Random moves whose differences lie in the domain (dx^2 + dz^2 <= 32767,
// dy^2 + dz^2 <= 32767), from starts anywhere in the coordinate range the
// domain allows.
function domainMoves(n) {
  const { between } = generator(0x9e3779b9);
  const moves = new Int32Array(6 * n);
  for (let i = 0; i < n; ++i) {
    const dz = between(-181, 181);
    const reach = Math.floor(Math.sqrt(32767 - dz * dz));
    const x = between(-8388608, 8388607 - 181);
    const y = between(-8388608, 8388607 - 181);
    const z = between(-8388608, 8388607 - 181);
    moves.set([x, y, z, x + between(-reach, reach), y + between(-reach, reach), z + dz], 6 * i);
  }
  return moves;
}

function planeAngle(side, z) {
  // Exact in doubles for in-domain differences (below 2^53); Math.hypot
  // gives the same and is slower.
  const length = Math.sqrt(side * side + z * z);
  if (length === 0) return 0;
  const angle = Math.trunc((Math.acos(z / length) * 180) / Math.PI);
  return side < 0 ? 360 - angle : angle;
}

// Differences of 32-bit coordinates reach 2^32, whose squares are no longer
// exact in doubles: Math.hypot, as a user would write it for them.
function widePlaneAngle(side, z) {
  const length = Math.hypot(side, z);
  if (length === 0) return 0;
  const angle = Math.trunc((Math.acos(z / length) * 180) / Math.PI);
  return side < 0 ? 360 - angle : angle;
}

// The fold and the special cases of the program.
function folded(uX, uY) {
  if (uY >= 180) uX = uX > 180 ? (uX % 90) + 180 : uX % 90;
  if (uX === 180 && uY === 270) return 225;
  if (uX === 90 && uY === 90) return 45;
  return uX;
}

function formulaWith(plane) {
  return function formulaMany(moves) {
    const n = moves.length / 6;
    const out = new Int32Array(2 * n);
    for (let i = 0; i < n; ++i) {
      const m = 6 * i;
      const dz = moves[m + 5] - moves[m + 2];
      const uY = plane(moves[m + 3] - moves[m], dz);
      out[2 * i] = folded(plane(moves[m + 4] - moves[m + 1], dz), uY);
      out[2 * i + 1] = uY;
    }
    return out;
  };
}

function wideMoves(n) {
  const { next: word } = generator(0x2545f491);
  const moves = new Int32Array(6 * n);
  for (let i = 0; i < moves.length; ++i) moves[i] = word() | 0;
  return moves;
}

// A file of `n` lines as a user might drop on the page: a quarter of the
// moves with any 32-bit coordinates, the rest of small differences, each
// coordinate in one of the accepted syntaxes, one line in 50 rejected, one
// in 997 blank, some with CR LF ends. Returns the file's bytes and the
// accepted lines' moves.
function mixedFile(n) {
  const { next: word } = generator(1222);
  const written = (value) => writtenInSomeSyntax(value, word);
  const rejected = ['0 0 0 1.5 0 0', '1 2 3 4 5', '0 0 0 0 0 2147483648', '0x 1 2 3 4 5', '1,,2,3,4,5'];
  const lines = [];
  const accepted = [];
  for (let i = 0; i < n; ++i) {
    if (i % 50 === 49) {
      lines.push(rejected[word() % rejected.length]);
    } else if (i % 997 === 500) {
      lines.push('');
    } else {
      const wide = word() % 4 === 0;
      const move = Array.from({ length: 6 }, () => (wide ? word() | 0 : (word() % 401) - 200));
      accepted.push(...move);
      const fields = move.map(written);
      const line = word() % 5 === 0 ? fields.join(', ') : fields.join(' ');
      lines.push(i % 7 === 3 ? `${line}\r` : line);
    }
  }
  return { bytes: new TextEncoder().encode(`${lines.join('\n')}\n`), moves: Int32Array.from(accepted) };
}

// What a user would write to read the file's lines: split on blanks and
// commas, read each field by its prefix, and skip a line that does not give
// six whole numbers of 32 bits; "uX uY" lines out.
function fieldValue(text) {
  let sign = 1;
  let at = 0;
  if (text[0] === '-' || text[0] === '+') {
    sign = text[0] === '-' ? -1 : 1;
    at = 1;
  }
  let base = 10;
  if (text[at] === '$') base = 16;
  else if (text[at] === '%') base = 2;
  else if (text[at] === '&') base = 8;
  else if (text[at] === '0' && (text[at + 1] === 'x' || text[at + 1] === 'X')) ++at, (base = 16);
  if (base !== 10) ++at;
  const digits = text.slice(at);
  if (!/^[0-9a-fA-F]+$/.test(digits)) return NaN;
  const value = sign * parseInt(digits, base);
  if (base === 10) return value >= -2147483648 && value <= 2147483647 ? value : NaN;
  return value >= -4294967296 && value <= 4294967295 ? value | 0 : NaN;
}

function formulaLines(bytes) {
  const lines = new TextDecoder().decode(bytes).split('\n');
  const out = [];
  const move = new Array(6);
  for (const line of lines) {
    const fields = line.trim().split(/[ ,]+/);
    if (fields.length !== 6) continue;
    let ok = true;
    for (let f = 0; f < 6 && ok; ++f) {
      move[f] = fieldValue(fields[f]);
      ok = !Number.isNaN(move[f]);
    }
    if (!ok) continue;
    const dz = move[5] - move[2];
    const uY = widePlaneAngle(move[3] - move[0], dz);
    out.push(`${folded(widePlaneAngle(move[4] - move[1], dz), uY)} ${uY}`);
  }
  return out.join('\r\n');
}

// The sides on the same input, interleaved (A B A B ... or A B C A B C
// ...): the best rate of each over RUNS runs, after a warm-up of each on
// the first `warm` items.
function bestRates(sides, input, items, warm) {
  for (const compute of sides) compute(warm);
  const best = sides.map(() => 0);
  const results = sides.map(() => null);
  for (let run = 0; run < RUNS; ++run) {
    sides.forEach((compute, side) => {
      const start = process.hrtime.bigint();
      results[side] = compute(input);
      const seconds = Number(process.hrtime.bigint() - start) / 1e9;
      best[side] = Math.max(best[side], items / seconds);
    });
  }
  return { rates: best, results };
}

// computeMany into one output array of the caller's, the same for every
// run: none of the page faults of a new array's memory. Null for a package
// whose computeMany takes no output (one measured as it was before).
function intoOutput(n) {
  const probe = new Int32Array(2);
  if (angles.computeMany(new Int32Array(6), probe) !== probe) return null;
  const output = new Int32Array(2 * n);
  return (moves) => angles.computeMany(moves, moves.length === 6 * n ? output : undefined);
}

function differing(a, b) {
  let wrong = 0;
  for (let i = 0; i < a.length; i += 2) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1]) ++wrong;
  }
  return wrong;
}

await angles.init();
const millions = (rate, what) => `${(rate / 1e6).toFixed(2)} M ${what}/s`;
const percent = (part, whole) => `${part} (${((100 * part) / whole).toFixed(2)} %)`;
const warmMoves = (moves) => moves.subarray(0, 6 * Math.min(count, 100000));
console.log(`node ${process.version}, best of ${RUNS}, each pair interleaved`);

const reused = intoOutput(count);
const reusedText = (rate) => (rate === undefined ? 'not in this package' : millions(rate, 'moves'));

const moves = domainMoves(count);
const domainSides = [angles.computeMany, formulaWith(planeAngle), ...(reused ? [reused] : [])];
const domain = bestRates(domainSides, moves, count, warmMoves(moves));
console.log(`${count} random in-domain moves:`);
console.log(`  computeMany (WebAssembly, exact digits)  ${millions(domain.rates[0], 'moves')}`);
console.log(`  computeMany into a reused output         ${reusedText(domain.rates[2])}`);
console.log(`  Math.acos formula (JavaScript doubles)   ${millions(domain.rates[1], 'moves')}`);
console.log(`  moves where the formula differs          ${percent(differing(domain.results[0], domain.results[1]), count)}`);
if (reused && differing(domain.results[0], domain.results[2]) !== 0) throw new Error('the reused output differs');

const wide = wideMoves(count);
const wideSides = [angles.computeMany, formulaWith(widePlaneAngle), ...(reused ? [reused] : [])];
const widened = bestRates(wideSides, wide, count, warmMoves(wide));
console.log(`${count} moves, every coordinate uniform over 32 bits:`);
console.log(`  random 32-bit: computeMany               ${millions(widened.rates[0], 'moves')}`);
console.log(`  random 32-bit: into a reused output      ${reusedText(widened.rates[2])}`);
console.log(`  random 32-bit: Math.acos formula         ${millions(widened.rates[1], 'moves')}`);
console.log(`  random 32-bit: formula differs on        ${percent(differing(widened.results[0], widened.results[1]), count)}`);
if (reused && differing(widened.results[0], widened.results[2]) !== 0) throw new Error('the reused output differs');

const file = mixedFile(lineCount);
const convert = (bytes) => angles.convertLines(bytes);
const warmFile = file.bytes.subarray(0, file.bytes.indexOf(10, Math.min(file.bytes.length - 1, 1 << 20)) + 1);
const mixed = bestRates([convert, formulaLines], file.bytes, lineCount, warmFile);
const accepted = file.moves.length / 6;
if (mixed.results[0].status !== 1) throw new Error('the mixed file gave no rejected line');
console.log(`${lineCount} lines of the mixed file (${accepted} moves accepted, ${file.bytes.length} bytes):`);
console.log(`  mixed file: convertLines                 ${millions(mixed.rates[0], 'lines')}`);
console.log(`  mixed file: Math.acos formula, JS parse  ${millions(mixed.rates[1], 'lines')}`);
const exact = angles.computeMany(file.moves);
const guessed = formulaWith(widePlaneAngle)(file.moves);
console.log(`  mixed file: formula differs on           ${percent(differing(exact, guessed), accepted)}`);
const formulaCount = formulaLines(file.bytes).split('\r\n').length;
if (formulaCount !== accepted) throw new Error(`the formula's reading took ${formulaCount} lines, not ${accepted}`);
