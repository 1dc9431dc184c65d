// The conversion of a file of moves, run in a Web Worker so that the page
// stays responsive and shows progress.
//
// The page starts the worker from a blob holding the text of
// anglesPackageFactory and of this function (a page opened as a file may
// not start a worker from a script URL, nor a module worker at all), so this
// function uses nothing from outside itself but the factory it is given.
//
// One worker converts one request, and the page ends it (terminate) when
// the next conversion starts or this one fails or is cancelled. Everything
// the conversion made lives here and goes with the worker at once: the
// inputs as this side received them, the slices read from them, the
// module's memory, the CSV's Blob and its object URL, which the page's
// download link names. A page's own Blobs would wait for its garbage
// collector, which does not see their bytes (the browser keeps them), and
// the browser keeps only so many bytes of Blobs in memory: the page would
// fail to read a file after a few large conversions.
//
// All the inputs of a request go through one BatchConverter (angles-batch
// --csv's own stream in the package), fed piece after piece and input after
// input (nextInput), so its output and messages are the program's for those
// files given in that order, wherever the pieces are cut.
//
// Message in:   {inputs: [{input (Blob) or text (string), name}], pieceSize}:
//               the inputs in order, with their names in the messages, and
//               the bytes per write() of the converter
// Messages out: {done, messages} after each part read, done being the bytes
//               of all the inputs converted so far; then {end: true, url or
//               blob, size, rows, messages, status, pieces}: the CSV's
//               object URL (or, in a page opened as a file, its Blob) and
//               bytes, its rows (without the header), the exit status and
//               the number of write() calls; or {error}, saying what failed
function anglesWorkerMain(scope, packageFactory) {
  // The input is read from its Blob at least this many bytes at a time: a
  // read costs a round trip to the browser's store of blobs, a write() much
  // less, so small pieces are cut from larger reads.
  const READ_SIZE = 1 << 20;

  // Loaded as soon as the worker starts, so that a worker started ahead of
  // its request has the module ready when the request comes.
  const loading = Promise.resolve()
    .then(() => {
      const pkg = packageFactory();
      return pkg.init().then(() => pkg);
    })
    .catch((error) => {
      throw new Error(`the angles package did not load in the worker: ${messageOf(error)}`);
    });
  loading.catch(() => {}); // reported when a request comes

  // What an error says, with its kind where that says more (a DOMException's
  // NotFoundError, NotReadableError, ...).
  function messageOf(error) {
    if (!(error && error.message)) return String(error);
    return error.name && error.name !== 'Error' ? `${error.name}: ${error.message}` : error.message;
  }

  // The number of lines that end in `bytes` (its LFs): on the converter's
  // output, one per CSV row and one for the header. The count is on the way
  // from the drop to the download, so it takes four bytes at a time: in a
  // word XORed with four LFs, a byte is zero exactly where an LF was, and
  // ((x & 0x7f7f7f7f) + 0x7f7f7f7f) | x has the top bit of each byte set
  // except in those (no carry crosses a byte).
  function countLineFeeds(bytes) {
    let count = 0;
    let at = 0;
    const tail = (end) => {
      for (; at < end; ++at) if (bytes[at] === 10) ++count;
    };
    // The bytes before the first whole word of the buffer.
    const head = (4 - (bytes.byteOffset & 3)) & 3;
    if (bytes.length < head + 4) {
      tail(bytes.length);
      return count;
    }
    tail(head);
    const words = new Uint32Array(bytes.buffer, bytes.byteOffset + at, (bytes.length - at) >> 2);
    for (let i = 0; i < words.length; ++i) {
      const x = words[i] ^ 0x0a0a0a0a;
      const zeros = ~(((x & 0x7f7f7f7f) + 0x7f7f7f7f) | x) & 0x80808080;
      // One bit per LF, at bits 7, 15, 23 and 31: their sum, in the top byte.
      count += ((zeros >>> 7) * 0x01010101) >>> 24;
    }
    at += words.length << 2;
    tail(bytes.length);
    return count;
  }

  // The part of `input` from byte `at`, read as an ArrayBuffer; a failure
  // names the input and the byte, then what the browser said.
  function readPart(input, name, at, size) {
    return input.slice(at, at + size).arrayBuffer().catch((error) => {
      throw new Error(`${name} could not be read at byte ${at.toLocaleString('en')} (${messageOf(error)})`);
    });
  }

  async function convert({ inputs, pieceSize }) {
    const pkg = await loading;
    const converter = new pkg.BatchConverter({ csv: true, name: inputs[0].name });
    try {
      const readSize = Math.max(READ_SIZE, pieceSize);
      const csv = [];
      let lineFeeds = 0;
      let pieces = 0;
      let messages = ''; // what no reply has carried yet
      const take = (part) => {
        if (part.output.length > 0) {
          csv.push(part.output);
          lineFeeds += countLineFeeds(part.output);
        }
        messages += part.messages;
      };
      let before = 0; // the bytes of the inputs before this one
      for (const [index, { input: given, text, name }] of inputs.entries()) {
        // Text (pasted lines) becomes a Blob of its UTF-8 bytes here, where
        // it goes with the worker.
        const input = given ?? new Blob([text]);
        // The end of the input before (its unended last line) goes with
        // the next reply.
        if (index > 0) take(converter.nextInput(name));
        const read = (at) => {
          if (at >= input.size) return null;
          const part = readPart(input, name, at, readSize);
          // A read still going when the conversion fails is not waited for.
          part.catch(() => {});
          return part;
        };
        // The next part is read while this one is converted.
        let reading = read(0);
        for (let at = 0; reading; at += readSize) {
          const bytes = new Uint8Array(await reading);
          reading = read(at + readSize);
          for (let cut = 0; cut < bytes.length; cut += pieceSize) {
            take(converter.write(bytes.subarray(cut, cut + pieceSize)));
            ++pieces;
          }
          scope.postMessage({ done: before + at + bytes.length, messages });
          messages = '';
        }
        before += input.size;
      }
      const last = converter.end();
      take(last);
      const blob = new Blob(csv, { type: 'text/csv' });
      csv.length = 0;
      // Every row ends in an LF, and so does the header, which is no row.
      const rows = lineFeeds - 1;
      const reply = { end: true, size: blob.size, rows, messages, status: last.status, pieces };
      // A page opened as a file has an opaque origin, and cannot resolve a
      // worker's blob URL: it is given the Blob instead, and makes the URL.
      if (scope.origin === 'null') reply.blob = blob;
      else reply.url = URL.createObjectURL(blob);
      return reply;
    } finally {
      converter.close();
    }
  }

  scope.onmessage = async (event) => {
    try {
      scope.postMessage(await convert(event.data));
    } catch (error) {
      scope.postMessage({ error: messageOf(error) });
    }
  };
}
