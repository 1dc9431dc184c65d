'use strict';
// How the package reads what it is given: each element and each length
// once, all of it before anything is computed, so that a getter of the
// caller's (a Proxy, an accessor) that calls the package again changes
// nothing; a detached buffer refused rather than read as empty; and a
// length refused before anything is read or allocated.
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const { packageDir, knownMoves, loadAngles, generator, moveKinds, randomMove } = require('./helpers.js');

// Calls of every kind into the package, each leaving its own values in the
// module's memory: the points, the blocks of computeMany, a coordinate text
// too long for the package's own room (so one of its own allocations), and
// a converter.
function callBack(angles) {
  angles.computeMany([10, -3, 7, 7, 1, 4, 0, 0, 0, -1, -1, 52]);
  angles.computeMany(new Int32Array(6 * 3).fill(-2147483648));
  angles.computeAngles([5, 5, 5], [-7, 1, 2]);
  angles.resultLine([1, 1, 1], [2, 3, 4]);
  assert.throws(() => angles.parseCoordinate(`${' '.repeat(300)}1`), SyntaxError);
  angles.convertLines('0 0 0 1 1 1\n');
}

// `values` behind a Proxy that counts the reads of each key, and calls
// `onRead(index)` before giving element `index`.
function watched(values, onRead) {
  const reads = new Map();
  const proxy = new Proxy(values, {
    get(target, key) {
      reads.set(key, (reads.get(key) || 0) + 1);
      if (typeof key === 'string' && /^\d+$/.test(key)) onRead(Number(key));
      return Reflect.get(target, key);
    },
  });
  return { proxy, reads };
}

function assertReadOnce(reads, length, what) {
  assert.equal(reads.get('length'), 1, `${what}: length read ${reads.get('length')} times`);
  for (let i = 0; i < length; ++i) {
    assert.equal(reads.get(String(i)), 1, `${what}: element ${i} read ${reads.get(String(i))} times`);
  }
}

test('a getter that calls the package again changes no result', async () => {
  const angles = await loadAngles();
  const moves = knownMoves();
  const flat = moves.flatMap(({ start, end }) => [...start, ...end]);
  const expected = moves.flatMap(({ uX, uY }) => [uX, uY]);

  const many = watched(flat, () => callBack(angles));
  assert.deepEqual([...angles.computeMany(many.proxy)], expected);
  assertReadOnce(many.reads, flat.length, 'computeMany');

  for (const { start, end, uX, uY } of moves.slice(0, 12)) {
    const from = watched(start, () => callBack(angles));
    const to = watched(end, () => callBack(angles));
    assert.deepEqual(angles.computeAngles(from.proxy, to.proxy), { uX, uY }, `${start} => ${end}`);
    assertReadOnce(from.reads, 3, 'computeAngles start');
    assertReadOnce(to.reads, 3, 'computeAngles end');
    const line = angles.resultLine(watched(start, () => callBack(angles)).proxy, to.proxy);
    assert.equal(line, `[${start}] => [${end}]: uX=${uX} uY=${uY}`);
  }
});

// Across the blocks of the bulk engine (three, the last one short), and a
// Proxy of an Int32Array, which is no typed array itself.
test('computeMany: getters calling back over several blocks, read once each', async () => {
  const angles = await loadAngles();
  const random = generator(20260101);
  const count = 2 * 65536 + 3001;
  const flat = new Int32Array(6 * count);
  for (let i = 0; i < count; ++i) flat.set(randomMove(random, moveKinds[i % moveKinds.length]), 6 * i);
  const expected = angles.computeMany(flat);
  for (const i of [0, 65535, 65536, count - 1]) {
    const move = flat.subarray(6 * i, 6 * i + 6);
    const { uX, uY } = angles.computeAngles(move.subarray(0, 3), move.subarray(3));
    assert.deepEqual([expected[2 * i], expected[2 * i + 1]], [uX, uY], `move ${i}`);
  }
  for (const [what, values] of [
    ['an Array', Array.from(flat)],
    ['an Int32Array', flat],
  ]) {
    // Every 997th read calls back, the first and the last of each block too.
    const { proxy, reads } = watched(values, (index) => {
      const move = Math.floor(index / 6);
      if (index % 997 === 0 || move % 65536 === 0 || move % 65536 === 65535 || index === values.length - 1)
        callBack(angles);
    });
    const result = angles.computeMany(proxy);
    assert.equal(result.length, expected.length, what);
    const wrong = result.findIndex((angle, at) => angle !== expected[at]);
    assert.equal(wrong, -1, `${what}: angle ${wrong} is ${result[wrong]}, not ${expected[wrong]}`);
    assertReadOnce(reads, values.length, what);
  }
});

