// Benchmark, not a test: how long the page takes from a dropped file of
// 10^6 moves to its CSV download being ready, in headless Chromium.
//
// Usage (from web/test, after scripts/test-web.sh has built the page):
//   node page_bench.mjs [--lines N] [--rounds R]
//
// Two inputs, each dropped R times in turn (A B A B ...): the mixed lines
// of the test (random moves, a quarter of them with any 32-bit
// coordinates, every syntax, some CR LF and blank lines) and plain decimal
// moves inside the domain of exact 32-bit steps. The file is fetched into
// the page first; the clock runs from the drop event to the moment the
// download link is ready, measured in the page. The first round of each
// input checks the CSV against angles-batch --csv.
import { execSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, movesText, nativeBatch, openPage, randomWords, startServer, webDir } from './support.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
}

const lineCount = option('--lines', 1000000);
const rounds = option('--rounds', 5);

// Decimal moves whose differences keep every plane within the domain
// (dx^2 + dz^2 and dy^2 + dz^2 at most 32767), from anywhere in it.
function inDomainText(count, seed) {
  const next = randomWords(seed);
  const lines = [];
  while (lines.length < count) {
    const [dx, dy, dz] = [0, 0, 0].map(() => (next() % 363) - 181);
    if (dx * dx + dz * dz > 32767 || dy * dy + dz * dz > 32767) continue;
    const start = [0, 0, 0].map(() => (next() % 16000001) - 8000000);
    lines.push([...start, start[0] + dx, start[1] + dy, start[2] + dz].join(' '));
  }
  return `${lines.join('\n')}\n`;
}

// Drops the file at `url` (fetched beforehand) and resolves to the
// milliseconds from the drop to the download being ready, and the bytes of
// the CSV when `keep` is set.
function dropAndTime(page, url, name, keep) {
  return page.evaluate(
    async (address, fileName, keepBytes) => {
      const bytes = await (await fetch(address)).arrayBuffer();
      const file = new File([bytes], fileName, { type: 'text/plain' });
      const status = document.getElementById('batch-status');
      const download = document.getElementById('download');
      const ready = new Promise((done) => {
        const observer = new MutationObserver(() => {
          if (status.dataset.state === 'done' && !download.hidden && download.href) {
            observer.disconnect();
            done(performance.now());
          }
        });
        observer.observe(status, { attributes: true, childList: true, subtree: true });
      });
      status.dataset.state = 'waiting';
      const transfer = new DataTransfer();
      transfer.items.add(file);
      const started = performance.now();
      document.getElementById('drop-zone').dispatchEvent(
        new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }),
      );
      const finished = await ready;
      let csv = null;
      if (keepBytes) {
        const blob = await (await fetch(download.href)).arrayBuffer();
        csv = Array.from(new Uint8Array(blob), (byte) => String.fromCharCode(byte)).join('');
      }
      return { milliseconds: finished - started, csv, summary: status.textContent };
    },
    url,
    name,
    keep,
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
  console.log(
    `one worker, pieces of ${await page.evaluate(() => PIECE_SIZE)} bytes ` +
      `(the browser reports ${await page.evaluate(() => navigator.hardwareConcurrency)} cores)`,
  );
  const times = Object.fromEntries(inputs.map((input) => [input.name, []]));
  for (let round = 0; round < rounds; ++round) {
    for (const input of inputs) {
      const result = await dropAndTime(page, `${server.url}/data/${input.name}`, input.name, round === 0);
      if (round === 0) {
        const native = nativeBatch(scratch, input.name).stdout.toString('latin1');
        const same = result.csv === native;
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
