// The conversion of a file of moves, run in a Web Worker so that the page
// stays responsive and can show progress.
//
// The page starts the worker from a blob holding the text of
// anglesWorkerMain (a page opened as a file may not start a worker from a
// script URL, nor a module worker at all), so this function must use nothing
// from outside itself. It receives the package's module text with each job
// and imports it from a blob URL of its own, once.
//
// Messages in:  {type: 'convert', source, bytes (ArrayBuffer), name}
// Messages out: {type: 'progress', done, total}
//               {type: 'done', pieces (Uint8Array[]), messages (string[]), lines, rejected}
//               {type: 'error', message}
function anglesWorkerMain(scope) {
  // Lines are handed to the package in pieces of about this many bytes, each
  // ended by a line end, so that progress shows between them.
  const PIECE_SIZE = 1 << 20;
  // As angles-batch: the first 100 rejected lines are named, the rest counted.
  const SHOWN_MESSAGES = 100;
  const LF = 10;
  const BYTE_ORDER_MARK = [0xef, 0xbb, 0xbf];
  const CSV_HEADER = 'x1,y1,z1,x2,y2,z2,uX,uY\n';

  let loading = null;

  function loadPackage(source) {
    if (!loading) {
      const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
      loading = import(url).then(async (pkg) => {
        await pkg.ready;
        return pkg;
      });
    }
    return loading;
  }

  // The start of the lines: past a UTF-8 byte-order mark at the very start,
  // which angles-batch skips too.
  function linesStart(bytes) {
    const marked = BYTE_ORDER_MARK.every((byte, index) => bytes[index] === byte);
    return marked ? BYTE_ORDER_MARK.length : 0;
  }

  // The end of the piece that starts at `from`: just past the last LF within
  // PIECE_SIZE bytes, or past the first LF after them when a single line is
  // longer, or the end of the input.
  function pieceEnd(bytes, from) {
    const limit = from + PIECE_SIZE;
    if (limit >= bytes.length) return bytes.length;
    const last = bytes.lastIndexOf(LF, limit - 1);
    if (last >= from) return last + 1;
    const next = bytes.indexOf(LF, limit);
    return next < 0 ? bytes.length : next + 1;
  }

  function messageLine(name, line, reason) {
    return `angles-batch: ${name}:${line}: ${reason}`;
  }

  function convert(pkg, bytes, name, onProgress) {
    const pieces = [new TextEncoder().encode(CSV_HEADER)];
    const messages = [];
    let lines = 0;
    let rejected = 0;
    let from = linesStart(bytes);
    while (from < bytes.length) {
      const end = pieceEnd(bytes, from);
      const result = pkg.convertLines(bytes.subarray(from, end), { csv: true, firstLine: lines + 1 });
      pieces.push(result.output);
      for (const rejection of result.messages) {
        if (messages.length === SHOWN_MESSAGES) break;
        messages.push(messageLine(name, rejection.line, rejection.reason));
      }
      lines += result.lines;
      rejected += result.rejected;
      from = end;
      onProgress(from, bytes.length);
    }
    if (rejected > SHOWN_MESSAGES) {
      messages.push(
        `angles-batch: ${rejected - SHOWN_MESSAGES} more rejected lines not shown (${rejected} rejected in all)`,
      );
    }
    return { pieces, messages, lines, rejected };
  }

  scope.onmessage = async (event) => {
    const job = event.data;
    if (job.type !== 'convert') return;
    try {
      const pkg = await loadPackage(job.source);
      const bytes = new Uint8Array(job.bytes);
      const result = convert(pkg, bytes, job.name, (done, total) =>
        scope.postMessage({ type: 'progress', done, total }),
      );
      scope.postMessage(
        { type: 'done', ...result },
        result.pieces.map((piece) => piece.buffer),
      );
    } catch (error) {
      scope.postMessage({ type: 'error', message: String(error && error.message ? error.message : error) });
    }
  };
}
