// Benchmark, not a test: how long the page takes from a dropped file of
// moves to its CSV download being ready, in headless Chromium.
//
// Usage (from the repository root, after scripts/test-web.sh has built the
// page and installed web/test/node_modules):
//   ANGLES_BATCH_PROGRAM=$PWD/build/bench/angles-batch node web/test/page_bench.mjs \
//     [--lines N] [--large-lines M] [--rounds R]
// ANGLES_BATCH_PROGRAM (default build/release/angles-batch) is the one
// native program it runs; CHROMIUM names the browser (default
// /usr/bin/chromium).
//
// Four inputs, each dropped R times in turn (A B C D A B C D ...): N lines
// (default 10^6) of the mixed lines of the test (random moves, a quarter of
// them with any 32-bit coordinates, every syntax, some CR LF and blank
// lines), N plain decimal moves inside the domain of exact 32-bit steps, N
// decimal moves of any 32-bit coordinates, and M mixed lines (default 10^7;
// 0 leaves that file out). Each file is written to a scratch directory and
// dropped from there in every round, as a person drops a file; the clock
// runs from the page's drop event to the moment the download link is
// ready, measured in the page. The first round of each input checks the CSV (its SHA-256,
// taken in the page) against angles-batch --csv. A conversion that fails,
// or an error the page raises, ends the run at once with that error.
import { execSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { closeSync, mkdtempSync, openSync, rmSync, statSync, writeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { dropFiles, generator, launchBrowser, movesLines, nativeBatch, openPage, startServer, webDir } from './support.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}

const lineCount = option('--lines', 1000000);
const largeLineCount = option('--large-lines', 10000000);
const rounds = option('--rounds', 5);

// Decimal moves whose differences keep every plane within the domain
// (dx^2 + dz^2 and dy^2 + dz^2 at most 32767), from anywhere in it.
function* inDomainLines(count, seed) {
  const { next } = generator(seed);
  for (let made = 0; made < count; ) {
    const [dx, dy, dz] = [0, 0, 0].map(() => (next() % 363) - 181);
    if (dx * dx + dz * dz > 32767 || dy * dy + dz * dz > 32767) continue;
    const start = [0, 0, 0].map(() => (next() % 16000001) - 8000000);
    yield [...start, start[0] + dx, start[1] + dy, start[2] + dz].join(' ');
    ++made;
  }
}

// Decimal moves of six coordinates each uniform over 32 bits.
function* wideLines(count, seed) {
  const { next } = generator(seed);
  for (let made = 0; made < count; ++made) yield Array.from({ length: 6 }, () => next() | 0).join(' ');
}

// Writes `lines` to the file at `path`, each ended by an LF, a few thousand
// at a time (the larger file is more than a string may hold).
function writeLines(path, lines) {
  const file = openSync(path, 'w');
  try {
    let batch = [];
    const flush = () => {
      if (batch.length > 0) writeSync(file, `${batch.join('\n')}\n`);
      batch = [];
    };
    for (const line of lines) {
      batch.push(line);
      if (batch.length === 4096) flush();
    }
    flush();
  } finally {
    closeSync(file);
  }
}

// Drops the file at `path` on the page as a person does (the browser's own
// drag and drop, giving the page a File of the file on disk) and resolves
// to the milliseconds from the page's drop event to the download being
// ready, and the CSV's size and SHA-256 (hex) when `check` is set; rejects
// with the page's status as soon as the conversion fails (or is cancelled).
async function dropAndTime(page, path, check) {
  await page.evaluate(() => {
    const zone = document.getElementById('drop-zone');
    const status = document.getElementById('batch-status');
    const download = document.getElementById('download');
    // Before the page's own listener: the drop event reaches the zone's
    // text first, and the zone in its capture phase.
    zone.addEventListener('drop', () => (window.benchStarted = performance.now()), { capture: true, once: true });
    window.benchReady = new Promise((done, failed) => {
      const observer = new MutationObserver(() => {
        const state = status.dataset.state;
        if (state === 'failed' || state === 'cancelled') {
          observer.disconnect();
          failed(new Error(`the page: ${status.textContent}`));
        } else if (state === 'done' && !download.hidden && download.href) {
          observer.disconnect();
          done(performance.now());
        }
      });
      observer.observe(status, { attributes: true, childList: true, subtree: true });
    });
    window.benchReady.catch(() => {});
    status.dataset.state = 'waiting';
  });
  await dropFiles(page, [path]);
  return page.evaluate(async (checkCsv) => {
    const finished = await window.benchReady;
    const download = document.getElementById('download');
    let csv = null;
    if (checkCsv) {
      const bytes = await (await fetch(download.href)).arrayBuffer();
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      csv = { size: bytes.byteLength, sha256: Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('') };
    }
    const summary = document.getElementById('batch-status').textContent;
    return { milliseconds: finished - window.benchStarted, csv, summary };
  }, check);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const scratch = mkdtempSync(join(tmpdir(), 'angles-web-bench-'));
const inputs = [
  { name: 'mixed.txt', lines: movesLines(lineCount, 1222, { rejectedEvery: 0 }) },
  { name: 'in-domain.txt', lines: inDomainLines(lineCount, 2026) },
  { name: 'random-32-bit.txt', lines: wideLines(lineCount, 3232) },
  { name: 'mixed-large.txt', lines: movesLines(largeLineCount, 1222, { rejectedEvery: 0 }), count: largeLineCount },
].filter((input) => input.count !== 0);
// The files go with the scratch directory, however the run ends.
try {
  for (const input of inputs) {
    writeLines(join(scratch, input.name), input.lines);
    input.count ??= lineCount;
    input.bytes = statSync(join(scratch, input.name)).size;
  }

  console.log(`uptime before: ${execSync('uptime').toString().trim()}`);
  const server = await startServer({ '/': webDir });
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser, `${server.url}/index.html`);
    // An error the page raises ends the run as soon as it is raised.
    const pageError = new Promise((_, failed) => {
      page.on('pageerror', (error) => failed(new Error(`the page raised: ${error.message}`)));
    });
    pageError.catch(() => {});
    const inPage = (work) => Promise.race([work, pageError]);
    console.log(
      `a worker for each conversion, pieces of ${await page.evaluate(() => PIECE_SIZE)} bytes ` +
        `(the browser reports ${await page.evaluate(() => navigator.hardwareConcurrency)} cores)`,
    );
    const times = Object.fromEntries(inputs.map((input) => [input.name, []]));
    for (let round = 0; round < rounds; ++round) {
      for (const input of inputs) {
        const result = await inPage(dropAndTime(page, join(scratch, input.name), round === 0));
        if (round === 0) {
          const native = nativeBatch(scratch, input.name).stdout;
          const same = result.csv.size === native.length &&
            result.csv.sha256 === createHash('sha256').update(native).digest('hex');
          console.log(`${input.name}: ${result.summary} CSV ${same ? 'equals' : 'DIFFERS FROM'} angles-batch --csv`);
          if (!same) process.exitCode = 1;
        }
        times[input.name].push(result.milliseconds);
      }
    }
    for (const input of inputs) {
      const values = times[input.name];
      console.log(
        `${input.name}: ${input.count} lines, ${(input.bytes / 1e6).toFixed(1)} MB, ${rounds} rounds: ` +
          `drop to download ready min ${(Math.min(...values) / 1000).toFixed(3)} s, ` +
          `median ${(median(values) / 1000).toFixed(3)} s (${values.map((v) => (v / 1000).toFixed(3)).join(' ')})`,
      );
    }
    if (page.errors.length > 0) console.log(`page errors: ${page.errors.join('; ')}`);
  } finally {
    await browser.close();
    await server.close();
  }
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
console.log(`uptime after: ${execSync('uptime').toString().trim()}`);
