'use strict';
// The package's functions on their own: what a call before init() does,
// the arguments each one refuses and how, the coordinate texts, and the
// results the README shows.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const {
  packageDir,
  projectVersion,
  coordinateRows,
  knownMoves,
  loadAngles,
} = require('./helpers.js');

// First in the file: the module is not loaded yet in this process.
test('every call before init() throws, saying to call init()', () => {
  const angles = require(packageDir);
  const calls = {
    computeAngles: () => angles.computeAngles([0, 0, 0], [3, 4, 0]),
    computeMany: () => angles.computeMany(new Int32Array(6)),
    parseCoordinate: () => angles.parseCoordinate('1'),
    resultLine: () => angles.resultLine([0, 0, 0], [3, 4, 0]),
    explain: () => angles.explain([0, 0, 0], [3, 4, 0]),
    convertLines: () => angles.convertLines('0 0 0 3 4 0\n'),
    BatchConverter: () => new angles.BatchConverter(),
  };
  for (const [name, call] of Object.entries(calls)) {
    assert.throws(call, { name: 'Error', message: /init\(\)/ }, name);
  }
});

test('init() resolves once, with the same promise on every call', async () => {
  const angles = require(packageDir);
  const first = angles.init();
  assert.equal(angles.init(), first);
  await first;
  assert.deepEqual(angles.computeAngles([0, 0, 0], [3, 4, 0]), { uX: 45, uY: 90 });
});

test("the module's version and package.json's are the project's", async () => {
  const angles = await loadAngles();
  const manifest = JSON.parse(fs.readFileSync(path.join(packageDir, 'package.json'), 'utf8'));
  assert.equal(angles.version, projectVersion());
  assert.equal(manifest.version, projectVersion());
});

// The table of moves, through each function.
test('the known moves: computeAngles, resultLine and computeMany agree', async () => {
  const angles = await loadAngles();
  const examples = knownMoves().map(({ start, end, uX, uY }) => [start, end, uX, uY]);
  assert.ok(examples.length > 30, `${examples.length} moves`);
  const flat = [];
  examples.forEach(([start, end, uX, uY]) => {
    assert.deepEqual(angles.computeAngles(start, end), { uX, uY }, `${start} => ${end}`);
    assert.equal(angles.resultLine(start, end), `[${start}] => [${end}]: uX=${uX} uY=${uY}`);
    flat.push(...start, ...end);
  });
  const many = angles.computeMany(flat);
  assert.ok(many instanceof Int32Array);
  assert.deepEqual(
    [...many],
    examples.flatMap(([, , uX, uY]) => [uX, uY]),
  );
  assert.deepEqual(angles.computeMany(Int32Array.from(flat)), many);
  assert.deepEqual(angles.computeMany([]), new Int32Array(0));
});

test('points and moves take array-likes and -0 as 0', async () => {
  const angles = await loadAngles();
  assert.deepEqual(angles.computeAngles(Int32Array.of(0, 0, 0), Float64Array.of(3, 4, -0)), {
    uX: 45,
    uY: 90,
  });
  assert.deepEqual(angles.computeAngles({ length: 3, 0: 0, 1: 0, 2: 0 }, [3, 4, 0]), {
    uX: 45,
    uY: 90,
  });
  assert.equal(angles.resultLine([-0, 0, 0], [3, 4, 0]), '[0,0,0] => [3,4,0]: uX=45 uY=90');
  assert.deepEqual([...angles.computeMany(Float64Array.of(0, 0, 0, 3, 4, 0))], [45, 90]);
});

// Each bad argument, the error it gives, and for computeMany that no
// result comes back even when the bad value lies past the first block.
test('bad arguments throw TypeError or RangeError before anything is computed', async () => {
  const angles = await loadAngles();
  const ok = [0, 0, 0];
  const badValues = [
    [1.5, TypeError],
    [NaN, TypeError],
    [Infinity, TypeError],
    [-Infinity, TypeError],
    ['1', TypeError],
    [null, TypeError],
    [undefined, TypeError],
    [1n, TypeError],
    [{}, TypeError],
    [true, TypeError],
    [2147483648, RangeError],
    [-2147483649, RangeError],
    [2 ** 53, RangeError],
  ];
  for (const [value, error] of badValues) {
    const shown = typeof value === 'bigint' ? `${value}n` : String(value);
    for (const at of [0, 1, 2]) {
      const point = [0, 0, 0];
      point[at] = value;
      assert.throws(() => angles.computeAngles(point, ok), error, `start[${at}] = ${shown}`);
      assert.throws(() => angles.computeAngles(ok, point), error, `end[${at}] = ${shown}`);
      assert.throws(() => angles.resultLine(ok, point), error, `resultLine end[${at}] = ${shown}`);
      assert.throws(() => angles.explain(point, ok), error, `explain start[${at}] = ${shown}`);
    }
    const moves = new Array(6 * 70000).fill(0);
    moves[moves.length - 1] = value;
    assert.throws(() => angles.computeMany(moves), error, `computeMany ... ${shown}`);
  }
  const badShapes = [
    [[0, 0], RangeError],
    [[0, 0, 0, 0], RangeError],
    [[], RangeError],
    [null, TypeError],
    [undefined, TypeError],
    ['000', TypeError],
    [7, TypeError],
  ];
  for (const [point, error] of badShapes) {
    assert.throws(() => angles.computeAngles(point, ok), error, `start ${JSON.stringify(point)}`);
    assert.throws(() => angles.resultLine(ok, point), error, `end ${JSON.stringify(point)}`);
    assert.throws(() => angles.explain(ok, point), error, `explain end ${JSON.stringify(point)}`);
  }
  for (const moves of [[0], new Int32Array(5), new Int32Array(7), new Array(13).fill(0)]) {
    assert.throws(() => angles.computeMany(moves), RangeError, `${moves.length} coordinates`);
  }
  for (const moves of [null, undefined, 6, 'abcdef', {}]) {
    assert.throws(() => angles.computeMany(moves), TypeError, String(moves));
  }
});

