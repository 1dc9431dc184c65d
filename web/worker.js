// The conversion of a file of moves, run in a Web Worker so that the page
// stays responsive and can show progress.
//
// The page starts the worker from a blob holding the text of
// anglesPackageFactory and of this function (a page opened as a file may
// not start a worker from a script URL, nor a module worker at all), so
// this function uses nothing from outside itself but the factory it is
// given.
//
// The conversion is angles-batch's own stream in the package
// (BatchConverter): it numbers the lines, skips a byte-order mark, writes
// the CSV header once and counts the messages past the hundredth, so the
// bytes are the program's. The input is fed to it in pieces only so that
// progress can show between them.
//
// Messages in:  {type: 'convert', bytes (ArrayBuffer), name}
// Messages out: {type: 'progress', done, total}
//               {type: 'done', pieces (Uint8Array[]), messages (string), status}
//               {type: 'error', message}
function anglesWorkerMain(scope, packageFactory) {
  const PIECE_SIZE = 1 << 20;

  let loading = null;

  function loadPackage() {
    if (!loading) {
      const pkg = packageFactory();
      loading = pkg.init().then(() => pkg);
    }
    return loading;
  }

  function convert(pkg, bytes, name, onProgress) {
    const converter = new pkg.BatchConverter({ csv: true, name });
    const pieces = [];
    const messages = [];
    try {
      for (let from = 0; from < bytes.length; from += PIECE_SIZE) {
        const end = Math.min(bytes.length, from + PIECE_SIZE);
        const written = converter.write(bytes.subarray(from, end));
        pieces.push(written.output);
        messages.push(written.messages);
        onProgress(end, bytes.length);
      }
      const last = converter.end();
      pieces.push(last.output);
      messages.push(last.messages);
      return { pieces, messages: messages.join(''), status: last.status };
    } finally {
      converter.close();
    }
  }

  scope.onmessage = async (event) => {
    const job = event.data;
    if (job.type !== 'convert') return;
    try {
      const pkg = await loadPackage();
      const result = convert(pkg, new Uint8Array(job.bytes), job.name, (done, total) =>
        scope.postMessage({ type: 'progress', done, total }),
      );
      // Each piece is a copy out of the module's memory, with a buffer of
      // its own, so it can be handed over rather than copied again.
      const buffers = result.pieces.filter((piece) => piece.length > 0).map((piece) => piece.buffer);
      scope.postMessage({ type: 'done', ...result }, buffers);
    } catch (error) {
      scope.postMessage({ type: 'error', message: String(error && error.message ? error.message : error) });
    }
  };
}
