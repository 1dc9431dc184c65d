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

// The move given in the address's fragment, as #move=x1,y1,z1,x2,y2,z2
// (each text URI-encoded, so a binary coordinate's % is %25 and an octal
// one's & is %26), so a move can be linked: {fields}; {problem} saying why a
// #move= fragment gives no move (the page then shows its own, and says so);
// null for any other fragment.
function moveFromFragment(fragment) {
  if (!fragment.startsWith('#move=')) return null;
  const rest = fragment.slice('#move='.length);
  // A raw & would separate parameters in a fragment; an octal prefix is %26.
  if (rest.includes('&')) return { problem: 'it holds an "&", which a link writes %26' };
  const texts = rest.split(',');
  const decoded = [];
  for (const [index, text] of texts.entries()) {
    try {
      decoded.push(decodeURIComponent(text));
    } catch (error) {
      if (!(error instanceof URIError)) throw error;
      const where = FIELDS[index] ?? `text ${index + 1}`;
      return { problem: `${JSON.stringify(text)} (${where}) is not URI-encoded UTF-8 (a coordinate's % is written %25)` };
    }
  }
  if (decoded.length !== FIELDS.length) {
    const count = `${decoded.length} ${decoded.length === 1 ? 'text' : 'texts'}`;
    return { problem: `it has ${count} where ${FIELDS.length} coordinates are expected` };
  }
  return { fields: Object.fromEntries(FIELDS.map((name, index) => [name, decoded[index]])) };
}

function showLinkedMove(linked) {
  const note = document.getElementById('link-note');
  if (linked && linked.fields) for (const name of FIELDS) document.getElementById(name).value = linked.fields[name];
  note.hidden = !(linked && linked.problem);
  note.textContent = note.hidden ? '' : `The link's move could not be read: ${linked.problem}. The form shows the page's own move.`;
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
  document.getElementById('explanation').hidden = true;
}

// Both planes of the move, with the library's angles: uY in the x-z plane;
// in the y-z plane uX, and the plane's own angle (the library's, from its
// account of the move) apart from it where the fold or a special case
// changed it.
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

function showMove(pkg, texts) {
  const read = readFields(pkg.parseCoordinate, texts);
  showFieldErrors(read.errors || {});
  if (read.errors) {
    showRejected(Object.keys(read.errors).length);
    return;
  }
  const { start, end } = pointsOf(read.values);
  const result = pkg.computeAngles(start, end);
  const explanation = pkg.explain(start, end);
  const resultLine = document.getElementById('result-line');
  resultLine.textContent = pkg.resultLine(start, end);
  resultLine.dataset.state = 'computed';
  document.getElementById('result-note').textContent = '';
  document.getElementById('move-figure').hidden = false;
  document.getElementById('explanation').hidden = false;
  drawMove(start, end, result, explanation.pitch.angle);
  showExplanation(explanation, result);
}

function fieldTexts() {
  return Object.fromEntries(FIELDS.map((name) => [name, document.getElementById(name).value]));
}

function startWorker() {
  const source =
    `${anglesPackageFactory}\n(${anglesWorkerMain})(self, anglesPackageFactory);\n`;
  return new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
}

