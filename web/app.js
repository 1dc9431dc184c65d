// The page: one move from the form, with its picture and steps, and files
// of moves converted in a worker.
//
// The package reaches the page as module text (vendor/angles-package.js,
// written by build.mjs from the package's built module) and is imported
// from a blob URL. That works alike for a page opened as a file, where
// Chromium loads no module script from a file URL and starts no module
// worker, and for one served over HTTP.

const FIELDS = ['x1', 'y1', 'z1', 'x2', 'y2', 'z2'];

function importPackage(source) {
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  return import(url).then(async (pkg) => {
    await pkg.ready;
    return pkg;
  });
}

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
  return {
    start: { x: values.x1, y: values.y1, z: values.z1 },
    end: { x: values.x2, y: values.y2, z: values.z2 },
  };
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

function showMove(pkg, texts) {
  const read = readFields(pkg.parseCoordinate, texts);
  showFieldErrors(read.errors || {});
  const resultLine = document.getElementById('result-line');
  const steps = document.getElementById('steps');
  const figure = document.getElementById('move-figure');
  if (read.errors) {
    const count = Object.keys(read.errors).length;
    resultLine.textContent = '';
    resultLine.dataset.state = 'rejected';
    document.getElementById('result-note').textContent =
      `No result: ${count === 1 ? 'one field is' : `${count} fields are`} not a coordinate (angles would print nothing).`;
    figure.hidden = true;
    return;
  }
  const { start, end } = pointsOf(read.values);
  const result = pkg.computeAngles(start, end);
  const pitch = pitchPlaneAngle(pkg.computeAngles, start, end);
  const described = describeSteps(pitch, result);
  resultLine.textContent = pkg.resultLine(start, end);
  resultLine.dataset.state = 'computed';
  document.getElementById('result-note').textContent = '';
  figure.hidden = false;
  drawPlane(document.getElementById('plane-xz'), {
    title: 'x-z plane: heading uY',
    sideAxis: 'X',
    side: end.x - start.x,
    z: end.z - start.z,
    arcs: [{ degrees: result.uY, role: 'heading', label: `uY=${result.uY}` }],
  });
  const pitchArcs = [{ degrees: pitch, role: 'plane-pitch', label: `${pitch}\u00b0` }];
  if (result.uX !== pitch) pitchArcs.push({ degrees: result.uX, role: 'pitch', label: `uX=${result.uX}` });
  else pitchArcs[0].label = `uX=${result.uX}`;
  drawPlane(document.getElementById('plane-yz'), {
    title: 'y-z plane: pitch uX',
    sideAxis: 'Y',
    side: end.y - start.y,
    z: end.z - start.z,
    arcs: pitchArcs,
  });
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

function fieldTexts() {
  return Object.fromEntries(FIELDS.map((name) => [name, document.getElementById(name).value]));
}

function startWorker() {
  const source = `(${anglesWorkerMain})(self);`;
  return new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
}

// The name of the CSV download for an input named `name`.
function csvName(name) {
  const base = name === '-' ? 'pasted' : name.replace(/\.[^.]*$/, '');
  return `${base}-angles.csv`;
}

function setupBatch(packageSource) {
  const worker = startWorker();
  const progress = document.getElementById('progress');
  const status = document.getElementById('batch-status');
  const download = document.getElementById('download');
  const messages = document.getElementById('messages');
  let startedAt = 0;
  let running = null;

  function begin(name, bytes) {
    if (running) {
      status.textContent = `Still converting ${running}; wait for it to finish.`;
      return;
    }
    running = name;
    startedAt = performance.now();
    if (download.href) URL.revokeObjectURL(download.href);
    download.hidden = true;
    download.removeAttribute('href');
    messages.textContent = '';
    progress.value = 0;
    progress.max = Math.max(bytes.byteLength, 1);
    status.textContent = `Converting ${name}\u2026`;
    status.dataset.state = 'running';
    worker.postMessage({ type: 'convert', source: packageSource, bytes, name }, [bytes]);
  }

  worker.onmessage = (event) => {
    const reply = event.data;
    if (reply.type === 'progress') {
      progress.max = Math.max(reply.total, 1);
      progress.value = reply.done;
      return;
    }
    const name = running;
    running = null;
    if (reply.type === 'error') {
      status.textContent = `Could not convert ${name}: ${reply.message}`;
      status.dataset.state = 'failed';
      return;
    }
    const seconds = (performance.now() - startedAt) / 1000;
    const blob = new Blob(reply.pieces, { type: 'text/csv' });
    download.href = URL.createObjectURL(blob);
    download.download = csvName(name);
    download.textContent = `Download ${download.download} (${blob.size.toLocaleString('en')} bytes)`;
    download.hidden = false;
    progress.value = progress.max;
    messages.textContent = reply.messages.join('\n');
    const rejected = reply.rejected === 0 ? 'none rejected' : `${reply.rejected.toLocaleString('en')} rejected`;
    status.textContent = `${name}: ${reply.lines.toLocaleString('en')} lines, ${rejected}, in ${seconds.toFixed(2)} s.`;
    status.dataset.state = 'done';
    status.dataset.seconds = String(seconds);
  };
  worker.onerror = (event) => {
    running = null;
    status.textContent = `The worker failed: ${event.message}`;
    status.dataset.state = 'failed';
  };

  async function beginFile(file) {
    begin(file.name, await file.arrayBuffer());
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
    if (file) beginFile(file);
  });
  document.getElementById('file-input').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) beginFile(file);
    event.target.value = '';
  });
  document.getElementById('paste-compute').addEventListener('click', () => {
    // Pasted text is named as angles-batch names its standard input.
    begin('-', new TextEncoder().encode(document.getElementById('paste').value).buffer);
  });
}

async function main() {
  const failure = document.getElementById('load-failure');
  if (typeof globalThis.anglesPackageSource !== 'string') {
    failure.textContent = 'The angles package is not built into this page: run "node web/build.mjs" first.';
    failure.hidden = false;
    return;
  }
  let pkg;
  try {
    pkg = await importPackage(globalThis.anglesPackageSource);
  } catch (error) {
    failure.textContent = `The angles package did not load: ${error.message}`;
    failure.hidden = false;
    return;
  }
  document.getElementById('package-version').textContent = `angles ${pkg.version}`;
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
  setupBatch(globalThis.anglesPackageSource);
  document.body.dataset.ready = 'true';
}

main();
