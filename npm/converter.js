// angles-batch's own conversion, run in the module (its angles_batch_*
// functions): BatchConverter, which takes an input in pieces, and
// convertLines, which takes it whole. The package (index.js) gives it the
// module it loaded and the memory it set aside; nothing here loads the
// module or computes a move.
//
// In Node this is a CommonJS module, which index.js requires. In a page,
// loaded as a plain script after angles_wasm.js and before index.js, it
// defines the global `anglesConverter`, which index.js takes.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define();
  } else {
    root.anglesConverter = define();
  }
})(typeof globalThis === 'object' ? globalThis : this, function () {
  'use strict';

  const encoder = new TextEncoder();
  const decoder = new TextDecoder('utf-8');

  // A DataView's accessors and the Uint8Array constructor throw a TypeError
  // of the engine's for a detached buffer; this one says what it means here.
  function attachedBytes(view) {
    try {
      return view();
    } catch (error) {
      if (!(error instanceof TypeError)) throw error;
      throw new TypeError('the input is a detached ArrayBuffer, or a view of one');
    }
  }

  function joinBytes(pieces) {
    if (pieces.length === 1) return pieces[0];
    let size = 0;
    for (const piece of pieces) size += piece.length;
    const joined = new Uint8Array(size);
    let at = 0;
    for (const piece of pieces) {
      joined.set(piece, at);
      at += piece.length;
    }
    return joined;
  }

  // What a call of a converter gives: the bytes written to standard output
  // and the text written to standard error, in pieces as the module gave
  // them, each joined.
  function written(outputs, messages) {
    return { output: joinBytes(outputs.length > 0 ? outputs : [new Uint8Array(0)]), messages: messages.join('') };
  }

  function noMemory() {
    return new Error('angles: the WebAssembly module has no memory left');
  }

  // BatchConverter and convertLines on the module that `access` gives:
  //   loaded()         the loaded module; throws the package's error for a
  //                    module not loaded yet
  //   allocate(size)   the address of `size` bytes in the module's memory;
  //                    throws when there is no room
  //   block()          the address of the package's block of memory for
  //                    input, free between calls, of
  //   blockBytes       bytes
  //   typedArrayOf(value, name)  the kind of a typed array ('Uint8Array',
  //                    ...) read from its own slots, undefined for any other
  //                    value, a TypeError for a view of a detached buffer
  return function defineConverter({ loaded, allocate, block, blockBytes, typedArrayOf }) {
    // A converter dropped without end() or close() (a page whose reading was
    // cancelled) gives its memory in the module back once it is collected.
    const unclosedConverters = new FinalizationRegistry((handle) => loaded()._angles_batch_close(handle));

    // The input's bytes. A detached buffer is a TypeError rather than an
    // empty input: it holds no bytes to convert.
    function inputBytes(bytes) {
      if (typeof bytes === 'string') return encoder.encode(bytes);
      if (ArrayBuffer.isView(bytes)) {
        if (typedArrayOf(bytes, 'the input') === 'Uint8Array') return bytes;
        return attachedBytes(() => new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength));
      }
      if (bytes instanceof ArrayBuffer) return attachedBytes(() => new Uint8Array(bytes));
      throw new TypeError('the input is not a Uint8Array, an ArrayBuffer or a string');
    }

    // Calls `use(address, length)` with the UTF-8 bytes of `name` in the
    // module's memory, and returns what it returns.
    function withName(wasm, name, use) {
      const nameBytes = encoder.encode(name);
      const address = allocate(nameBytes.length + 1);
      try {
        wasm.HEAPU8.set(nameBytes, address);
        return use(address, nameBytes.length);
      } finally {
        wasm._free(address);
      }
    }

    // One run of `angles-batch` (or `angles-batch --csv`) over one input, or
    // several one after the other (nextInput), fed in pieces: each piece may
    // end anywhere (in a line, in a byte-order mark), and each call returns
    // what angles-batch has written by then, so that the output of every
    // piece is the next part of the program's. Lines are numbered from each
    // input's start, the CSV header comes once, and after 100 messages the
    // rest are counted in one closing message, all as the program does it:
    // the conversion is the program's own, in the module.
    class BatchConverter {
      constructor(options = {}) {
        const wasm = loaded();
        this._handle = 0;
        const { csv = false, name = '-' } = options;
        if (typeof csv !== 'boolean') throw new TypeError('options.csv is not a boolean');
        if (typeof name !== 'string') throw new TypeError('options.name is not a string');
        this._handle = withName(wasm, name, (address, length) =>
          wasm._angles_batch_open(csv ? 1 : 0, address, length),
        );
        if (this._handle === 0) throw noMemory();
        unclosedConverters.register(this, this._handle, this);
      }

      _open() {
        if (this._handle === 0) throw new Error('angles: this converter has ended');
        return this._handle;
      }

      // What the module has written since the last drain, onto `outputs`
      // (Uint8Arrays) and `messages` (strings).
      _drain(wasm, outputs, messages) {
        const handle = this._handle;
        const outputSize = wasm._angles_batch_output_size(handle);
        if (outputSize > 0) {
          const at = wasm._angles_batch_output(handle);
          outputs.push(wasm.HEAPU8.slice(at, at + outputSize));
        }
        const messagesSize = wasm._angles_batch_messages_size(handle);
        if (messagesSize > 0) {
          const at = wasm._angles_batch_messages(handle);
          messages.push(decoder.decode(wasm.HEAPU8.subarray(at, at + messagesSize)));
        }
        wasm._angles_batch_drain(handle);
      }

      _fail() {
        this.close();
        return noMemory();
      }

      // The next bytes of the input (a Uint8Array, an ArrayBuffer or a view
      // of one, or a string, taken as UTF-8): { output, messages }, the bytes
      // written to standard output since the last call and the text written
      // to standard error.
      write(bytes) {
        const handle = this._open();
        const wasm = loaded();
        const input = inputBytes(bytes);
        const address = block();
        const outputs = [];
        const messages = [];
        for (let at = 0; at < input.length; at += blockBytes) {
          const piece = input.subarray(at, Math.min(input.length, at + blockBytes));
          wasm.HEAPU8.set(piece, address);
          if (wasm._angles_batch_feed(handle, address, piece.length) !== 0) throw this._fail();
          this._drain(wasm, outputs, messages);
        }
        return written(outputs, messages);
      }

      // The end of the current input and the start of the next, named `name`
      // in messages, as angles-batch goes from one file to the next: {
      // output, messages }, what the end of the current input wrote (its
      // unended last line).
      nextInput(name) {
        const handle = this._open();
        const wasm = loaded();
        if (typeof name !== 'string') throw new TypeError('the name is not a string');
        const failed = withName(wasm, name, (address, length) =>
          wasm._angles_batch_next_input(handle, address, length),
        );
        if (failed !== 0) throw this._fail();
        const outputs = [];
        const messages = [];
        this._drain(wasm, outputs, messages);
        return written(outputs, messages);
      }

      // The end of the input: { output, messages, status }, the rest of both
      // streams and the exit status angles-batch ends with (0: every line
      // gave a result, 1: some line was rejected). The converter is closed.
      end() {
        const handle = this._open();
        const wasm = loaded();
        const status = wasm._angles_batch_finish(handle);
        if (status < 0) throw this._fail();
        const outputs = [];
        const messages = [];
        this._drain(wasm, outputs, messages);
        this.close();
        return { ...written(outputs, messages), status };
      }

      // Frees the converter's memory without ending the input (end() does it
      // too); nothing may be written after it.
      close() {
        if (this._handle !== 0) {
          unclosedConverters.unregister(this);
          loaded()._angles_batch_close(this._handle);
        }
        this._handle = 0;
      }
    }

    // All of an input at once: { output, messages, status } as
    // BatchConverter's write() and end() give them together.
    function convertLines(bytes, options = {}) {
      const converter = new BatchConverter(options);
      try {
        const first = converter.write(bytes);
        const last = converter.end();
        return {
          output: joinBytes([first.output, last.output]),
          messages: first.messages + last.messages,
          status: last.status,
        };
      } finally {
        converter.close();
      }
    }

    return { BatchConverter, convertLines };
  };
});
