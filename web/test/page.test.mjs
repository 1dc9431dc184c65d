// The page in headless Chromium, against the native programs: the result
// lines and field errors of the form, the arcs of the picture, the steps it
// names, and files of moves converted to the bytes of angles-batch --csv.
//
// Run from web/test: node --test   (ANGLES_PROGRAM, ANGLES_BATCH_PROGRAM,
// ANGLES_SOFT_BATCH_PROGRAM and CHROMIUM name the programs, by default
// build/release/*, build/software/angles-batch and /usr/bin/chromium; the
// page's package must be built: node web/build.mjs).
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import {
  blobsInMemory,
  dropFiles,
  launchBrowser,
  movesText,
  nativeBatch,
  nativeExplain,
  nativeLine,
  openPage,
  startServer,
  webDir,
} from './support.mjs';

const FIELDS = ['x1', 'y1', 'z1', 'x2', 'y2', 'z2'];

// The page works without a network: it asks only for its own files, and
// for the blobs and data it makes itself.
function isOwnRequest(url, base) {
  return url.startsWith(`${base}/`) || url.startsWith('blob:') || url.startsWith('data:');
}

let server;
let browser;
let scratch;

before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'angles-web-test-'));
  server = await startServer({ '/': webDir });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// Types the six texts into the form from the keyboard: the first field
// focused, then each field selected and typed over, Tab to the next; Enter
// on the button after the last. So the tab order is the fields' order too.
async function typeMove(page, texts) {
  await page.focus('#x1');
  for (const text of texts) {
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Control');
    await page.keyboard.press('Backspace');
    await page.keyboard.type(text);
    await page.keyboard.press('Tab');
  }
  assert.equal(await page.evaluate(() => document.activeElement.type), 'submit');
  await page.keyboard.press('Enter');
}

function readForm(page) {
  return page.evaluate((fields) => {
    const steps = document.getElementById('steps');
    const arc = (role) => {
      const path = document.querySelector(`#picture path[data-role="${role}"]`);
      return path ? Number(path.dataset.angle) : null;
    };
    return {
      values: fields.map((name) => document.getElementById(name).value),
      line: document.getElementById('result-line').textContent,
      figureShown: !document.getElementById('move-figure').hidden,
      errors: Object.fromEntries(fields.map((name) => [name, document.getElementById(`${name}-error`).textContent])),
      invalid: fields.filter((name) => document.getElementById(name).getAttribute('aria-invalid') === 'true'),
      describedBy: fields.map((name) => document.getElementById(name).getAttribute('aria-describedby')),
      fold: steps.dataset.fold,
      special: steps.dataset.special,
      explained: steps.dataset.explained,
      heading: arc('heading'),
      pitch: arc('pitch'),
      planePitch: arc('plane-pitch'),
    };
  }, FIELDS);
}

// Moves typed into the form. `fold` and `special` are worked out by hand
// from the rules (the fold when uY >= 180; uX 180 with uY 270, else uX 90
// with uY 90); `plane` is the y-z plane angle before them where dZ < 0 (for
// dZ >= 0 the test asks the native program, on the move without its x).
// `rejected` names each rejected field with the reason the package gives.
const MOVES = [
  // uY 90 and the y-z angle 90: the second special case.
  { texts: ['0', '0', '0', '3', '4', '0'], fold: false, special: 'uX90uY90' },
  // uY 270, the y-z angle 270 folds to 180: the first special case.
  { texts: ['0', '0', '0', '-1', '-1', '0'], fold: true, special: 'uX180uY270' },
  // No move at all.
  { texts: ['1', '2', '3', '1', '2', '3'], fold: false, special: 'none' },
  // The fold with a y-z angle of 135 (dZ < 0): 135 mod 90.
  { texts: ['0', '0', '0', '-1', '1', '-1'], fold: true, special: 'none', plane: 135 },
  // Straight down -Z: uY 180 folds the y-z angle 180 to 0.
  { texts: ['0', '0', '0', '0', '0', '-5'], fold: true, special: 'none', plane: 180 },
  // Negatives; dY 4, dZ -3 (a 3-4-5 triangle): acos(-0.6) = 126.87, folded to 36.
  { texts: ['10', '-3', '7', '7', '1', '4'], fold: true, special: 'none', plane: 126 },
  // Each prefix: +, 0x, $, %, &, and a negative.
  { texts: ['+1', '0x2', '$3', '-1', '%10', '&7'], fold: true, special: 'none' },
  // Leading blanks, the x and X prefixes, negated binary and octal; dY -36,
  // dZ -46: 360 - trunc(141.96) = 219, no fold (uY 155).
  { texts: ['  -5', 'x1F', '\tX1f', '0X10', '-%101', '-&17'], fold: false, special: 'none', plane: 219 },
  // The extremes of the 32-bit range, in decimal.
  { texts: ['-2147483648', '-2147483648', '-2147483648', '2147483647', '2147483647', '2147483647'], fold: false, special: 'none' },
  // Two's complement hex and binary: $80000000, $FFFFFFFF, 32 ones.
  { texts: ['$80000000', '$FFFFFFFF', '%11111111111111111111111111111111', '0', '0', '0'], fold: false, special: 'none' },
  // uY 360: the README's example of an angle that truncates to 0 mirrored.
  { texts: ['0', '0', '0', '-1', '-1', '52'], fold: true, special: 'none' },
  // Beyond the domain of exact 32-bit steps: the true move's angle.
  { texts: ['0', '0', '0', '1351', '0', '780'], fold: false, special: 'none' },
  // Rejected: a point, then two fields at once (no digits, out of range).
  { texts: ['0', '0', '0', '1.5', '0', '0'], rejected: { x2: 'not a digit of its base' } },
  { texts: ['0', '0x', '0', '0', '0', '2147483648'], rejected: { y1: 'no digits', z2: 'out of range' } },
];

