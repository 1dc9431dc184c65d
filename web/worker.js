// The conversion of a file of moves, run in a Web Worker so that the page
// stays responsive and shows progress.
//
// The page starts the worker from a blob holding the text of
// anglesPackageFactory and of this function (a page opened as a file may
// not start a worker from a script URL, nor a module worker at all), so this
// function uses nothing from outside itself but the factory it is given.
//
// All the inputs of a request go through one BatchConverter (angles-batch
// --csv's own stream in the package), fed piece after piece and input after
// input (nextInput), so its output and messages are the program's for those
// files given in that order, wherever the pieces are cut.
//
// Message in:   {inputs: [{input (Blob), name}], pieceSize}: the inputs in
//               order, with their names in the messages, and the bytes per
//               write() of the converter
// Messages out: {done, outputs (Uint8Array[]), messages} after each part
//               read, done being the bytes of all the inputs converted so
//               far; then {end: true, outputs, messages, status, pieces},
//               pieces being the number of write() calls; or {error}
function anglesWorkerMain(scope, packageFactory) {
  // The input is read from its Blob at least this many bytes at a time: a
  // read costs a round trip to the browser's store of blobs, a write() much
  // less, so small pieces are cut from larger reads.
  const READ_SIZE = 1 << 20;
  let loading = null;

  function loadPackage() {
    if (!loading) {
      const pkg = packageFactory();
      loading = pkg.init().then(() => pkg);
    }
    return loading;
  }

  // The outputs are copies out of the module's memory, each with a buffer of
  // its own, so they are handed over rather than copied again.
  function post(reply) {
    scope.postMessage(reply, reply.outputs ? reply.outputs.map((output) => output.buffer) : []);
  }

  scope.onmessage = async (event) => {
    const { inputs, pieceSize } = event.data;
    let converter = null;
    try {
      const pkg = await loadPackage();
      converter = new pkg.BatchConverter({ csv: true, name: inputs[0].name });
      const readSize = Math.max(READ_SIZE, pieceSize);
      let pieces = 0;
      // What the converter wrote that no reply has carried yet.
      let outputs = [];
      let messages = '';
      const take = (part) => {
        if (part.output.length > 0) outputs.push(part.output);
        messages += part.messages;
      };
      const reply = (fields) => {
        post({ ...fields, outputs, messages });
        outputs = [];
        messages = '';
      };
      let before = 0; // the bytes of the inputs before this one
      for (const [index, { input, name }] of inputs.entries()) {
        // The end of the input before (its unended last line) goes with
        // the next reply.
        if (index > 0) take(converter.nextInput(name));
        const read = (at) => {
          if (at >= input.size) return null;
          const part = input.slice(at, at + readSize).arrayBuffer();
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
          reply({ done: before + at + bytes.length });
        }
        before += input.size;
      }
      const last = converter.end();
      converter = null;
      take(last);
      reply({ end: true, status: last.status, pieces });
    } catch (error) {
      post({ error: String(error && error.message ? error.message : error) });
    } finally {
      if (converter) converter.close();
    }
  };
}