// A file name's stem for names made from it: without its extension (where
// a dot starts the name, as in ".hidden", that dot is no extension's), with
// the characters no file name may hold on some system made "_", and without
// the dots and blanks at its ends, which systems drop or refuse; "moves"
// when nothing is left.
function fileStem(name) {
  let stem = name.replace(/\.[^.]*$/, '');
  if (/^[\s.]*$/.test(stem)) stem = name;
  stem = stem.replace(/[\u0000-\u001f\u007f"*/:<>?\\|]/g, '_').replace(/^[\s.]+|[\s.]+$/g, '');
  return stem === '' ? 'moves' : stem;
}

// The name of the CSV download for `inputs` ([{name, pasted}]).
function csvName(inputs) {
  if (inputs.length > 1) return 'angles.csv';
  return `${inputs[0].pasted ? 'pasted' : fileStem(inputs[0].name)}-angles.csv`;
}

// The inputs as the page names them: "a.txt", "a.txt and b.txt",
// "a.txt, b.txt and c.txt", or "the pasted lines".
function inputsText(inputs) {
  if (inputs[0].pasted) return 'the pasted lines';
  const names = inputs.map((input) => input.name);
  return names.length === 1 ? names[0] : `${names.slice(0, -1).join(', ')} and ${names.at(-1)}`;
}

function batchSummary(inputs, rows, rejected, seconds) {
  const lines = `${rows.toLocaleString('en')} ${rows === 1 ? 'line' : 'lines'}`;
  const refused = rejected === 0 ? 'none rejected' : `${rejected.toLocaleString('en')} rejected`;
  const named = inputsText(inputs);
  return `${inputs[0].pasted ? 'The pasted lines' : named}: ${lines}, ${refused}, in ${seconds.toFixed(2)} s.`;
}

// Converts `inputs` ([{blob, name}], one after the other in one stream, as
// angles-batch converts the files it is given) on the worker, in pieces of
// `pieceSize` bytes; resolves to {pieces (Uint8Array[], the CSV in order),
// messages, status, rows, writes}, all as the worker's one converter gave
// them. The rows are counted here, while the worker converts the next part.
function convertInputs(worker, inputs, pieceSize, onProgress) {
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
    worker.postMessage({ inputs: inputs.map(({ blob, name }) => ({ input: blob, name })), pieceSize });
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

  function showStart(inputs, size) {
    if (download.href) URL.revokeObjectURL(download.href);
    download.hidden = true;
    download.removeAttribute('href');
    messages.textContent = '';
    progress.value = 0;
    progress.max = Math.max(size, 1);
    status.textContent = `Converting ${inputsText(inputs)}\u2026`;
    status.dataset.state = 'running';
  }

  function showResult(inputs, converted, seconds) {
    const blob = new Blob(converted.pieces, { type: 'text/csv' });
    download.href = URL.createObjectURL(blob);
    download.download = csvName(inputs);
    download.textContent = `Download ${download.download} (${blob.size.toLocaleString('en')} bytes)`;
    download.hidden = false;
    progress.value = progress.max;
    messages.textContent = converted.messages;
    status.dataset.seconds = String(seconds);
    // The converter's writes and angles-batch's exit status, for the test.
    status.dataset.pieces = String(converted.writes);
    status.dataset.exitStatus = String(converted.status);
    status.textContent = batchSummary(inputs, converted.rows, rejectedCount(converted.messages), seconds);
    status.dataset.state = 'done';
  }

  // `inputs` is [{name, blob, pasted}], each a Blob of an input's bytes,
  // which the worker reads; the clock starts when the person hands the
  // inputs over.
  async function accept(inputs) {
    if (running) {
      status.textContent = `Still converting ${running}; wait for it to finish.`;
      return;
    }
    const startedAt = performance.now();
    running = inputsText(inputs);
    try {
      showStart(inputs, inputs.reduce((size, input) => size + input.blob.size, 0));
      const pieceSize = pieceSizeOf(zone.dataset.pieceSize);
      const converted = await convertInputs(worker, inputs, pieceSize, (done) => {
        progress.value = done;
      });
      showResult(inputs, converted, (performance.now() - startedAt) / 1000);
    } catch (error) {
      status.textContent = `Could not convert ${inputsText(inputs)}: ${error.message}`;
      status.dataset.state = 'failed';
      // A conversion still going on would answer the next input's request.
      worker.terminate();
      worker = startWorker();
    } finally {
      running = null;
    }
  }

  // Files dropped or chosen together are converted in the order given.
  function acceptFiles(files) {
    const inputs = [...files].map((file) => ({ name: file.name, blob: file, pasted: false }));
    if (inputs.length > 0) accept(inputs);
  }

  zone.addEventListener('dragover', (event) => {
    event.preventDefault();
    zone.classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('dragging');
    acceptFiles(event.dataTransfer.files);
  });
  document.getElementById('file-input').addEventListener('change', (event) => {
    acceptFiles(event.target.files);
    event.target.value = '';
  });
  document.getElementById('paste-compute').addEventListener('click', () => {
    // Pasted text is named as angles-batch names its standard input.
    // A Blob of a string holds its UTF-8 bytes.
    accept([{ name: '-', blob: new Blob([document.getElementById('paste').value]), pasted: true }]);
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
  showLinkedMove(moveFromFragment(location.hash));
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