describe('the form', () => {
  let page;
  before(async () => {
    page = await openPage(browser, `${server.url}/index.html`);
  });
  after(() => page?.close());

  for (const move of MOVES) {
    test(`[${move.texts.join('|')}]`, async () => {
      await typeMove(page, move.texts);
      const shown = await readForm(page);
      const native = nativeLine(move.texts);
      assert.deepEqual(shown.values, move.texts, 'the fields hold what was typed');
      assert.deepEqual(shown.describedBy, FIELDS.map((name) => `${name}-error syntax-hint`));
      if (move.rejected) {
        assert.equal(native, '', 'angles prints nothing for a rejected field');
        assert.equal(shown.line, '');
        assert.equal(shown.figureShown, false);
        assert.deepEqual(shown.invalid, Object.keys(move.rejected));
        for (const name of FIELDS) {
          const text = move.texts[FIELDS.indexOf(name)];
          const reason = move.rejected[name];
          assert.equal(shown.errors[name], reason ? `${JSON.stringify(text)} is not a coordinate: ${reason}` : '');
        }
        // angles-batch rejects the line for the first of the same fields.
        const batch = nativeBatch(scratch, '-', `${move.texts.join(' ')}\n`);
        const first = FIELDS.findIndex((name) => name in move.rejected) + 1;
        assert.match(batch.stderr, new RegExp(`^angles-batch: -:1: field ${first} `));
        return;
      }
      assert.equal(`${shown.line}\r\n`, native);
      const [, uX, uY] = /uX=(\d+) uY=(\d+)\r\n$/.exec(native).map(Number);
      assert.equal(shown.heading, uY);
      assert.equal(shown.pitch, uX);
      assert.equal(shown.fold, String(move.fold));
      assert.equal(move.fold, uY >= 180, 'the hand-worked fold agrees with uY');
      assert.equal(shown.special, move.special);
      assert.equal(shown.explained, 'true');
      assert.deepEqual(shown.invalid, []);
      // The y-z plane angle, drawn apart from uX only where a step changed
      // it. For dZ >= 0 the native program gives it: with no x difference
      // the heading is 0, so neither the fold nor a special case applies.
      const [, y1, z1, , y2, z2] = /^\[(-?\d+),(-?\d+),(-?\d+)\] => \[(-?\d+),(-?\d+),(-?\d+)\]/
        .exec(native)
        .slice(1);
      const plane =
        Number(z2) - Number(z1) >= 0
          ? Number(/uX=(\d+)/.exec(nativeLine(['0', y1, z1, '0', y2, z2]))[1])
          : move.plane;
      assert.notEqual(plane, undefined, 'a move with dZ < 0 names its plane angle');
      assert.equal(shown.planePitch ?? shown.pitch, plane);
      assert.equal(shown.planePitch === null, plane === uX);
    });
  }

  test('the page raised no error and asked for nothing but its own files', () => {
    assert.deepEqual(page.errors, []);
    assert.ok(page.requests.some((url) => url.endsWith('/style.css')), 'requests are recorded');
    assert.deepEqual(page.requests.filter((url) => !isOwnRequest(url, server.url)), []);
  });
});

// The table of the library's account, read back from the page: each cell's
// parts ({part: text}) by plane and step, the notes on the double formula,
// and which steps applied.
function readExplanation(page) {
  return page.evaluate(() => {
    const cells = {};
    for (const cell of document.querySelectorAll('#explain-rows td')) {
      const parts = {};
      for (const span of cell.querySelectorAll('[data-part]')) parts[span.dataset.part] = span.textContent;
      cells[`${cell.dataset.plane} ${cell.dataset.step}`] = parts;
    }
    const note = document.getElementById('double-note');
    const steps = document.getElementById('steps');
    return {
      shown: !document.getElementById('explanation').hidden,
      cells,
      noteHidden: note.hidden,
      notes: [...note.querySelectorAll('p')].map((paragraph) => paragraph.textContent),
      fold: steps.dataset.fold,
      special: steps.dataset.special,
      explained: steps.dataset.explained,
      sentences: [...steps.querySelectorAll('li')].map((item) => item.textContent),
    };
  });
}

