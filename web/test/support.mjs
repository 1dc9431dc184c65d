// What the page's test and its benchmark share: the native programs that
// are the oracle, a static server on the loopback address, the browser,
// and files of moves.
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
// The one seeded generator of both suites is the npm package tests'.
import packageHelpers from '../../npm/test/helpers.js';

export const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const repoDir = resolve(webDir, '..');

// A native program, looked for when it is first run, so that a script
// needs only the programs it runs.
const programs = new Map();
function program(variable, fallback) {
  if (!programs.has(variable)) {
    const path = resolve(process.env[variable] ?? join(repoDir, fallback));
    if (!existsSync(path)) throw new Error(`${path} is missing (set ${variable}, or build it)`);
    programs.set(variable, path);
  }
  return programs.get(variable);
}

const anglesProgram = () => program('ANGLES_PROGRAM', 'build/release/angles');
const batchProgram = () => program('ANGLES_BATCH_PROGRAM', 'build/release/angles-batch');
// The software unit's angles-batch: its explanations are the package's
// (the x87's arc cosine may differ in its last bits).
const softBatchProgram = () => program('ANGLES_SOFT_BATCH_PROGRAM', 'build/software/angles-batch');
const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

// What `angles` writes for six arguments: the line with its CR LF, or ''.
export function nativeLine(args) {
  return execFileSync(anglesProgram(), args, { encoding: 'latin1' });
}

// What `angles-batch --csv NAME...` writes, run in `dir` (`name` one name or
// an array of them): {stdout (Buffer), stderr (string), status}. Rejected
// lines give status 1, which is no error.
export function nativeBatch(dir, name, input) {
  try {
    const stdout = execFileSync(batchProgram(), ['--csv', ...[name].flat()], {
      cwd: dir,
      input,
      maxBuffer: 1 << 30,
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    return { stdout, stderr: '', status: 0 };
  } catch (error) {
    if (error.status !== 1) throw error;
    return { stdout: error.stdout, stderr: error.stderr.toString('latin1'), status: 1 };
  }
}

// What `angles-batch --explain` (the software unit's) writes for the lines
// of moves: one parsed object per line.
export function nativeExplain(lines) {
  const output = execFileSync(softBatchProgram(), ['--explain'], {
    input: lines.map((line) => `${line}\n`).join(''),
    encoding: 'latin1',
  });
  const objects = output.split('\n');
  if (objects.pop() !== '' || objects.length !== lines.length) throw new Error('angles-batch --explain: not one line per move');
  return objects.map((line) => JSON.parse(line));
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
};

// A static server of `roots` ({'/': dir, '/data/': dir, ...}) on 127.0.0.1
// at a free port, for GET only. It holds no connection open between
// requests and is not kept alive by the process: close() ends it.
export async function startServer(roots) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const prefix = Object.keys(roots)
      .filter((root) => path.startsWith(root))
      .sort((a, b) => b.length - a.length)[0];
    const base = prefix === undefined ? null : resolve(roots[prefix]);
    const file = base === null ? null : normalize(join(base, path.slice(prefix.length) || 'index.html'));
    if (request.method !== 'GET' || file === null || !(file === base || file.startsWith(base + sep)) ||
        !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404, { Connection: 'close' }).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-store',
      Connection: 'close',
    });
    createReadStream(file).pipe(response);
  });
  server.keepAliveTimeout = 1;
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  server.unref();
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((done) => server.close(done)),
  };
}

export function launchBrowser() {
  // Root needs --no-sandbox; the page needs nothing from the network.
  return puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-extensions'],
  });
}

// Opens `url` in a new page and waits until the package has loaded; any
// error the page raises is collected in page.errors, and the address of
// every request it makes in page.requests.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  page.errors = [];
  page.requests = [];
  page.on('request', (request) => page.requests.push(request.url()));
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 20000 });
  return page;
}

// Drops the files at `paths` on the page's drop zone as a person does: the
// browser's own drag and drop, so that the page is given Files of the files
// on disk.
export async function dropFiles(page, paths) {
  const { x, y } = await page.$eval('#drop-zone > p', (target) => {
    target.scrollIntoView();
    const box = target.getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  });
  const session = await page.createCDPSession();
  try {
    const data = { items: [], files: paths, dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await session.send('Input.dispatchDragEvent', { type, x, y, data });
    }
  } finally {
    await session.detach();
  }
}

// The Blobs the browser holds, as its own page of them lists them
// (chrome://blob-internals): the bytes each keeps in memory (a File's bytes
// are on disk, and count for nothing here).
export async function blobsInMemory(browser) {
  const page = await browser.newPage();
  try {
    await page.goto('chrome://blob-internals');
    const text = await page.evaluate(() => document.body.innerText);
    return text
      .split(/^(?=[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$)/m)
      .filter((blob) => /^Status: /m.test(blob))
      .map((blob) => {
        const items = [...blob.matchAll(/^Type: data\nLength: ([\d,]+)$/gm)];
        return items.reduce((sum, item) => sum + Number(item[1].replaceAll(',', '')), 0);
      });
  } finally {
    await page.close();
  }
}

// The seeded generator of the npm package's tests (xorshift32, {next,
// between}), so that a file of moves is the same on every run.
export const { generator } = packageHelpers;

// Lines of moves for angles-batch: mostly random moves of small
// differences (the table's box) and of any 32-bit coordinates, written in
// each syntax, comma- and blank-separated, with CR LF line ends, blank
// lines and rejected lines among them, so that every path of the stream
// shows in its output. `count` lines, each without its LF (movesLines, one
// at a time, for a file larger than a string may be) or joined by LFs, the
// last with no line end (movesText).
export function* movesLines(count, seed, { rejectedEvery = 0 } = {}) {
  const { next } = generator(seed);
  const small = () => (next() % 401) - 200;
  const any = () => next() | 0;
  const written = (value) => packageHelpers.writtenInSomeSyntax(value, next);
  // Rejected lines: a point, too few and too many fields, out of range, a
  // prefix alone, an empty field, a byte-order mark that is not at the
  // input's start, a line longer than 4096 bytes.
  const rejected = [
    '0 0 0 1.5 0 0',
    '1 2 3 4 5',
    '1 2 3 4 5 6 7',
    '0 0 0 0 0 2147483648',
    '0x 1 2 3 4 5',
    '1,,2,3,4,5',
    '\ufeff0 0 0 1 1 1',
    `0 0 0 1 1 ${'1'.repeat(5000)}`,
  ];
  for (let i = 0; i < count; ++i) {
    if (rejectedEvery > 0 && i % rejectedEvery === rejectedEvery - 1) {
      yield rejected[next() % rejected.length];
    } else if (i % 997 === 500) {
      yield '';
    } else {
      const coordinate = next() % 4 === 0 ? any : small;
      const fields = Array.from({ length: 6 }, () => written(coordinate()));
      const line = next() % 5 === 0 ? fields.join(', ') : fields.join(' ');
      yield i % 7 === 3 ? `${line}\r` : line;
    }
  }
}

export function movesText(count, seed, options) {
  return Array.from(movesLines(count, seed, options)).join('\n');
}
