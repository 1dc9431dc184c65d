// Benchmark, not a test: how long the page takes from a dropped file of
// 10^6 moves to its CSV download being ready, in headless Chromium.
//
// Usage (from the repository root, after scripts/test-web.sh has built the
// page and installed web/test/node_modules):
//   ANGLES_BATCH_PROGRAM=$PWD/build/bench/angles-batch node web/test/page_bench.mjs [--lines N] [--rounds R]
// ANGLES_BATCH_PROGRAM (default build/release/angles-batch) is the one
// native program it runs; CHROMIUM names the browser (default
// /usr/bin/chromium).
//
// Two inputs, each dropped R times in turn (A B A B ...): the mixed lines
// of the test (random moves, a quarter of them with any 32-bit
// coordinates, every syntax, some CR LF and blank lines) and plain decimal
// moves inside the domain of exact 32-bit steps. Each file is fetched into
// the page once, as a File dropped again in every round; the clock runs
// from the drop event to the moment the download link is ready, measured
// in the page. The first round of each input checks the CSV (its SHA-256,
// taken in the page) against angles-batch --csv. A conversion that fails,
// or an error the page raises, ends the run at once with that error.
import { execSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { generator, launchBrowser, movesText, nativeBatch, openPage, startServer, webDir } from './support.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}

const lineCount = option('--lines', 1000000);
const rounds = option('--rounds', 5);

// Decimal moves whose differences keep every plane within the domain
// (dx^2 + dz^2 and dy^2 + dz^2 at most 32767), from anywhere in it.
function inDomainText(count, seed) {
  const { next } = generator(seed);
  const lines = [];
  while (lines.length < count) {
    const [dx, dy, dz] = [0, 0, 0].map(() => (next() % 363) - 181);
    if (dx * dx + dz * dz > 32767 || dy * dy + dz * dz > 32767) continue;
    const start = [0, 0, 0].map(() => (next() % 16000001) - 8000000);
    lines.push([...start, start[0] + dx, start[1] + dy, start[2] + dz].join(' '));
  }
  return `${lines.join('\n')}\n`;
}

// Fetches the file at `url` into the page, as the File named `name` that
// every round drops.
function fetchFile(page, url, name) {
  return page.evaluate(
    async (address, fileName) => {
      const bytes = await (await fetch(address)).arrayBuffer();
      window.benchFiles = { ...window.benchFiles, [fileName]: new File([bytes], fileName, { type: 'text/plain' }) };
    },
    url,
    name,
  );
}

// Drops the File named `name` and resolves to the milliseconds from the
// drop to the download being ready, and the CSV's size and SHA-256 (hex)
// when `check` is set; rejects with the page's status as soon as the
// conversion fails (or is cancelled).
function dropAndTime(page, name, check) {
  return page.evaluate(
    async (fileName, checkCsv) => {
      const status = document.getElementById('batch-status');
      const download = document.getElementById('download');
      const ready = new Promise((done, failed) => {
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
      status.dataset.state = 'waiting';
      const transfer = new DataTransfer();
      transfer.items.add(window.benchFiles[fileName]);
      const started = performance.now();
      document.getElementById('drop-zone').dispatchEvent(
        new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }),
      );
      const finished = await ready;
      let csv = null;
      if (checkCsv) {
        const bytes = await (await fetch(download.href)).arrayBuffer();
        const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
        csv = { size: bytes.byteLength, sha256: Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('') };
      }
      return { milliseconds: finished - started, csv, summary: status.textContent };
    },
    name,
    check,
  );
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const scratch = mkdtempSync(join(tmpdir(), 'angles-web-bench-'));
const inputs = [
  { name: 'mixed.txt', text: movesText(lineCount, 1222, { rejectedEvery: 0 }) },
  { name: 'in-domain.txt', text: inDomainText(lineCount, 2026) },
];
for (const input of inputs) writeFileSync(join(scratch, input.name), input.text);

console.log(`uptime before: ${execSync('uptime').toString().trim()}`);
const server = await startServer({ '/': webDir, '/data/': scratch });
const browser = await launchBrowser();
try {
  const page = await openPage(browser, `${server.url}/index.html`);
  // An error the page raises ends the run as soon as it is raised.
  const pageError = new Promise((_, failed) => {
    page.on('pageerror', (error) => failed(new Error(`the page raised: ${error.message}`)));
  });
  pageError.catch(() => {});
  const inPage = (work) => Promise.race([work, pageError]);
  for (const input of inputs) await inPage(fetchFile(page, `${server.url}/data/${input.name}`, input.name));
  console.log(
    `a worker for each conversion, pieces of ${await page.evaluate(() => PIECE_SIZE)} bytes ` +
      `(the browser reports ${await page.evaluate(() => navigator.hardwareConcurrency)} cores)`,
  );
  const times = Object.fromEntries(inputs.map((input) => [input.name, []]));
  for (let round = 0; round < rounds; ++round) {
    for (const input of inputs) {
      const result = await inPage(dropAndTime(page, input.name, round === 0));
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
    const bytes = Buffer.byteLength(input.text);
    console.log(
      `${input.name}: ${lineCount} lines, ${(bytes / 1e6).toFixed(1)} MB, ${rounds} rounds: ` +
        `drop to download ready min ${(Math.min(...values) / 1000).toFixed(3)} s, ` +
        `median ${(median(values) / 1000).toFixed(3)} s (${values.map((v) => (v / 1000).toFixed(3)).join(' ')})`,
    );
  }
  if (page.errors.length > 0) console.log(`page errors: ${page.errors.join('; ')}`);
} finally {
  await browser.close();
  await server.close();
  rmSync(scratch, { recursive: true, force: true });
}
console.log(`uptime after: ${execSync('uptime').toString().trim()}`);