// An extended value's two forms in a cell against the program's fields: the
// decimal as it is, the bits read back from their words.
function assertExtendedCell(parts, value, what) {
  if (value === null) {
    assert.deepEqual(Object.keys(parts), ['none'], what);
    return;
  }
  assert.equal(parts.decimal, value.decimal, what);
  const bits = /^sign ([01]), exponent ([0-9A-F]{4}), significand ([0-9A-F]{16})$/.exec(parts.bits);
  assert.ok(bits, `${what}: ${JSON.stringify(parts.bits)}`);
  assert.deepEqual([Number(bits[1]), bits[2], bits[3]], [value.sign, value.exponent, value.significand], what);
}

function assertPlaneCells(cells, plane, key, what) {
  const cell = (step) => cells[`${key} ${step}`];
  const numbers = (text) => text.split(', ').map(Number);
  assert.deepEqual(numbers(cell('difference').value), [plane.side, plane.z], `${what} difference`);
  assert.deepEqual(numbers(cell('scaled').value), [plane.scaledSide, plane.scaledZ], `${what} scaled`);
  assert.equal(cell('sum').value, plane.sum, `${what} sum`);
  assert.equal(Number(cell('distance').value), plane.distance, `${what} distance`);
  for (const step of ['ratio', 'radians', 'degrees']) assertExtendedCell(cell(step), plane[step], `${what} ${step}`);
  assert.equal(Number(cell('truncated').value), plane.truncated, `${what} truncated`);
  if (plane.nearest === null) {
    assert.deepEqual(Object.keys(cell('nearest')), ['none'], `${what} nearest`);
  } else {
    assert.equal(Number(cell('nearest').nearest), plane.nearest, `${what} nearest`);
    assert.equal(cell('nearest').offset, plane.offset, `${what} offset`);
    // The distance is the offset's magnitude, from the nearest whole degree.
    const [distance, from] = /^(\S+) from (\d+),/.exec(cell('nearest').distance).slice(1);
    assert.equal(distance, plane.offset.replace(/^-/, ''), `${what} distance`);
    assert.equal(Number(from), plane.nearest, `${what} distance`);
  }
  assert.equal(cell('mirror').value.startsWith('yes'), plane.mirrored, `${what} mirror`);
  assert.equal(Number(cell('angle').value), plane.angle, `${what} angle`);
  assert.equal(Number(cell('double').value), plane.double, `${what} double`);
  assert.equal(cell('double').verdict, plane.doubleDiffers ? 'another digit' : 'the same digit', `${what} verdict`);
}

// Moves whose account the page shows, against angles-batch --explain of the
// software unit (the package's): the form's moves, and moves where the
// double formula gives another digit (found by the library's explain over
// random moves of the domain: [553,-693,138] => [665,-632,275] in the y-z
// plane only, 23.99972... degrees; [0,0,0] => [1,1,1] in both; a ratio of
// exactly -1, 180 degrees, where the double formula's 179.999... mirrors
// to 181).
const ACCOUNTS = [
  ...MOVES.filter((move) => !move.rejected).map((move) => move.texts),
  ['553', '-693', '138', '665', '-632', '275'],
  ['0', '0', '0', '1', '1', '1'],
  ['-998', '206', '80', '-999', '207', '-101'],
  ['0', '0', '0', '0', '5', '0'],
];

describe("the library's account of a move", () => {
  let page;
  let native;
  before(async () => {
    page = await openPage(browser, `${server.url}/index.html`);
    native = nativeExplain(ACCOUNTS.map((texts) => texts.join(' ')));
  });
  after(() => page?.close());

  test('the account shows for a move and hides for a rejected field', async () => {
    await typeMove(page, ['0', '0', '0', '3', '4', '0']);
    assert.equal((await readExplanation(page)).shown, true);
    await typeMove(page, ['0', '0', '0', '1.5', '0', '0']);
    assert.equal((await readExplanation(page)).shown, false);
  });

  const differing = { heading: 0, pitch: 0 };
  ACCOUNTS.forEach((texts, index) => {
    test(`[${texts.join('|')}]`, async () => {
      await typeMove(page, texts);
      const shown = await readExplanation(page);
      const expected = native[index];
      assert.equal(shown.shown, true);
      assert.equal(shown.fold, String(expected.fold.applied));
      assert.equal(shown.special, expected.special);
      assert.equal(shown.explained, 'true');
      assert.equal(shown.sentences.at(-1), `So uX = ${expected.uX} and uY = ${expected.uY}.`);
      assertPlaneCells(shown.cells, expected.heading, 'heading', 'x-z');
      assertPlaneCells(shown.cells, expected.pitch, 'pitch', 'y-z');
      const planes = ['heading', 'pitch'].filter((key) => expected[key].doubleDiffers);
      assert.equal(shown.noteHidden, planes.length === 0);
      assert.equal(shown.notes.length, planes.length);
      planes.forEach((key, at) => {
        ++differing[key];
        const digits = /gives another digit, (\d+)\u00b0 where the library gives (\d+)\u00b0/.exec(shown.notes[at]);
        assert.ok(digits, shown.notes[at]);
        assert.deepEqual(digits.slice(1).map(Number), [expected[key].double, expected[key].angle]);
        assert.ok(shown.notes[at].includes(expected[key].degrees.decimal), shown.notes[at]);
      });
    });
  });

  test('the moves above had the double formula differ in each plane', () => {
    assert.ok(differing.heading > 0 && differing.pitch > 0, JSON.stringify(differing));
  });

  test('the page raised no error', () => {
    assert.deepEqual(page.errors, []);
  });
});

