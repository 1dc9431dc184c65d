'use strict';
// The package against the native angles program (ANGLES_PROGRAM), one
// process per move: random moves of every kind, their result lines and
// angles, the bulk engine against the single moves, and coordinate texts.
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const {
  nativeProgram,
  coordinateRows,
  loadAngles,
  generator,
  moveKinds,
  randomMove,
} = require('./helpers.js');

const MOVES_PER_KIND = 100;

function nativeLine(args) {
  return execFileSync(nativeProgram('ANGLES_PROGRAM'), args.map(String), { encoding: 'latin1' });
}

const lineShape =
  /^\[(-?\d+),(-?\d+),(-?\d+)\] => \[(-?\d+),(-?\d+),(-?\d+)\]: uX=(\d+) uY=(\d+)\r\n$/;

for (const [index, kind] of moveKinds.entries()) {
  test(`${MOVES_PER_KIND} ${kind} moves: the native program's line and angles`, async () => {
    const angles = await loadAngles();
    const random = generator(0x5eed + index);
    const moves = [];
    for (let i = 0; i < MOVES_PER_KIND; ++i) {
      const move = randomMove(random, kind);
      const start = move.slice(0, 3);
      const end = move.slice(3);
      const expected = nativeLine(move);
      const fields = lineShape.exec(expected);
      assert.ok(fields, `angles ${move.join(' ')} wrote ${JSON.stringify(expected)}`);
      assert.equal(`${angles.resultLine(start, end)}\r\n`, expected, move.join(' '));
      const { uX, uY } = angles.computeAngles(start, end);
      assert.deepEqual([uX, uY], [Number(fields[7]), Number(fields[8])], move.join(' '));
      moves.push(move);
    }
    // The bulk engine, for the same moves at once.
    const many = angles.computeMany(Int32Array.from(moves.flat()));
    const single = moves.flatMap((m) => {
      const { uX, uY } = angles.computeAngles(m.slice(0, 3), m.slice(3));
      return [uX, uY];
    });
    assert.deepEqual([...many], single);
  });
}

// computeMany across its blocks of moves (three, the last one short): 200003
// moves of every kind against computeAngles move by move.
test('computeMany over several blocks equals computeAngles move by move', async () => {
  const angles = await loadAngles();
  const random = generator(0xb10c);
  const count = 200003;
  const moves = new Int32Array(6 * count);
  for (let i = 0; i < count; ++i)
    moves.set(randomMove(random, moveKinds[i % moveKinds.length]), 6 * i);
  const many = angles.computeMany(moves);
  assert.equal(many.length, 2 * count);
  const plain = angles.computeMany(Array.from(moves.subarray(0, 6 * 70001)));
  assert.deepEqual(plain, many.subarray(0, 2 * 70001));
  for (let i = 0; i < count; ++i) {
    const { uX, uY } = angles.computeAngles(
      moves.subarray(6 * i, 6 * i + 3),
      moves.subarray(6 * i + 3, 6 * i + 6),
    );
    if (many[2 * i] !== uX || many[2 * i + 1] !== uY) {
      assert.fail(
        `move ${i} ${moves.subarray(6 * i, 6 * i + 6).join(' ')}: computeMany ${many[2 * i]} ${many[2 * i + 1]}, computeAngles ${uX} ${uY}`,
      );
    }
  }
});

// The native program prints a line exactly when it accepts all six texts,
// and shows each as its value: the table's texts (those a string and an
// argument can be: UTF-8, no NUL) and random ones.
test('parseCoordinate accepts what the native program accepts, with its value', async () => {
  const angles = await loadAngles();
  const random = generator(0x7e47);
  const texts = coordinateRows()
    .map((row) => row.text)
    .filter((text) => text !== null && !text.includes('\0'));
  assert.ok(texts.length > 100, `${texts.length} texts`);
  const alphabet = '0123456789abcdefABCDEFxX$%&+- \t.,';
  for (let i = 0; i < 120; ++i) {
    const length = random.between(1, 12);
    let text = '';
    for (let j = 0; j < length; ++j) text += alphabet[random.between(0, alphabet.length - 1)];
    texts.push(text);
  }
  for (const text of texts) {
    const printed = nativeLine([text, '0', '0', '0', '0', '0']);
    let value;
    try {
      value = angles.parseCoordinate(text);
    } catch (error) {
      assert.ok(error instanceof SyntaxError, String(error));
      assert.equal(
        printed,
        '',
        `the program accepts ${JSON.stringify(text)}, the package does not`,
      );
      continue;
    }
    assert.ok(
      printed.startsWith(`[${value},0,0] => [0,0,0]: uX=`),
      `${JSON.stringify(text)}: the package reads ${value}, the program wrote ${JSON.stringify(printed)}`,
    );
  }
});
