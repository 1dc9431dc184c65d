// The page: one move from the form, with its picture and steps, and files
// of moves converted in workers.
//
// The package comes as vendor/angles-package.js (written by build.mjs from
// the built package): a classic script defining anglesPackageFactory. The
// page calls it, and the worker is started from a blob of its text and of
// anglesWorkerMain, so that the page works alike opened as a file (where
// Chromium loads no module script or worker script from a file URL) and
// served over HTTP.

const FIELDS = ['x1', 'y1', 'z1', 'x2', 'y2', 'z2'];

// The fields' texts read through parseCoordinate: {values} with all six, or
// {errors} naming the rejected fields and why.
function readFields(parseCoordinate, texts) {
  const values = {};
  const errors = {};
  for (const name of FIELDS) {
    try {
      values[name] = parseCoordinate(texts[name]);
    } catch (error) {
      if (!(error instanceof SyntaxError)) throw error;
      errors[name] = error.message;
    }
  }
  return Object.keys(errors).length > 0 ? { errors } : { values };
}

function pointsOf(values) {
  return { start: [values.x1, values.y1, values.z1], end: [values.x2, values.y2, values.z2] };
}

// The fields of a move given in the address's fragment, as
// #move=x1,y1,z1,x2,y2,z2 (each text URI-encoded), so a move can be linked.
function fieldsFromFragment(fragment) {
  const match = /^#move=([^&]*)$/.exec(fragment);
  if (!match) return null;
  const texts = match[1].split(',').map(decodeURIComponent);
  if (texts.length !== FIELDS.length) return null;
  return Object.fromEntries(FIELDS.map((name, index) => [name, texts[index]]));
}

function showFieldErrors(errors) {
  for (const name of FIELDS) {
    const input = document.getElementById(name);
    const message = document.getElementById(`${name}-error`);
    const error = errors[name];
    message.textContent = error || '';
    if (error) input.setAttribute('aria-invalid', 'true');
    else input.removeAttribute('aria-invalid');
  }
}

function showRejected(count) {
  const resultLine = document.getElementById('result-line');
  resultLine.textContent = '';
  resultLine.dataset.state = 'rejected';
  document.getElementById('result-note').textContent =
    `No result: ${count === 1 ? 'one field is' : `${count} fields are`} not a coordinate (angles would print nothing).`;
  document.getElementById('move-figure').hidden = true;
}

// Both planes of the move, with the library's angles: uY in the x-z plane;
// in the y-z plane uX, and the plane's own angle apart from it where the
// fold or a special case changed it.
function drawMove(start, end, result, pitch) {
  drawPlane(document.getElementById('plane-xz'), {
    title: 'x-z plane: heading uY',
    sideAxis: 'X',
    side: end[0] - start[0],
    z: end[2] - start[2],
    arcs: [{ degrees: result.uY, role: 'heading', legend: `uY = ${result.uY}\u00b0, the heading` }],
  });
  const pitchArcs = [{ degrees: result.uX, role: 'pitch', legend: `uX = ${result.uX}\u00b0, the pitch` }];
  if (result.uX !== pitch) {
    pitchArcs.unshift({ degrees: pitch, role: 'plane-pitch', legend: `${pitch}\u00b0 in the y-z plane` });
  }
  drawPlane(document.getElementById('plane-yz'), {
    title: 'y-z plane: pitch uX',
    sideAxis: 'Y',
    side: end[1] - start[1],
    z: end[2] - start[2],
    arcs: pitchArcs,
  });
}

// The steps in words, and which applied as data-* attributes for the test.
function showSteps(described) {
  const steps = document.getElementById('steps');
  steps.dataset.fold = String(described.fold);
  steps.dataset.special = described.special;
  steps.dataset.explained = String(described.explained);
  steps.replaceChildren(
    ...described.sentences.map((sentence) => {
      const item = document.createElement('li');
      item.textContent = sentence;
      return item;
    }),
  );
}

function showMove(pkg, texts) {
  const read = readFields(pkg.parseCoordinate, texts);
  showFieldErrors(read.errors || {});
  if (read.errors) {
    showRejected(Object.keys(read.errors).length);
    return;
  }
  const { start, end } = pointsOf(read.values);
  const result = pkg.computeAngles(start, end);
  const pitch = pitchPlaneAngle(pkg.computeAngles, start, end);
  const resultLine = document.getElementById('result-line');
  resultLine.textContent = pkg.resultLine(start, end);
  resultLine.dataset.state = 'computed';
  document.getElementById('result-note').textContent = '';
  document.getElementById('move-figure').hidden = false;
  drawMove(start, end, result, pitch);
  showSteps(describeSteps(pitch, result));
}

function fieldTexts() {
  return Object.fromEntries(FIELDS.map((name) => [name, document.getElementById(name).value]));
}

function startWorker() {
  const source =
    `${anglesPackageFactory}\n${countLineFeeds}\n(${anglesWorkerMain})(self, anglesPackageFactory, countLineFeeds);\n`;
  return new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
}

// One worker per core the browser reports, at most 8: beyond that the page's
// own thread, which cuts and joins, sets the pace.
function workerCount() {
  return Math.max(1, Math.min(8, navigator.hardwareConcurrency || 2));
}