// The arcs of the picture, read back from the SVG: each starts at +Z (straight
// up from its centre), turns clockwise (SVG's sweep flag 1, y growing
// downward) and ends at its angle, checked here with the test's own
// trigonometry; past 180 degrees it passes through -Z (straight down).
function arcGeometry(arc) {
  const tokens = arc.d.trim().split(/[\s,]+/);
  assert.equal(tokens[0], 'M');
  const start = { x: Number(tokens[1]), y: Number(tokens[2]) };
  const ends = [];
  for (let at = 3; at < tokens.length; at += 8) {
    assert.equal(tokens[at], 'A');
    const [rx, ry, rotation, large, sweep, x, y] = tokens.slice(at + 1, at + 8).map(Number);
    assert.deepEqual([rx, ry, rotation, large, sweep], [arc.r, arc.r, 0, 0, 1], arc.d);
    ends.push({ x, y });
  }
  return { start, ends };
}

function assertNear(actual, expected, what) {
  assert.ok(
    Math.abs(actual.x - expected.x) < 0.01 && Math.abs(actual.y - expected.y) < 0.01,
    `${what}: (${actual.x}, ${actual.y}) where (${expected.x}, ${expected.y}) was expected`,
  );
}

const PICTURES = [
  // +X: uY 90 ends at the right of the centre; uX 45 after the special case.
  { texts: ['0', '0', '0', '3', '4', '0'], arrow: 'right' },
  // -X: uY 270 passes through -Z and ends at the left.
  { texts: ['0', '0', '0', '-1', '-1', '0'], arrow: 'left' },
  // uY 360, a whole circle ending where it started.
  { texts: ['0', '0', '0', '-1', '-1', '52'], arrow: 'up' },
];

describe('the picture', () => {
  let page;
  before(async () => {
    page = await openPage(browser, `${server.url}/index.html`);
  });
  after(() => page?.close());

  for (const picture of PICTURES) {
    test(`[${picture.texts.join('|')}]`, async () => {
      await typeMove(page, picture.texts);
      const [, uX, uY] = /uX=(\d+) uY=(\d+)\r\n$/.exec(nativeLine(picture.texts)).map(Number);
      const drawn = await page.evaluate(() => {
        const arcs = [...document.querySelectorAll('#picture path.arc')].map((path) => ({
          role: path.dataset.role,
          angle: Number(path.dataset.angle),
          d: path.getAttribute('d'),
          cx: Number(path.dataset.cx),
          cy: Number(path.dataset.cy),
          r: Number(path.dataset.r),
        }));
        const arrow = document.querySelector('#plane-xz .move-arrow');
        const line = (name) => Number(arrow.getAttribute(name));
        return { arcs, arrow: { dx: line('x2') - line('x1'), dy: line('y2') - line('y1') } };
      });
      const heading = drawn.arcs.find((arc) => arc.role === 'heading');
      const pitch = drawn.arcs.find((arc) => arc.role === 'pitch');
      assert.equal(heading.angle, uY);
      assert.equal(pitch.angle, uX);
      for (const arc of drawn.arcs) {
        const { start, ends } = arcGeometry(arc);
        const radians = (arc.angle * Math.PI) / 180;
        assertNear(start, { x: arc.cx, y: arc.cy - arc.r }, `${arc.role} start`);
        assertNear(ends.at(-1), { x: arc.cx + arc.r * Math.sin(radians), y: arc.cy - arc.r * Math.cos(radians) }, `${arc.role} end`);
        assert.equal(ends.length, arc.angle > 180 ? 2 : 1);
        if (arc.angle > 180) assertNear(ends[0], { x: arc.cx, y: arc.cy + arc.r }, `${arc.role} through -Z`);
      }
      // The x-z arrow points along the move's own x and z differences.
      const direction = { right: [1, 0], left: [-1, 0], up: [0, -1] }[picture.arrow];
      const length = Math.hypot(drawn.arrow.dx, drawn.arrow.dy);
      assert.ok(Math.abs(drawn.arrow.dx / length - direction[0]) < 0.05, `arrow ${JSON.stringify(drawn.arrow)}`);
      assert.ok(Math.abs(drawn.arrow.dy / length - direction[1]) < 0.05, `arrow ${JSON.stringify(drawn.arrow)}`);
    });
  }
});

// Downloads of the page land in a directory of their own; resolves to the
// downloaded file's bytes once Chromium has written all of it.
async function download(page, start) {
  const dir = mkdtempSync(join(scratch, 'download-'));
  const session = await page.browser().target().createCDPSession();
  try {
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir, eventsEnabled: true });
    let name = null;
    const completed = new Promise((done, failed) => {
      session.on('Browser.downloadWillBegin', (event) => {
        name = event.suggestedFilename;
      });
      session.on('Browser.downloadProgress', (event) => {
        if (event.state === 'completed') done();
        if (event.state === 'canceled') failed(new Error('the download was canceled'));
      });
    });
    await start();
    await completed;
    return { name, bytes: readFileSync(join(dir, name)) };
  } finally {
    await session.detach();
  }
}