// The table of coordinate texts (every row whose bytes a string can be):
// accepted ones with their values, refused ones with the reason in the
// message.
const REASON_TEXTS = {
  too_long: 'too long',
  no_digits: 'no digits',
  bad_digit: 'not a digit of its base',
  out_of_range: 'out of range',
};

test('parseCoordinate: the table of texts, values and reasons', async () => {
  const angles = await loadAngles();
  const rows = coordinateRows().filter((row) => row.text !== null);
  assert.ok(rows.length > 100, `${rows.length} rows`);
  for (const { line, text, value, reason } of rows) {
    const where = `coordinates.tsv:${line} ${JSON.stringify(text.slice(0, 24))}`;
    if (reason === undefined) {
      assert.equal(angles.parseCoordinate(text), value, where);
      continue;
    }
    assert.throws(
      () => angles.parseCoordinate(text),
      (error) => {
        assert.ok(error instanceof SyntaxError, `${where}: ${error}`);
        assert.ok(error.message.includes(REASON_TEXTS[reason]), `${where}: ${error.message}`);
        assert.match(error.message, /is not a coordinate/);
        return true;
      },
      where,
    );
  }
});

test('parseCoordinate takes a string only', async () => {
  const angles = await loadAngles();
  for (const value of [1, null, undefined, ['1'], 1n]) {
    assert.throws(() => angles.parseCoordinate(value), TypeError);
  }
});

test('BatchConverter: refuses bad options, input and names, and every call after its end', async () => {
  const angles = await loadAngles();
  assert.throws(() => new angles.BatchConverter({ csv: 'yes' }), TypeError);
  assert.throws(() => new angles.BatchConverter({ name: 7 }), TypeError);
  const converter = new angles.BatchConverter();
  assert.throws(() => converter.write(12), TypeError);
  assert.throws(() => converter.write([48, 10]), TypeError);
  // The stream converts a chunk of 64 KiB at a time: a short input's line
  // comes with the end.
  const first = converter.write(Buffer.from('0 0 0 3 4 0\n'));
  const last = converter.end();
  const output = Buffer.concat([first.output, last.output]).toString('latin1');
  assert.equal(output, '[0,0,0] => [3,4,0]: uX=45 uY=90\r\n');
  assert.equal(last.status, 0);
  assert.throws(() => converter.write('0 0 0 3 4 0\n'), /ended/);
  assert.throws(() => converter.nextInput('next.txt'), /ended/);
  assert.throws(() => converter.end(), /ended/);
  const open = new angles.BatchConverter();
  assert.throws(() => open.nextInput(7), TypeError);
  open.close();
  converter.close(); // a second close does nothing
});

// A converter dropped without end() holds two chunks of the stream in the
// module; a thousand of them would hold some 570 MB unless each is closed
// when it is collected.
test('BatchConverter: dropped converters give their memory back when collected', () => {
  const script = `
    const angles = require(${JSON.stringify(packageDir)});
    (async () => {
      await angles.init();
      const piece = Buffer.from('0 0 0 3 4 0\\n'.repeat(10000));
      const before = process.memoryUsage().rss;
      for (let i = 0; i < 1000; ++i) {
        new angles.BatchConverter().write(piece);
        if (i % 50 === 0) {
          global.gc();
          await new Promise((resolve) => setTimeout(resolve, 0));
        }
      }
      console.log(process.memoryUsage().rss - before);
    })();`;
  const grown = Number(
    execFileSync(process.execPath, ['--expose-gc', '-e', script], { encoding: 'utf8' }),
  );
  assert.ok(grown < 250e6, `the process grew by ${(grown / 1e6).toFixed(0)} MB`);
});
