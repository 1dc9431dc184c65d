'use strict';
// What the package's tests share: where the built package and the native
// programs are (scripts/test-wasm.sh passes them in), the project's version,
// the tables of coordinate texts and of moves, the loaded package,
// and a seeded generator of moves of every kind.
const fs = require('node:fs');
const path = require('node:path');
const assert = require('node:assert/strict');

const root = path.resolve(__dirname, '..', '..');

// The staged package (build/wasm/npm), unless the caller names another.
const packageDir = process.env.ANGLES_NPM_DIR || path.join(root, 'build', 'wasm', 'npm');

// The version in the project() line of CMakeLists.txt, the one place the
// project writes it: the build writes it into the module and package.json.
function projectVersion() {
  const text = fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8');
  const match = /^project\(angles\s+VERSION\s+(\d+\.\d+\.\d+)/m.exec(text);
  assert.ok(match, 'CMakeLists.txt has no project(angles VERSION x.y.z) line');
  return match[1];
}

// The texts of one coordinate every suite reads (tests/data/coordinates.tsv),
// as { line, bytes, text, value, reason }: value for an accepted text, reason
// (too_long, no_digits, bad_digit, out_of_range) for a refused one, and text
// the string whose UTF-8 bytes they are (null where the bytes are not UTF-8,
// which no string of JavaScript is).
const REASONS = ['too_long', 'no_digits', 'bad_digit', 'out_of_range'];

// A text field of the table: \\ a backslash, \xHH a byte, \( \) a group,
// \{N} the byte, escape or group before it N times in all.
function decodeText(field) {
  const out = [];
  let unit = null; // where the last unit, and an open group, begin in out
  let group = null;
  for (let i = 0; i < field.length; ) {
    if (field[i] !== '\\') {
      unit = out.length;
      out.push(field.charCodeAt(i++));
      continue;
    }
    const kind = field[i + 1];
    const hex = field.slice(i + 2, i + 4);
    if (kind === '\\') {
      unit = out.length;
      out.push(0x5c);
      i += 2;
    } else if (kind === 'x' && /^[0-9A-Fa-f]{2}$/.test(hex)) {
      unit = out.length;
      out.push(parseInt(hex, 16));
      i += 4;
    } else if (kind === '(' && group === null) {
      group = out.length;
      i += 2;
    } else if (kind === ')' && group !== null) {
      unit = group;
      group = null;
      i += 2;
    } else if (kind === '{' && unit !== null && /^\{\d+\}/.test(field.slice(i + 1))) {
      const close = field.indexOf('}', i);
      const copy = out.slice(unit);
      for (let n = Number(field.slice(i + 2, close)); n > 1; --n) out.push(...copy);
      unit = null;
      i = close + 1;
    } else {
      throw new Error(`bad escape at ${i} of ${JSON.stringify(field)}`);
    }
  }
  if (group !== null) throw new Error(`unclosed group in ${JSON.stringify(field)}`);
  return Buffer.from(out);
}

function coordinateRows() {
  const file = path.join(root, 'tests', 'data', 'coordinates.tsv');
  const utf8 = new TextDecoder('utf-8', { fatal: true });
  const rows = [];
  fs.readFileSync(file, 'latin1')
    .split('\n')
    .forEach((line, index) => {
      if (line === '' || line.startsWith('#')) return;
      const [field, outcome] = line.split('\t');
      assert.ok(outcome !== undefined, `${file}:${index + 1}: no outcome`);
      const bytes = decodeText(field);
      let text = null;
      try {
        text = utf8.decode(bytes);
      } catch {
        // not UTF-8: no string stands for these bytes
      }
      const row = { line: index + 1, bytes, text };
      if (REASONS.includes(outcome)) {
        row.reason = outcome;
      } else {
        assert.match(outcome, /^-?\d+$/, `${file}:${index + 1}`);
        row.value = Number(outcome);
      }
      rows.push(row);
    });
  return rows;
}

// The moves with the angles they must give (tests/data/moves.tsv, which
// every suite reads), as { line, start, end, uX, uY }.
function knownMoves() {
  const file = path.join(root, 'tests', 'data', 'moves.tsv');
  const rows = [];
  fs.readFileSync(file, 'ascii')
    .split('\n')
    .forEach((line, index) => {
      if (line === '' || line.startsWith('#')) return;
      const values = line.split('\t').slice(0, 8);
      assert.ok(
        values.length === 8 && values.every((v) => /^-?\d+$/.test(v)),
        `${file}:${index + 1}: not eight numbers`,
      );
      const [x1, y1, z1, x2, y2, z2, uX, uY] = values.map(Number);
      rows.push({ line: index + 1, start: [x1, y1, z1], end: [x2, y2, z2], uX, uY });
    });
  return rows;
}

function nativeProgram(variable) {
  const program = process.env[variable];
  assert.ok(program, `${variable} names no native program (scripts/test-wasm.sh sets it)`);
  return program;
}

let angles = null;
async function loadAngles() {
  if (angles === null) {
    angles = require(packageDir);
    await angles.init();
  }
  return angles;
}

// xorshift32: the same moves on every run, so that a failure can be
// repeated.
function generator(seed) {
  let state = seed >>> 0 || 1;
  const next = () => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state;
  };
  // An integer in lo..hi (both within 2^32 of each other).
  const between = (lo, hi) => lo + Math.floor((next() / 4294967296) * (hi - lo + 1));
  return { next, between };
}