// The name of the CSV download for an input named `name`.
function csvName(name) {
  const base = name === '-' ? 'pasted' : name.replace(/\.[^.]*$/, '');
  return `${base}-angles.csv`;
}

function batchSummary(name, rows, rejected, seconds) {
  const input = name === '-' ? 'The pasted lines' : name;
  const lines = `${rows.toLocaleString('en')} ${rows === 1 ? 'line' : 'lines'}`;
  const refused = rejected === 0 ? 'none rejected' : `${rejected.toLocaleString('en')} rejected`;
  return `${input}: ${lines}, ${refused}, in ${seconds.toFixed(2)} s.`;
}

// Converts the pieces of `bytes` on the workers, each taking the next piece
// when it is free; resolves to the results in input order, as batch.js's
// joinPieces takes them.
function convertPieces(workers, bytes, onProgress) {
  const ranges = pieceRanges(bytes);
  const results = new Array(ranges.length);
  let next = 0;
  let finished = 0;
  let done = 0;
  return new Promise((resolve, reject) => {
    const give = (worker) => {
      if (next === ranges.length) return;
      const index = next++;
      const range = ranges[index];
      const input = pieceInput(bytes, range);
      worker.onmessage = (event) => {
        const reply = event.data;
        if (reply.error !== undefined) {
          reject(new Error(reply.error));
          return;
        }
        results[index] = reply;
        done += range[1] - range[0];
        onProgress(done, bytes.length);
        if (++finished === ranges.length) resolve(results);
        else give(worker);
      };
      worker.onerror = (event) => reject(new Error(event.message));
      worker.postMessage({ bytes: input.buffer }, [input.buffer]);
    };
    workers.forEach(give);
  });
}

function setupBatch() {
  let workers = Array.from({ length: workerCount() }, startWorker);
  const progress = document.getElementById('progress');
  const status = document.getElementById('batch-status');
  const download = document.getElementById('download');
  const messages = document.getElementById('messages');
  let running = null;

  function showStart(name, size) {
    if (download.href) URL.revokeObjectURL(download.href);
    download.hidden = true;
    download.removeAttribute('href');
    messages.textContent = '';
    progress.value = 0;
    progress.max = Math.max(size, 1);
    status.textContent = `Converting ${name}\u2026`;
    status.dataset.state = 'running';
  }

  function showResult(name, joined, seconds) {
    const blob = new Blob(joined.pieces, { type: 'text/csv' });
    download.href = URL.createObjectURL(blob);
    download.download = csvName(name);
    download.textContent = `Download ${download.download} (${blob.size.toLocaleString('en')} bytes)`;
    download.hidden = false;
    progress.value = progress.max;
    messages.textContent = joined.messages;
    status.dataset.seconds = String(seconds);
    status.textContent = batchSummary(name, joined.rows, joined.rejected, seconds);
    status.dataset.state = 'done';
  }

  // `read` gives the input's bytes (an ArrayBuffer); the clock starts when
  // the person hands the input over.
  async function accept(name, read) {
    if (running) {
      status.textContent = `Still converting ${running}; wait for it to finish.`;
      return;
    }
    const startedAt = performance.now();
    running = name;
    try {
      const bytes = new Uint8Array(await read());
      showStart(name, bytes.length);
      const results = await convertPieces(workers, bytes, (done, total) => {
        progress.max = Math.max(total, 1);
        progress.value = done;
      });
      showResult(name, joinPieces(name, results), (performance.now() - startedAt) / 1000);
    } catch (error) {
      status.textContent = `Could not convert ${name}: ${error.message}`;
      status.dataset.state = 'failed';
      // Pieces still being converted would answer the next input's jobs.
      workers.forEach((worker) => worker.terminate());
      workers = Array.from({ length: workers.length }, startWorker);
    } finally {
      running = null;
    }
  }

  const zone = document.getElementById('drop-zone');
  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('dragging');
    const file = event.dataTransfer.files[0];
    if (file) accept(file.name, () => file.arrayBuffer());
  });
  document.getElementById('file-input').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) accept(file.name, () => file.arrayBuffer());
    event.target.value = '';
  });
  document.getElementById('paste-compute').addEventListener('click', () => {
    // Pasted text is named as angles-batch names its standard input.
    const text = document.getElementById('paste').value;
    accept('-', async () => new TextEncoder().encode(text).buffer);
  });
}

async function main() {
  const failure = document.getElementById('load-failure');
  let pkg;
  try {
    if (typeof anglesPackageFactory !== 'function') {
      throw new Error('it is not built into this page: run "node web/build.mjs" first');
    }
    pkg = anglesPackageFactory();
    await pkg.init();
  } catch (error) {
    failure.textContent = `The angles package did not load: ${error.message}`;
    failure.hidden = false;
    return;
  }
  document.getElementById('package-version').textContent = `(Computed here by the angles library ${pkg.version}.)`;
  const linked = fieldsFromFragment(location.hash);
  if (linked) for (const name of FIELDS) document.getElementById(name).value = linked[name];
  const form = document.getElementById('move-form');
  const update = () => showMove(pkg, fieldTexts());
  form.addEventListener('input', update);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    update();
  });
  update();
  setupBatch();
  document.body.dataset.ready = 'true';
}

main();