// An output of the caller's, over several blocks: from every kind of input,
// including one on the same buffer whose angles would overwrite moves not
// yet computed (the output begins at the second block's coordinates).
test('computeMany into the caller\'s output: the same angles from every kind of input', async () => {
  const angles = await loadAngles();
  const random = generator(20270103);
  const count = 2 * 65536 + 3001;
  const flat = new Int32Array(6 * count);
  for (let i = 0; i < count; ++i) flat.set(randomMove(random, moveKinds[i % moveKinds.length]), 6 * i);
  const expected = angles.computeMany(flat);
  const shared = new Int32Array(new SharedArrayBuffer(flat.byteLength));
  shared.set(flat);
  const onMoves = (at) => {
    const moves = Int32Array.from(flat);
    return { moves, output: new Int32Array(moves.buffer, 4 * at, 2 * count) };
  };
  const cases = [
    ['an Int32Array', () => ({ moves: flat, output: new Int32Array(2 * count).fill(-7) })],
    ['an Array', () => ({ moves: Array.from(flat), output: new Int32Array(2 * count).fill(-7) })],
    ['a shared Int32Array', () => ({ moves: shared, output: new Int32Array(2 * count).fill(-7) })],
    ['into a shared output', () => ({ moves: flat, output: new Int32Array(new SharedArrayBuffer(8 * count)) })],
    ['over its own moves, from the start', () => onMoves(0)],
    ['over its own moves, from the second block', () => onMoves(6 * 65536)],
    ['over its own moves, from the last block', () => onMoves(6 * count - 2 * count)],
  ];
  for (const [what, make] of cases) {
    const { moves, output } = make();
    const result = angles.computeMany(moves, output);
    assert.equal(result, output, `${what}: the output itself comes back`);
    const wrong = result.findIndex((angle, at) => angle !== expected[at]);
    assert.equal(wrong, -1, `${what}: angle ${wrong} is ${result[wrong]}, not ${expected[wrong]}`);
  }
  assert.deepEqual(angles.computeMany(flat, undefined), expected);
});

// Typed arrays of narrower integers, copied without a check of each element:
// the same angles as their values in an Int32Array, over two blocks, on a
// buffer of their own and on a shared one, from an offset into it.
test('computeMany: typed arrays of narrower integers give the angles of their values', async () => {
  const angles = await loadAngles();
  const count = 65536 + 5;
  const kinds = [
    [Int8Array, -128, 127],
    [Uint8Array, 0, 255],
    [Uint8ClampedArray, 0, 255],
    [Int16Array, -32768, 32767],
    [Uint16Array, 0, 65535],
  ];
  for (const [Kind, lo, hi] of kinds) {
    const random = generator(lo + hi);
    const values = Array.from({ length: 6 * count }, () => random.between(lo, hi));
    const expected = angles.computeMany(Int32Array.from(values));
    const shared = new Kind(new SharedArrayBuffer(Kind.BYTES_PER_ELEMENT * (6 * count + 6)), Kind.BYTES_PER_ELEMENT * 6, 6 * count);
    shared.set(values);
    for (const [what, moves] of [['its own buffer', Kind.from(values)], ['a shared buffer', shared]]) {
      const result = angles.computeMany(moves);
      const wrong = result.findIndex((angle, at) => angle !== expected[at]);
      assert.equal(wrong, -1, `${Kind.name} on ${what}: angle ${wrong} is ${result[wrong]}, not ${expected[wrong]}`);
      assert.equal(result.length, 2 * count);
    }
  }
});

