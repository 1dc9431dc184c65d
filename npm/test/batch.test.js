'use strict';
// convertLines and BatchConverter against the native angles-batch
// (ANGLES_BATCH_PROGRAM), plain and --csv: both streams byte for byte and
// the exit status, for a generated input of every kind of line fed whole,
// in pieces cut at line ends (as a page reading a file does) and in pieces
// cut anywhere, and for a table of small inputs.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { nativeProgram, loadAngles, generator, moveKinds, randomMove } = require('./helpers.js');

function runNative(input, args, cwd) {
  const run = spawnSync(nativeProgram('ANGLES_BATCH_PROGRAM'), args, {
    input,
    cwd,
    maxBuffer: 1 << 30,
  });
  assert.equal(run.error, undefined);
  return { output: run.stdout, messages: run.stderr.toString('utf8'), status: run.status };
}

// Lines of every kind angles-batch reads: moves in each syntax and
// separator, blank lines, and each way a line is rejected; some with CR LF.
function generatedInput(seed, lines) {
  const random = generator(seed);
  const hex = (v) => (v < 0 ? `-$${(-v).toString(16)}` : `0x${v.toString(16)}`);
  const kinds = [
    () => randomMove(random, moveKinds[random.between(0, 3)]).join(' '),
    () => randomMove(random, 'domain').join(','),
    () => randomMove(random, 'domain').join(' , '),
    () => `\t ${randomMove(random, 'widened').map(hex).join('\t')}  `,
    () =>
      randomMove(random, 'domain')
        .map((v) => (v >= 0 ? `+${v}` : `${v}`))
        .join('  '),
    () => '',
    () => '   \t ',
    () => randomMove(random, 'domain').slice(0, 5).join(' '),
    () => `${randomMove(random, 'domain').join(' ')} 7`,
    () => `${randomMove(random, 'domain').join(',')},`,
    () => '1,,2,3,4,5',
    () => `0 0 0 1.5 0 ${random.between(0, 9)}`,
    () => `0 0 0 0 0 ${2147483648 + random.between(0, 1000)}`,
    () => `0 0 0 3 4 \u00e9`,
    () => `0 0 0 3 4 0\u0000`,
    () => `0 0 0 3\r4 0`,
    () => 'x1,y1,z1,x2,y2,z2',
    () => `${' '.repeat(4096 - 11)}0 0 0 3 4 0`, // 4096 bytes: the longest line
    () => `${' '.repeat(4097 - 11)}0 0 0 3 4 0`, // 4097: too long
    () => `${'9'.repeat(300)} 0 0 0 0 0`,
    () => '7'.repeat(70000), // longer than a chunk
  ];
  const weights = [40, 15, 5, 5, 5, 3, 2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 0.05];
  const total = weights.reduce((a, b) => a + b, 0);
  const pick = () => {
    let x = (random.next() / 4294967296) * total;
    for (let k = 0; k < kinds.length; ++k) {
      x -= weights[k];
      if (x < 0) return kinds[k];
    }
    return kinds[0];
  };
  const parts = ['\ufeff'];
  for (let i = 0; i < lines; ++i) {
    parts.push(pick()());
    parts.push(random.next() % 5 === 0 ? '\r\n' : '\n');
  }
  parts.push(randomMove(random, 'domain').join(' ')); // the last line, unended
  return Buffer.from(parts.join(''), 'utf8');
}

// Cut points: at every line end after a random number of lines, or at
// random bytes (also inside the byte-order mark, a CR LF, a long line).
function piecesAtLineEnds(bytes, random) {
  const pieces = [];
  let start = 0;
  let at = 0;
  while (at < bytes.length) {
    const lineEnd = bytes.indexOf(10, at);
    at = lineEnd < 0 ? bytes.length : lineEnd + 1;
    if (at === bytes.length || random.next() % 700 === 0) {
      pieces.push(bytes.subarray(start, at));
      start = at;
    }
  }
  return pieces;
}

function piecesAnywhere(bytes, random) {
  const pieces = [bytes.subarray(0, 1), bytes.subarray(1, 2)];
  let at = 2;
  while (at < bytes.length) {
    const size = random.next() % 3 === 0 ? random.between(1, 5) : random.between(1, 90000);
    pieces.push(bytes.subarray(at, Math.min(bytes.length, at + size)));
    at += size;
  }
  return pieces;
}

function convertInPieces(angles, pieces, options) {
  const converter = new angles.BatchConverter(options);
  const outputs = [];
  let messages = '';
  for (const piece of pieces) {
    const part = converter.write(piece);
    outputs.push(Buffer.from(part.output));
    messages += part.messages;
  }
  const last = converter.end();
  outputs.push(Buffer.from(last.output));
  return {
    output: Buffer.concat(outputs),
    messages: messages + last.messages,
    status: last.status,
  };
}

function assertSame(got, expected, what) {
  assert.equal(got.status, expected.status, `${what}: status`);
  assert.equal(got.messages, expected.messages, `${what}: messages`);
  if (!Buffer.from(got.output).equals(expected.output)) {
    const a = Buffer.from(got.output);
    let i = 0;
    while (i < a.length && i < expected.output.length && a[i] === expected.output[i]) ++i;
    assert.fail(
      `${what}: output differs from byte ${i} on: ${JSON.stringify(a.subarray(i, i + 60).toString('latin1'))}, ` +
        `angles-batch: ${JSON.stringify(expected.output.subarray(i, i + 60).toString('latin1'))}`,
    );
  }
}

