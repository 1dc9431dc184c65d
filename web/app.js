// The page: one move from the form, with its picture and steps, and files
// of moves converted in a worker.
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
    `${anglesPackageFactory}\n(${anglesWorkerMain})(self, anglesPackageFactory);\n`;
  return new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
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

// Converts `input` (a Blob) named `name` on the worker, in pieces of
// `pieceSize` bytes; resolves to {pieces (Uint8Array[], the CSV in order),
// messages, status, rows, writes}, all as the worker's one converter gave
// them. The rows are counted here, while the worker converts the next part.
function convertInput(worker, input, name, pieceSize, onProgress) {
  const pieces = [];
  const messages = [];
  let lineFeeds = 0;
  return new Promise((resolve, reject) => {
    worker.onmessage = (event) => {
      const reply = event.data;
      if (reply.error !== undefined) {
        reject(new Error(reply.error));
        return;
      }
      for (const output of reply.outputs) {
        pieces.push(output);
        lineFeeds += countLineFeeds(output);
      }
      messages.push(reply.messages);
      if (reply.end) {
        // Every row ends in an LF, and so does the header, which is no row.
        const rows = lineFeeds - 1;
        resolve({ pieces, messages: messages.join(''), status: reply.status, rows, writes: reply.pieces });
      } else {
        onProgress(reply.done);
      }
    };
    worker.onerror = (event) => reject(new Error(event.message));
    worker.postMessage({ input, name, pieceSize });
  });
}

function setupBatch() {
  let worker = startWorker();
  const zone = document.getElementById('drop-zone');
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

  function showResult(name, converted, seconds) {
    const blob = new Blob(converted.pieces, { type: 'text/csv' });
    download.href = URL.createObjectURL(blob);
    download.download = csvName(name);
    download.textContent = `Download ${download.download} (${blob.size.toLocaleString('en')} bytes)`;
    download.hidden = false;
    progress.value = progress.max;
    messages.textContent = converted.messages;
    status.dataset.seconds = String(seconds);
    // The converter's writes and angles-batch's exit status, for the test.
    status.dataset.pieces = String(converted.writes);
    status.dataset.exitStatus = String(converted.status);
    status.textContent = batchSummary(name, converted.rows, rejectedCount(converted.messages), seconds);
    status.dataset.state = 'done';
  }

  // `input` is a Blob of the input's bytes, which the worker reads; the
  // clock starts when the person hands the input over.
  async function accept(name, input) {
    if (running) {
      status.textContent = `Still converting ${running}; wait for it to finish.`;
      return;
    }
    const startedAt = performance.now();
    running = name;
    try {
      showStart(name, input.size);
      const pieceSize = pieceSizeOf(zone.dataset.pieceSize);
      const converted = await convertInput(worker, input, name, pieceSize, (done) => {
        progress.value = done;
      });
      showResult(name, converted, (performance.now() - startedAt) / 1000);
    } catch (error) {
      status.textContent = `Could not convert ${name}: ${error.message}`;
      status.dataset.state = 'failed';
      // A conversion still going on would answer the next input's request.
      worker.terminate();
      worker = startWorker();
    } finally {
      running = null;
    }
  }

  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('dragging');
    const file = event.dataTransfer.files[0];
    if (file) accept(file.name, file);
  });
  document.getElementById('file-input').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) accept(file.name, file);
    event.target.value = '';
  });
  document.getElementById('paste-compute').addEventListener('click', () => {
    // Pasted text is named as angles-batch names its standard input.
    // A Blob of a string holds its UTF-8 bytes.
    accept('-', new Blob([document.getElementById('paste').value]));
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
