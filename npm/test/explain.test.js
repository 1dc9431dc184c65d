'use strict';
// explain() against angles-batch --explain, for random moves of every kind
// and for named ones (no move, both special cases, the fold, the mirror, the
// 32-bit extremes, beyond the domain, and moves where the double formula
// gives another digit). The package computes with the software unit, so its
// account is, byte for byte once written as JSON, the line of the native
// program built with that unit (ANGLES_SOFT_BATCH_PROGRAM, the software
// preset). Against the x87 build (ANGLES_BATCH_PROGRAM) it may differ only
// where the x87's FPATAN is not correctly rounded and the model's arctangent
// is (docs/building.md): in a few last bits of the arc cosine and the
// degrees, and so in the decimals and the offset, never in a digit. The
// integer steps are checked on their own too, with BigInt arithmetic.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const {
  nativeProgram,
  loadAngles,
  generator,
  moveKinds,
  randomMove,
  INT32_MIN,
  INT32_MAX,
} = require('./helpers.js');

const MOVES_PER_KIND = 60;

const NAMED = [
  [1, 2, 3, 1, 2, 3], // no move at all
  [0, 0, 0, 0, 5, 0], // no move in the x-z plane only
  [0, 0, 0, 3, 4, 0], // uX 90 with uY 90
  [0, 0, 0, -1, -1, 0], // the fold, then uX 180 with uY 270
  [0, 0, 0, 0, 0, -5], // the fold of 180
  [10, -3, 7, 7, 1, 4], // the fold of 126, by a remainder of 36
  [0, 0, 0, -1, -1, 52], // the mirror to 360
  [0, 0, 0, 1, 1, 1], // the double formula gives 45 in both planes
  [0, 0, 0, 1351, 0, 780], // beyond the domain
  [INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX],
  [INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN],
  [INT32_MIN, 0, INT32_MAX, INT32_MAX, 0, INT32_MIN],
];

function sampleMoves() {
  const moves = NAMED.map((move) => [...move]);
  for (const [index, kind] of moveKinds.entries()) {
    const random = generator(0xe4a1 + index);
    for (let i = 0; i < MOVES_PER_KIND; ++i) moves.push(randomMove(random, kind));
  }
  return moves;
}

function nativeExplain(variable, moves) {
  const input = moves.map((move) => `${move.join(' ')}\n`).join('');
  const run = spawnSync(nativeProgram(variable), ['--explain'], {
    input,
    maxBuffer: 1 << 28,
    encoding: 'latin1',
  });
  assert.equal(run.error, undefined);
  assert.equal(run.status, 0, run.stderr);
  const lines = run.stdout.split('\n');
  assert.equal(lines.pop(), '', 'the output ends with a line end');
  assert.equal(lines.length, moves.length);
  return lines;
}

function integerRoot(value) {
  if (value < 2n) return value;
  let x = value;
  let y = (x + 1n) / 2n;
  while (y < x) {
    x = y;
    y = (x + value / x) / 2n;
  }
  return x;
}

// The integer steps of one plane, from the move's own coordinates.
function checkPlane(plane, side, z, what) {
  assert.equal(plane.side, side, `${what}: side`);
  assert.equal(plane.z, z, `${what}: z`);
  assert.equal(plane.scaledSide, side * 256, `${what}: scaledSide`);
  assert.equal(plane.scaledZ, z * 256, `${what}: scaledZ`);
  const sum = BigInt(side * 256) ** 2n + BigInt(z * 256) ** 2n;
  assert.equal(plane.sum, String(sum), `${what}: sum`);
  assert.equal(BigInt(plane.distance), integerRoot(sum), `${what}: distance`);
  assert.equal(plane.mirrored, side < 0, `${what}: mirrored`);
  assert.equal(plane.angle, plane.mirrored ? 360 - plane.truncated : plane.truncated, `${what}: angle`);
  assert.equal(plane.doubleDiffers, plane.double !== plane.angle, `${what}: doubleDiffers`);
  for (const key of ['ratio', 'radians', 'degrees']) {
    assert.equal(plane[key] === null, side === 0 && z === 0, `${what}: ${key}`);
  }
}