// A coordinate written in one of the syntaxes a line of moves accepts, the
// syntax chosen by `next` (a generator's): hexadecimal with $ or 0x (the
// 32-bit pattern, so a negative value reads back as itself), binary with %
// and octal with & (a sign before the prefix), decimal with a plus sign, or
// plain decimal, the commonest. The mixed files of the page's test and of
// the benchmarks are written with it.
function writtenInSomeSyntax(value, next) {
  switch (next() % 8) {
    case 0:
      return `$${(value >>> 0).toString(16).toUpperCase()}`;
    case 1:
      return `0x${(value >>> 0).toString(16)}`;
    case 2:
      return value < 0 ? `-%${(-value).toString(2)}` : `%${value.toString(2)}`;
    case 3:
      return value < 0 ? `-&${(-value).toString(8)}` : `&${value.toString(8)}`;
    case 4:
      return value >= 0 ? `+${value}` : String(value);
    default:
      return String(value);
  }
}

const INT32_MIN = -2147483648;
const INT32_MAX = 2147483647;

// A move as six coordinates, of one of these kinds:
//   domain    differences with dx^2 + dz^2 <= 32767 and dy^2 + dz^2 <= 32767
//   widened   differences up to 2^20, beyond the domain
//   extremes  coordinates at and near the ends of the 32-bit range
//   any       any 32-bit coordinates
const moveKinds = ['domain', 'widened', 'extremes', 'any'];

function randomMove(random, kind) {
  const start = [0, 0, 0].map(() => random.between(-8388608, 8388607));
  if (kind === 'domain') {
    const dz = random.between(-181, 181);
    let reach = 0;
    while ((reach + 1) * (reach + 1) + dz * dz <= 32767) ++reach;
    const dx = random.between(-reach, reach);
    const dy = random.between(-reach, reach);
    return [...start, start[0] + dx, start[1] + dy, start[2] + dz];
  }
  if (kind === 'widened') {
    const d = () => random.between(-(1 << 20), 1 << 20);
    return [...start, start[0] + d(), start[1] + d(), start[2] + d()];
  }
  if (kind === 'extremes') {
    const ends = [INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX];
    return Array.from({ length: 6 }, () =>
      random.next() & 1
        ? ends[random.between(0, ends.length - 1)]
        : random.between(INT32_MIN, INT32_MAX),
    );
  }
  return Array.from({ length: 6 }, () => random.between(INT32_MIN, INT32_MAX));
}

module.exports = {
  root,
  packageDir,
  projectVersion,
  coordinateRows,
  knownMoves,
  nativeProgram,
  loadAngles,
  generator,
  writtenInSomeSyntax,
  moveKinds,
  randomMove,
  INT32_MIN,
  INT32_MAX,
};