const input = generatedInput(0xba7c, 6000);

for (const csv of [false, true]) {
  const args = csv ? ['--csv'] : [];
  const label = csv ? 'angles-batch --csv' : 'angles-batch';

  test(`${label}: a generated input of ${input.length} bytes, whole and in pieces`, async () => {
    const angles = await loadAngles();
    const expected = runNative(input, args);
    // The input rejects lines of every kind, past the 100 shown.
    assert.equal(expected.status, 1);
    assert.match(expected.messages, /more rejected lines not shown/);
    assertSame(angles.convertLines(input, { csv }), expected, 'whole');
    const random = generator(csv ? 2 : 1);
    const atLineEnds = piecesAtLineEnds(input, random);
    assert.ok(atLineEnds.length > 3);
    assertSame(convertInPieces(angles, atLineEnds, { csv }), expected, 'at line ends');
    assertSame(
      convertInPieces(angles, piecesAnywhere(input, random), { csv }),
      expected,
      'anywhere',
    );
  });

  test(`${label}: a named file gives its name in the messages`, async () => {
    const angles = await loadAngles();
    const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'angles-batch-'));
    try {
      const small = generatedInput(0xf11e, 300);
      fs.writeFileSync(path.join(directory, 'moves.txt'), small);
      const expected = runNative(Buffer.alloc(0), [...args, 'moves.txt'], directory);
      assert.match(expected.messages, /^angles-batch: moves\.txt:\d+: /m);
      assertSame(angles.convertLines(small, { csv, name: 'moves.txt' }), expected, 'moves.txt');
    } finally {
      fs.rmSync(directory, { recursive: true, force: true });
    }
  });

  // Files one after the other, as `angles-batch FILE...` reads them: each
  // with its own line numbers and byte-order mark, the unended last line of
  // one not joined to the next, an empty file, one CSV header, and one cap
  // on the messages of all of them.
  test(`${label}: several files through nextInput, as angles-batch FILE...`, async () => {
    const angles = await loadAngles();
    const directory = fs.mkdtempSync(path.join(os.tmpdir(), 'angles-batch-'));
    try {
      const files = [
        ['first.txt', generatedInput(0x1f, 200)],
        ['empty.txt', Buffer.alloc(0)],
        ['unended.txt', Buffer.from('\ufeff0 0 0 3 4 0\n1 2 3 4 5')],
        ['x y.csv', generatedInput(0x2f, 1500)],
        ['last.txt', Buffer.from('\ufeff\ufeff0 0 0 -1 -1 52')],
      ];
      for (const [name, bytes] of files) fs.writeFileSync(path.join(directory, name), bytes);
      const expected = runNative(Buffer.alloc(0), [...args, ...files.map(([name]) => name)], directory);
      assert.match(expected.messages, /^angles-batch: unended\.txt:2: /m);
      assert.match(expected.messages, /more rejected lines not shown/);
      for (const cut of ['whole', 'anywhere']) {
        const random = generator(7);
        const converter = new angles.BatchConverter({ csv, name: files[0][0] });
        const outputs = [];
        let messages = '';
        files.forEach(([name, bytes], index) => {
          if (index > 0) {
            const part = converter.nextInput(name);
            outputs.push(Buffer.from(part.output));
            messages += part.messages;
          }
          const pieces = cut === 'whole' || bytes.length < 2 ? [bytes] : piecesAnywhere(bytes, random);
          for (const piece of pieces) {
            const part = converter.write(piece);
            outputs.push(Buffer.from(part.output));
            messages += part.messages;
          }
        });
        const last = converter.end();
        outputs.push(Buffer.from(last.output));
        const got = { output: Buffer.concat(outputs), messages: messages + last.messages, status: last.status };
        assertSame(got, expected, `${files.length} files, ${cut}`);
      }
    } finally {
      fs.rmSync(directory, { recursive: true, force: true });
    }
  });

  test(`${label}: small inputs`, async () => {
    const angles = await loadAngles();
    const inputs = [
      '',
      '\ufeff',
      '\ufeff\ufeff0 0 0 3 4 0\n',
      '\xef\xbb',
      '\n',
      '\r\n',
      '\r',
      '0 0 0 3 4 0',
      '0 0 0 3 4 0\r',
      '0 0 0 3 4 0\r\n\r\n',
      ' 0 0 0 3 4 0 \n1 2\n',
      '0 0 0 3 4 0\n\n\n',
    ];
    for (const text of inputs) {
      const bytes = Buffer.from(text, text.startsWith('\xef') ? 'latin1' : 'utf8');
      const expected = runNative(bytes, args);
      assertSame(angles.convertLines(bytes, { csv }), expected, JSON.stringify(text));
      // Byte by byte, every piece a single byte.
      const bytewise = [...bytes].map((b) => Uint8Array.of(b));
      assertSame(
        convertInPieces(angles, bytewise, { csv }),
        expected,
        `${JSON.stringify(text)} bytewise`,
      );
    }
  });
}