// Each output refused, before anything is written to it; and one whose
// buffer a getter of the moves detaches, refused once the moves are read.
test('computeMany: a bad output is a TypeError or RangeError, and is left as it was', async () => {
  const angles = await loadAngles();
  const moves = Int32Array.of(0, 0, 0, 3, 4, 0, 0, 0, 0, -1, -1, 52);
  const detached = new Int32Array(4);
  detach(detached.buffer);
  const bad = [
    [null, TypeError],
    [[0, 0, 0, 0], TypeError],
    [new Uint32Array(4), TypeError],
    [new Float64Array(4), TypeError],
    [new DataView(new ArrayBuffer(16)), TypeError],
    [detached, { name: 'TypeError', message: /detached/ }],
    [new Int32Array(3), RangeError],
    [new Int32Array(5), RangeError],
    [new Int32Array(new ArrayBuffer(16), 4), RangeError],
  ];
  for (const [output, error] of bad) {
    const shown = Object.prototype.toString.call(output);
    const before = ArrayBuffer.isView(output) && output !== detached ? [...new Uint8Array(output.buffer)] : null;
    assert.throws(() => angles.computeMany(moves, output), error, shown);
    if (before) assert.deepEqual([...new Uint8Array(output.buffer)], before, `${shown} unchanged`);
  }
  const output = new Int32Array(4);
  const { proxy } = watched(Array.from(moves), (index) => {
    if (index === 5) detach(output.buffer);
  });
  assert.throws(() => angles.computeMany(proxy, output), { name: 'TypeError', message: /^output is a view of a detached/ });
});

function detach(buffer) {
  structuredClone(buffer, { transfer: [buffer] });
}

test('a detached or shrunk buffer is a TypeError; a shared or resizable one is read', async () => {
  const angles = await loadAngles();
  const move = [0, 0, 0, 3, 4, 0];
  const kinds = [Int32Array, Float64Array, Uint32Array, Uint8Array];
  const views = kinds.map((Kind) => Kind.from(move));
  const points = kinds.map((Kind) => Kind.of(3, 4, 0));
  const dataView = new DataView(new ArrayBuffer(12));
  const buffer = new ArrayBuffer(12);
  for (const view of [...views, ...points, dataView]) detach(view.buffer);
  detach(buffer);
  // Views of fixed length on a resizable buffer that then shrinks below them.
  const resizable = new ArrayBuffer(48, { maxByteLength: 96 });
  const shrunk = new Int32Array(resizable, 0, 6);
  const shrunkPoint = new Int32Array(resizable, 12, 3);
  resizable.resize(8);
  const refused = { name: 'TypeError', message: /detached/ };
  for (const view of [...views, shrunk]) {
    const kind = `${view.constructor.name} ${view === shrunk ? 'shrunk' : 'detached'}`;
    assert.throws(() => angles.computeMany(view), refused, kind);
  }
  for (const point of [...points, shrunkPoint]) {
    const kind = `${point.constructor.name} ${point === shrunkPoint ? 'shrunk' : 'detached'}`;
    assert.throws(() => angles.computeAngles(point, [0, 0, 0]), refused, kind);
    assert.throws(() => angles.resultLine([0, 0, 0], point), refused, kind);
  }
  const batchInputs = [...views, dataView, buffer, shrunk];
  for (const input of batchInputs) {
    const kind = Object.prototype.toString.call(input);
    assert.throws(() => angles.convertLines(input), { name: 'TypeError', message: /detached/ }, kind);
    const converter = new angles.BatchConverter();
    assert.throws(() => converter.write(input), { name: 'TypeError', message: /detached/ }, kind);
    converter.close();
  }

  // Still readable: a shared buffer, a resizable one grown and shrunk, a
  // view that follows its buffer's length, and an empty buffer (no moves).
  const shared = new Int32Array(new SharedArrayBuffer(48));
  shared.set(move);
  shared.set([0, 0, 0, -1, -1, 52], 6);
  assert.deepEqual([...angles.computeMany(shared)], [45, 90, 180, 360]);
  const growing = new ArrayBuffer(24, { maxByteLength: 96 });
  const tracking = new Int32Array(growing);
  tracking.set(move);
  growing.resize(48);
  assert.deepEqual([...angles.computeMany(tracking)], [45, 90, 0, 0]);
  growing.resize(24);
  assert.deepEqual([...angles.computeMany(tracking)], [45, 90]);
  assert.deepEqual(angles.computeAngles(tracking.subarray(0, 3), tracking.subarray(3, 6)), { uX: 45, uY: 90 });
  assert.deepEqual(angles.computeMany(new Int32Array(0)), new Int32Array(0));
  const line = Buffer.from('0 0 0 3 4 0\n');
  const sharedBytes = new Uint8Array(new SharedArrayBuffer(line.length));
  sharedBytes.set(line);
  assert.equal(Buffer.from(angles.convertLines(sharedBytes).output).toString(), '[0,0,0] => [3,4,0]: uX=45 uY=90\r\n');
});

