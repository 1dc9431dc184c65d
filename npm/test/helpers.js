'use strict';
// What the package's tests share: where the built package and the native
// programs are (scripts/test-wasm.sh passes them in), the loaded package,
// and a seeded generator of moves of every kind.
const path = require('node:path');
const assert = require('node:assert/strict');

const root = path.resolve(__dirname, '..', '..');

// The staged package (build/wasm/npm), unless the caller names another.
const packageDir = process.env.ANGLES_NPM_DIR || path.join(root, 'build', 'wasm', 'npm');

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
  nativeProgram,
  loadAngles,
  generator,
  moveKinds,
  randomMove,
  INT32_MIN,
  INT32_MAX,
};