// The distance of two extended values in units of the last place of the
// smaller exponent, from their fields alone.
function unitsApart(a, b) {
  assert.equal(a.sign, b.sign);
  const exponentA = parseInt(a.exponent, 16);
  const exponentB = parseInt(b.exponent, 16);
  const low = Math.min(exponentA, exponentB);
  const scaled = (value, exponent) => BigInt(`0x${value.significand}`) << BigInt(exponent - low);
  const difference = scaled(a, exponentA) - scaled(b, exponentB);
  return difference < 0n ? -difference : difference;
}

// The most units in the last place an arctangent of FPATAN's moves the
// degrees by over the domain is 14 (docs/building.md); a little room.
const MOST_UNITS_APART = 32n;

// The package's account against the x87 program's: the same but for the
// arc cosine and the degrees (their bits, decimals and offset), which may
// lie a few units in the last place apart. Returns whether any did.
function checkAgainstX87(explanation, native, what) {
  let apart = false;
  const same = JSON.parse(JSON.stringify(explanation));
  for (const key of ['heading', 'pitch']) {
    const ours = explanation[key];
    const theirs = native[key];
    for (const step of ['radians', 'degrees']) {
      if (ours[step] === null || JSON.stringify(ours[step]) === JSON.stringify(theirs[step])) continue;
      apart = true;
      const units = unitsApart(ours[step], theirs[step]);
      assert.ok(units <= MOST_UNITS_APART, `${what} ${key} ${step}: ${units} units apart`);
      same[key][step] = theirs[step];
      if (step === 'degrees') same[key].offset = theirs.offset;
    }
  }
  assert.deepEqual(same, native, what);
  return apart;
}

test('explain() is the line of angles-batch --explain for moves of every kind', async () => {
  const angles = await loadAngles();
  const moves = sampleMoves();
  const lines = nativeExplain('ANGLES_SOFT_BATCH_PROGRAM', moves);
  const x87Lines = nativeExplain('ANGLES_BATCH_PROGRAM', moves);
  const seen = new Set();
  let apart = 0;
  moves.forEach((move, index) => {
    const start = move.slice(0, 3);
    const end = move.slice(3);
    const what = move.join(' ');
    const explanation = angles.explain(start, end);
    assert.equal(JSON.stringify(explanation), lines[index], what);
    assert.deepEqual(explanation, JSON.parse(lines[index]), what);
    if (checkAgainstX87(explanation, JSON.parse(x87Lines[index]), what)) ++apart;
    checkPlane(explanation.heading, end[0] - start[0], end[2] - start[2], `${what} heading`);
    checkPlane(explanation.pitch, end[1] - start[1], end[2] - start[2], `${what} pitch`);
    const { uX, uY } = angles.computeAngles(start, end);
    assert.deepEqual([explanation.uX, explanation.uY], [uX, uY], what);
    assert.equal(explanation.uY, explanation.heading.angle, what);
    for (const key of ['heading', 'pitch']) {
      if (explanation[key].doubleDiffers) seen.add(`${key} double differs`);
      if (explanation[key].mirrored) seen.add('mirrored');
      if (explanation[key].ratio === null) seen.add('no move in a plane');
    }
    if (explanation.fold.applied) seen.add('fold');
    if (!explanation.smallDomain) seen.add('beyond the domain');
    seen.add(`special ${explanation.special}`);
  });
  // The sample holds every case it is meant to, so each of them was compared.
  for (const kind of [
    'heading double differs',
    'pitch double differs',
    'mirrored',
    'no move in a plane',
    'fold',
    'beyond the domain',
    'special none',
    'special uX90uY90',
    'special uX180uY270',
  ]) {
    assert.ok(seen.has(kind), `the sample has no move with ${kind}`);
  }
  // FPATAN's last bit differs for some 1 % of the domain's arguments.
  assert.ok(apart < moves.length / 10, `${apart} of ${moves.length} moves apart from the x87's`);
});