// Lengths no array of moves can have: the package's own RangeError (named
// "moves"), before a single element is read.
test('computeMany: a bad length is a RangeError before any element is read', async () => {
  const angles = await loadAngles();
  const badLengths = [-6, -1, 6.5, NaN, Infinity, -Infinity, 6e9, 4294967298, 2 ** 53, Number.MAX_VALUE, 7];
  for (const length of badLengths) {
    const { proxy, reads } = watched({ length }, () => {});
    assert.throws(
      () => angles.computeMany(proxy),
      (error) => error instanceof RangeError && /^moves has /.test(error.message),
      `length ${length}`,
    );
    assert.deepEqual([...reads.keys()], ['length'], `length ${length}: only the length is read`);
    assert.equal(reads.get('length'), 1);
  }
  // The longest accepted length reads its first element, which is bad here.
  const { proxy, reads } = watched({ length: 4294967292 }, () => {});
  assert.throws(() => angles.computeMany(proxy), { name: 'TypeError', message: /^moves\[0\] is not a number/ });
  assert.equal(reads.get('0'), 1);
  assert.equal(reads.get('1'), undefined);
  for (const length of [{}, '12', 12n, null]) {
    assert.throws(() => angles.computeMany({ length }), TypeError, String(length));
  }
});

// Nothing as large as the result is allocated for an array-like whose
// first element is bad: at most the block being read (1.5 MiB). The memory
// of array buffers is what counts; it is measured in a process of its own
// with the collector run first.
test('computeMany: a long array-like with a bad first element allocates only its first block', () => {
  const script = `
    const angles = require(${JSON.stringify(packageDir)});
    angles.init().then(() => {
      global.gc();
      const before = process.memoryUsage().arrayBuffers;
      let peak = 0;
      const moves = new Proxy({ length: 6e8 }, {
        get(target, key) {
          if (key !== 'length') peak = Math.max(peak, process.memoryUsage().arrayBuffers - before);
          return target[key];
        },
      });
      try {
        angles.computeMany(moves);
      } catch (error) {
        peak = Math.max(peak, process.memoryUsage().arrayBuffers - before);
        console.log(JSON.stringify({ name: error.name, message: error.message, peak }));
      }
    });`;
  const outcome = JSON.parse(
    execFileSync(process.execPath, ['--expose-gc', '-e', script], { encoding: 'utf8' }),
  );
  assert.equal(outcome.name, 'TypeError');
  assert.match(outcome.message, /^moves\[0\] is not a number/);
  assert.ok(outcome.peak <= 2 * 1024 * 1024, `${(outcome.peak / 1e6).toFixed(1)} MB of array buffers`);
});
