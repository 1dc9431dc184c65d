// The page: one move from the form, with its picture and steps, and files
// of moves converted in a worker, a new one for each conversion (ended when
// the next starts, or when the conversion fails or is cancelled, so that
// nothing of a finished conversion stays but its CSV while the link names
// it).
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

// The workers' script: the package's factory and the worker's function, in
// one blob URL for the page's whole life, from which every worker starts.
let workerScript = null;

function startWorker() {
  if (workerScript === null) {
    const source = `${anglesPackageFactory}\n(${anglesWorkerMain})(self, anglesPackageFactory);\n`;
    workerScript = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  }
  return new Worker(workerScript);
}

// Ends a worker, and with it everything its conversion made or held (see
// worker.js): its reads, the inputs' copies, the module's memory, the CSV
// and its object URL.
function endWorker(worker) {
  worker.onmessage = null;
  worker.onerror = null;
  worker.terminate();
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

// What cancel() of a conversion rejects it with.
class Cancelled extends Error {}

// Converts `inputs` ([{name, file} or {name, text}], one after the other in
// one stream, as angles-batch converts the files it is given) on `worker`,
// in pieces of `pieceSize` bytes: {result, cancel}. The result resolves to
// {url or blob, size, rows, messages, status, writes} as the worker's one
// converter gave them, the CSV's object URL being the worker's (its Blob in
// a page opened as a file, see worker.js); cancel() rejects it with
// Cancelled. Either way the caller ends the worker once it needs nothing
// the worker holds.
function convertOn(worker, inputs, pieceSize, onProgress) {
  let cancel = null;
  const result = new Promise((resolve, reject) => {
    const messages = [];
    cancel = () => reject(new Cancelled());
    worker.onmessage = (event) => {
      const reply = event.data;
      if (reply.error !== undefined) {
        reject(new Error(reply.error));
        return;
      }
      messages.push(reply.messages);
      if (reply.end) {
        const { url, blob, size, rows, status } = reply;
        resolve({ url, blob, size, rows, messages: messages.join(''), status, writes: reply.pieces });
      } else {
        onProgress(reply.done);
      }
    };
    // A worker that could not start (its script unread) gives an event
    // with no message.
    worker.onerror = (event) => {
      event.preventDefault();
      reject(new Error(event.message || 'the worker stopped before it could convert anything'));
    };
    const request = inputs.map(({ name, file, text }) => (file ? { name, input: file } : { name, text }));
    worker.postMessage({ inputs: request, pieceSize });
  });
  return { result, cancel };
}

function utf8Size(text) {
  return new TextEncoder().encode(text).length;
}

function setupBatch() {
  const zone = document.getElementById('drop-zone');
  const progress = document.getElementById('progress');
  const status = document.getElementById('batch-status');
  const download = document.getElementById('download');
  const messages = document.getElementById('messages');
  const cancelButton = document.getElementById('cancel');
  // A worker started ahead, so that a conversion finds the module loaded;
  // the worker whose CSV the download link names, kept until the next
  // conversion starts; the conversion going on ({text, cancel}).
  let spare = startWorker();
  let shown = null;
  let running = null;
  // The page's own object URL of the CSV, in a page opened as a file.
  let ownUrl = null;

  function showStart(inputs, size) {
    download.hidden = true;
    download.removeAttribute('href');
    if (ownUrl) URL.revokeObjectURL(ownUrl);
    ownUrl = null;
    messages.textContent = '';
    progress.value = 0;
    progress.max = Math.max(size, 1);
    status.textContent = `Converting ${inputsText(inputs)}\u2026`;
    status.dataset.state = 'running';
    cancelButton.hidden = false;
  }

  function showResult(inputs, converted, seconds) {
    if (converted.blob) ownUrl = URL.createObjectURL(converted.blob);
    download.href = converted.url ?? ownUrl;
    download.download = csvName(inputs);
    download.textContent = `Download ${download.download} (${converted.size.toLocaleString('en')} bytes)`;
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

  function showEnd(inputs, error) {
    if (error instanceof Cancelled) {
      status.textContent = `Cancelled the conversion of ${inputsText(inputs)}.`;
      status.dataset.state = 'cancelled';
    } else {
      status.textContent = `Could not convert ${inputsText(inputs)}: ${error.message}`;
      status.dataset.state = 'failed';
    }
  }

  // `inputs` is [{name, pasted, file} or {name, pasted, text}]: a File the
  // worker reads, or pasted text; the clock starts when the person hands
  // the inputs over.
  async function accept(inputs, size) {
    if (running) {
      status.textContent = `Still converting ${running.text}; wait for it to finish, or cancel it.`;
      return;
    }
    const startedAt = performance.now();
    showStart(inputs, size);
    // The last CSV goes with its worker: the link no longer names it.
    if (shown) endWorker(shown);
    shown = null;
    const worker = spare;
    // The next conversion's worker loads while this one converts.
    spare = startWorker();
    const conversion = convertOn(worker, inputs, pieceSizeOf(zone.dataset.pieceSize), (done) => {
      progress.value = done;
    });
    running = { text: inputsText(inputs), cancel: conversion.cancel };
    try {
      const converted = await conversion.result;
      shown = worker;
      showResult(inputs, converted, (performance.now() - startedAt) / 1000);
    } catch (error) {
      endWorker(worker);
      showEnd(inputs, error);
    } finally {
      running = null;
      cancelButton.hidden = true;
    }
  }

  // Files dropped or chosen together are converted in the order given.
  function acceptFiles(files) {
    const inputs = [...files].map((file) => ({ name: file.name, file, pasted: false }));
    if (inputs.length > 0) accept(inputs, inputs.reduce((size, input) => size + input.file.size, 0));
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
    // Pasted text is named as angles-batch names its standard input, and
    // read as its UTF-8 bytes.
    const text = document.getElementById('paste').value;
    accept([{ name: '-', text, pasted: true }], utf8Size(text));
  });
  cancelButton.addEventListener('click', () => running?.cancel());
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