// The keyboard's way to the CSV: focus the link, press Enter.
function downloadCsv(page) {
  return download(page, async () => {
    await page.focus('#download');
    await page.keyboard.press('Enter');
  });
}

function readBatch(page) {
  return page.evaluate(() => ({
    state: document.getElementById('batch-status').dataset.state,
    exitStatus: Number(document.getElementById('batch-status').dataset.exitStatus),
    status: document.getElementById('batch-status').textContent,
    messages: document.getElementById('messages').textContent,
  }));
}

async function waitForBatch(page) {
  await page.waitForSelector('#batch-status[data-state="done"], #batch-status[data-state="failed"]', { timeout: 60000 });
  const shown = await readBatch(page);
  assert.equal(shown.state, 'done', shown.status);
  return shown;
}

// A few lines that take every path of the stream: CR LF, a blank line, a
// line of blanks, a rejected field, a wrong number of fields, commas, a
// control byte, and a last line without its line end.
const SMALL_INPUT =
  '0 0 0 3 4 0\r\n\n   \n0 0 0 1.5 0 0\n1 2 3 4 5\n10,-3, 7 ,7,1,4\n1 2 3 4\x01 5 6\n$FFFFFFFF %1 &7 x1F 0X1f -2147483648';

describe('files of moves', () => {
  let page;
  before(async () => {
    page = await openPage(browser, `${server.url}/index.html`);
  });
  after(() => page?.close());

  test('10^5 moves through the file input give the bytes and messages of angles-batch --csv', async () => {
    const name = 'moves.txt';
    // A byte-order mark first, which both skip; every 613th line rejected,
    // so that the messages run past the hundredth and are counted.
    writeFileSync(join(scratch, name), `\ufeff${movesText(100000, 20261222, { rejectedEvery: 613 })}`);
    const native = nativeBatch(scratch, name);
    const input = await page.$('#file-input');
    await input.uploadFile(join(scratch, name));
    const shown = await waitForBatch(page);
    const csv = await downloadCsv(page);
    assert.equal(csv.name, 'moves-angles.csv');
    assert.equal(csv.bytes.length, native.stdout.length);
    assert.ok(csv.bytes.equals(native.stdout), 'the CSV differs from angles-batch --csv');
    assert.equal(shown.messages, native.stderr);
    assert.equal(shown.exitStatus, native.status);
    const rejected = Number(/\((\d+) rejected in all\)\n$/.exec(native.stderr)[1]);
    assert.match(shown.status, new RegExp(`^moves\\.txt: 100,000 lines, ${rejected} rejected, in `));
  });

  const WAYS = [
    {
      how: 'dropped',
      name: 'small.csv',
      status: 'small\\.csv',
      give: (text) =>
        page.evaluate((content) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([content], 'small.csv', { type: 'text/csv' }));
          const zone = document.getElementById('drop-zone');
          zone.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
          zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }, text),
    },
    {
      how: 'pasted',
      name: '-',
      status: 'The pasted lines',
      give: async (text) => {
        await page.$eval('#paste', (area, content) => {
          area.value = content;
        }, text);
        await page.focus('#paste-compute');
        await page.keyboard.press('Enter');
      },
    },
  ];
  for (const way of WAYS) {
    test(`lines ${way.how} give the bytes and messages of angles-batch --csv`, async () => {
      const native = nativeBatch(scratch, '-', SMALL_INPUT);
      await way.give(SMALL_INPUT);
      const shown = await waitForBatch(page);
      const csv = await downloadCsv(page);
      assert.equal(csv.bytes.toString('latin1'), native.stdout.toString('latin1'));
      assert.equal(shown.messages, way.name === '-' ? native.stderr : native.stderr.replaceAll('-:', `${way.name}:`));
      assert.equal(shown.exitStatus, native.status);
      assert.match(shown.status, new RegExp(`^${way.status}: 8 lines, 3 rejected, in `));
    });
  }

  // Files given together are converted one after the other in one stream,
  // as `angles-batch --csv FILE...` converts them: the lines of each
  // numbered from 1 under its own name, each one's byte-order mark skipped,
  // an unended last line not joined to the next file, an empty file, one
  // header, one cap on the messages (the hundredth in the last file), one
  // CSV.
  const SEVERAL = [
    ['first.txt', movesText(270, 11, { rejectedEvery: 3 })],
    ['empty.txt', ''],
    ['.hidden', '\ufeff0 0 0 3 4 0\r\n1 2 3 4 5'],
    ['last one.csv', SMALL_INPUT],
    ['more.txt', `\ufeff${movesText(200, 5, { rejectedEvery: 10 })}`],
  ];
  const SEVERAL_WAYS = [
    {
      how: 'dropped',
      give: (files) =>
        page.evaluate((entries) => {
          const transfer = new DataTransfer();
          for (const [name, content] of entries) transfer.items.add(new File([content], name));
          document.getElementById('drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }, files),
    },
    {
      how: 'chosen',
      give: async (files) => {
        const input = await page.$('#file-input');
        await input.uploadFile(...files.map(([name]) => join(scratch, name)));
      },
    },
  ];
  for (const way of SEVERAL_WAYS) {
    test(`${SEVERAL.length} files ${way.how} together give the bytes and messages of angles-batch --csv FILE...`, async () => {
      for (const [name, content] of SEVERAL) writeFileSync(join(scratch, name), content);
      const native = nativeBatch(scratch, SEVERAL.map(([name]) => name));
      assert.match(native.stderr, /^angles-batch: \.hidden:2: /m);
      assert.match(native.stderr, /^angles-batch: last one\.csv:4: /m);
      assert.match(native.stderr, /^angles-batch: more\.txt:\d+: .*\nangles-batch: \d+ more rejected lines not shown/m);
      await way.give(SEVERAL);
      const shown = await waitForBatch(page);
      const csv = await downloadCsv(page);
      assert.equal(csv.name, 'angles.csv');
      assert.ok(csv.bytes.equals(native.stdout), 'the CSV differs from angles-batch --csv FILE...');
      assert.equal(shown.messages, native.stderr);
      assert.equal(shown.exitStatus, native.status);
      const rows = native.stdout.toString('latin1').split('\n').length - 2;
      const rejected = Number(/\((\d+) rejected in all\)\n$/.exec(native.stderr)[1]);
      assert.match(
        shown.status,
        new RegExp(`^first\\.txt, empty\\.txt, \\.hidden, last one\\.csv and more\\.txt: ${rows} lines, ${rejected} rejected, in `),
      );
    });
  }

  // The download's name: the input's without its extension, the dot that
  // starts a hidden file's name kept out, characters some system refuses
  // in a file name made "_", and never empty.
  const DOWNLOAD_NAMES = [
    ['moves.txt', 'moves-angles.csv'],
    ['.hidden', 'hidden-angles.csv'],
    ['..', 'moves-angles.csv'],
    ['.', 'moves-angles.csv'],
    ['archive.tar.gz', 'archive.tar-angles.csv'],
    ['no extension', 'no extension-angles.csv'],
    ['data.', 'data-angles.csv'],
    ['  spaced .txt', 'spaced-angles.csv'],
    ['a:b*c?<d>|"e.txt', 'a_b_c__d___e-angles.csv'],
    ['dir\\name.txt', 'dir_name-angles.csv'],
    ['-', '--angles.csv'],
    ['\u00fcn\u00ef c\u00f6d\u00e9.csv', '\u00fcn\u00ef c\u00f6d\u00e9-angles.csv'],
  ];
  // Each on a page of its own: Chromium lets a page start only so many
  // downloads in quick succession.
  test('the download is named sanely for any file name', async () => {
    for (const [name, expected] of DOWNLOAD_NAMES) {
      const own = await openPage(browser, `${server.url}/index.html`);
      try {
        await own.evaluate((fileName) => {
          const transfer = new DataTransfer();
          transfer.items.add(new File(['0 0 0 3 4 0\n'], fileName));
          document.getElementById('drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }, name);
        const shown = await waitForBatch(own);
        assert.ok(shown.status.startsWith(`${name}: 1 line, none rejected, in `), `${JSON.stringify(name)}: ${shown.status}`);
        assert.equal(await own.$eval('#download', (link) => link.download), expected, JSON.stringify(name));
        const csv = await downloadCsv(own);
        assert.equal(csv.name, expected, `${JSON.stringify(name)}: the name Chromium saved`);
        assert.equal(csv.bytes.toString('latin1'), 'x1,y1,z1,x2,y2,z2,uX,uY\n0,0,0,3,4,0,45,90\n');
        assert.deepEqual(own.errors, []);
      } finally {
        await own.close();
      }
    }
  });

  test('the page raised no error', () => {
    assert.deepEqual(page.errors, []);
  });
});

// A file of 10^6 moves dropped again and again on one page, as a person
// drops it (the browser's own drag and drop of the file on disk). The
// browser keeps only so many bytes of Blobs in memory (about 500 MB in
// headless Chromium), and a page's Blobs stay until its garbage collector
// frees them, which it may not do for many drops: every drop's CSV must be
// given back, or a later drop fails to read its file. So after each drop
// the browser holds in memory the CSV the link names and nothing else of
// any size; after a failure or a cancel, nothing; and the next drop
// converts.
describe('many drops on one page', () => {
  const DROPS = 20;
  const name = 'many.txt';
  let page;
  let file;
  let native;
  let summary;
  before(async () => {
    file = join(scratch, name);
    writeFileSync(file, movesText(1000000, 1222, { rejectedEvery: 50000 }));
    native = nativeBatch(scratch, name);
    const rejected = (native.stderr.match(/\n/g) ?? []).length;
    summary = new RegExp(`^many\\.txt: 1,000,000 lines, ${rejected} rejected, in `);
    page = await openPage(browser, `${server.url}/index.html`);
  });
  after(() => page?.close());

  // The bytes in memory beside the CSV the link names: the page's own
  // script of its workers, and no CSV of an earlier drop.
  const SLACK = 1 << 20;

  async function dropAndWait(paths, state = 'done') {
    await dropFiles(page, paths);
    await page.waitForSelector('#batch-status:not([data-state="running"])', { timeout: 60000 });
    const shown = await readBatch(page);
    assert.equal(shown.state, state, shown.status);
    return shown;
  }

  test(`${DROPS} drops of a file of 10^6 moves each give its CSV, and the browser keeps one CSV`, async () => {
    for (let drop = 1; drop <= DROPS; ++drop) {
      const shown = await dropAndWait([file]);
      assert.match(shown.status, summary, `drop ${drop}`);
      assert.equal(shown.exitStatus, native.status, `drop ${drop}`);
      const link = await page.$eval('#download', (download) => download.textContent);
      assert.equal(link, `Download many-angles.csv (${native.stdout.length.toLocaleString('en')} bytes)`, `drop ${drop}`);
      const held = await blobsInMemory(browser);
      assert.ok(held.includes(native.stdout.length), `drop ${drop}: the CSV is among the Blobs in memory (${held})`);
      const others = held.reduce((sum, bytes) => sum + bytes, 0) - native.stdout.length;
      assert.ok(others < SLACK, `drop ${drop}: ${others} bytes in memory beside the CSV (${held})`);
    }
    const csv = await downloadCsv(page);
    assert.ok(csv.bytes.equals(native.stdout), 'the last CSV differs from angles-batch --csv');
  });

  test('a file that cannot be read fails with its name and cause, keeps nothing, and the next drop converts', async () => {
    const gone = join(scratch, 'gone.txt');
    writeFileSync(gone, '0 0 0 3 4 0\n');
    // Taken away after the drop, while the first file is converted.
    await dropFiles(page, [file, gone]);
    unlinkSync(gone);
    await page.waitForSelector('#batch-status:not([data-state="running"])', { timeout: 60000 });
    const shown = await readBatch(page);
    assert.equal(shown.state, 'failed', shown.status);
    assert.match(shown.status, /^Could not convert many\.txt and gone\.txt: gone\.txt could not be read at byte 0 \(NotFoundError: .+\)$/);
    assert.equal(await page.$eval('#download', (download) => download.hidden), true);
    assert.equal(await page.$eval('#cancel', (button) => button.hidden), true);
    // The first file was converted whole before the failure.
    const progress = await page.$eval('#progress', (bar) => bar.value);
    assert.equal(progress, readFileSync(file).length);
    const held = await blobsInMemory(browser);
    assert.ok(held.reduce((sum, bytes) => sum + bytes, 0) < SLACK, `in memory after the failure: ${held}`);
    assert.match((await dropAndWait([file])).status, summary);
  });

  test('a cancelled conversion keeps nothing, and the next drop converts', async () => {
    await dropFiles(page, [file]);
    assert.equal((await readBatch(page)).state, 'running');
    await page.focus('#cancel');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#batch-status:not([data-state="running"])', { timeout: 60000 });
    const shown = await readBatch(page);
    assert.equal(shown.state, 'cancelled', shown.status);
    assert.equal(shown.status, 'Cancelled the conversion of many.txt.');
    assert.ok(await page.$eval('#progress', (bar) => bar.value < bar.max), 'cancelled before its end');
    const held = await blobsInMemory(browser);
    assert.ok(held.reduce((sum, bytes) => sum + bytes, 0) < SLACK, `in memory after the cancel: ${held}`);
    assert.match((await dropAndWait([file])).status, summary);
  });

  test('the page raised no error', () => {
    assert.deepEqual(page.errors, []);
  });
});

// A link's move (#move=x1,...,z2, each text URI-encoded): the fields show
// it; a #move= fragment that cannot be read leaves the page's own move and
// says why, and any other fragment is no move at all.
const DEFAULT_TEXTS = ['0', '0', '0', '3', '4', '0'];
const LINKS = [
  { hash: '#move=0,0,0,-1,-1,52', texts: ['0', '0', '0', '-1', '-1', '52'] },
  // %25 is the binary prefix, %20 a leading blank, %24 the $ of hex.
  { hash: '#move=%25101,%20-3,%247,7,1,4', texts: ['%101', ' -3', '$7', '7', '1', '4'] },
  { hash: '#move=0,0,0,1.5,0,0', texts: ['0', '0', '0', '1.5', '0', '0'] },
  { hash: '#top', texts: DEFAULT_TEXTS },
  { hash: '#move=%', problem: '"%" (x1) is not URI-encoded UTF-8' },
  { hash: '#move=%1,0,0,3,4,0', problem: '"%1" (x1) is not URI-encoded UTF-8' },
  // %10 is a control character, which the field then refuses.
  { hash: '#move=0,0,0,3,4,%101', texts: ['0', '0', '0', '3', '4', '\u00101'] },
  { hash: '#move=0,0,0,3,%ZZ,0', problem: '"%ZZ" (y2) is not URI-encoded UTF-8' },
  // Half of a character's UTF-8 bytes.
  { hash: '#move=0,0,0,3,4,%E2%82', problem: '"%E2%82" (z2) is not URI-encoded UTF-8' },
  { hash: '#move=0,0,0,3,4,0,%', problem: '"%" (text 7) is not URI-encoded UTF-8' },
  { hash: '#move=0,0,0,3,4,%2617', texts: ['0', '0', '0', '3', '4', '&17'] },
  { hash: '#move=0,0,0,3,4,&17', problem: 'it holds an "&", which a link writes %26' },
  { hash: '#move=0,0,0,3,4,0&view=1', problem: 'it holds an "&", which a link writes %26' },
  { hash: '#move=1,2,3', problem: 'it has 3 texts where 6 coordinates are expected' },
  { hash: '#move=', problem: 'it has 1 text where 6 coordinates are expected' },
  { hash: '#move=0,0,0,3,4,0,7', problem: 'it has 7 texts where 6 coordinates are expected' },
];

describe('a link to a move', () => {
  for (const link of LINKS) {
    test(link.hash, async () => {
      const page = await openPage(browser, `${server.url}/index.html${link.hash}`);
      try {
        const shown = await readForm(page);
        const note = await page.$eval('#link-note', (element) => ({ hidden: element.hidden, text: element.textContent }));
        const texts = link.texts ?? DEFAULT_TEXTS;
        assert.deepEqual(shown.values, texts);
        assert.equal(shown.line === '' ? '' : `${shown.line}\r\n`, nativeLine(texts));
        if (link.problem) {
          assert.equal(note.hidden, false);
          const suffix = link.problem.endsWith('UTF-8') ? " (a coordinate's % is written %25)" : '';
          assert.equal(note.text, `The link's move could not be read: ${link.problem}${suffix}. The form shows the page's own move.`);
        } else {
          assert.deepEqual(note, { hidden: true, text: '' });
        }
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    });
  }
});

// The page's one converter fed in pieces of every size, down to a byte
// each (the drop zone's data-piece-size): the CSV and messages must be
// angles-batch's for the whole file, whatever the cuts (in the byte-order
// mark at the start, in a CR LF, before a byte-order mark that is not at
// the start, in a line longer than 4096 bytes, the hundredth message in one
// piece and the rest in others).
describe('pieces of a file', () => {
  let page;
  before(async () => {
    page = await openPage(browser, `${server.url}/index.html`);
  });
  after(() => page?.close());

  const name = 'pieces.txt';
  const text = `\ufeff${movesText(3000, 7, { rejectedEvery: 17 })}`;
  for (const size of [1, 100, 4096, 65536]) {
    test(`pieces of ${size} bytes`, async () => {
      writeFileSync(join(scratch, name), text);
      const native = nativeBatch(scratch, name);
      const bytes = Buffer.from(text);
      await page.evaluate(
        (content, pieceSize, fileName) => {
          const zone = document.getElementById('drop-zone');
          zone.dataset.pieceSize = String(pieceSize);
          const transfer = new DataTransfer();
          transfer.items.add(new File([content], fileName, { type: 'text/plain' }));
          zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        },
        text,
        size,
        name,
      );
      const shown = await waitForBatch(page);
      // The converter was fed the pieces asked for: the size reached it.
      const pieces = await page.$eval('#batch-status', (status) => Number(status.dataset.pieces));
      assert.equal(pieces, Math.ceil(bytes.length / size));
      assert.ok(pieces > 2, `${pieces} pieces`);
      const csv = await downloadCsv(page);
      assert.equal(csv.name, 'pieces-angles.csv');
      assert.ok(csv.bytes.equals(native.stdout), 'the CSV differs from angles-batch --csv');
      assert.equal(shown.messages, native.stderr);
      assert.equal(shown.exitStatus, native.status);
      const rejected = Number(/\((\d+) rejected in all\)\n$/.exec(native.stderr)[1]);
      assert.match(shown.status, new RegExp(`^pieces\\.txt: 3,000 lines, ${rejected} rejected, in `));
    });
  }

  test('the page raised no error', () => {
    assert.deepEqual(page.errors, []);
  });
});

describe('the page opened as a file', () => {
  test('computes a move and converts pasted lines in its worker', async () => {
    const page = await openPage(browser, `${pathToFileURL(join(webDir, 'index.html')).href}#move=0,0,0,-1,-1,52`);
    try {
      const line = await page.$eval('#result-line', (output) => output.textContent);
      assert.equal(`${line}\r\n`, nativeLine(['0', '0', '0', '-1', '-1', '52']));
      await page.$eval('#paste', (area, content) => {
        area.value = content;
      }, SMALL_INPUT);
      await page.click('#paste-compute');
      await waitForBatch(page);
      const csv = await downloadCsv(page);
      assert.ok(csv.bytes.equals(nativeBatch(scratch, '-', SMALL_INPUT).stdout));
      assert.deepEqual(page.errors, []);
      assert.deepEqual(page.requests.filter((url) => !isOwnRequest(url, pathToFileURL(webDir).href)), []);
    } finally {
      await page.close();
    }
  });
});
