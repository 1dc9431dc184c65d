// The angles of moves between points of the integer grid, with the digits of
// the angles program: its library, compiled to WebAssembly (angles_wasm.js,
// from the C interface include/angles/angles.h and angles-batch's own
// conversion), behind plain JavaScript values. The conversion of lines of
// moves is converter.js, on the module and memory this file sets up.
//
// The module is loaded once, asynchronously (`await init()`); every call
// after that is synchronous. Arguments are checked before anything is
// computed, so a call either returns its whole result or throws.
//
// In Node this is a CommonJS module (index.mjs is its ES module entry). In a
// page, loaded as a plain script after angles_wasm.js and converter.js, it
// defines the global `angles` from the globals `createAnglesModule` and
// `anglesConverter`.
(function (root, define) {
  if (typeof module === 'object' && module.exports) {
    module.exports = define(require('./angles_wasm.js'), require('./converter.js'));
  } else {
    root.angles = define(root.createAnglesModule, root.anglesConverter);
  }
})(typeof globalThis === 'object' ? globalThis : this, function (createAnglesModule, defineConverter) {
  'use strict';

  if (typeof createAnglesModule !== 'function') {
    throw new Error('angles: no createAnglesModule: a page loads angles_wasm.js before index.js');
  }
  if (typeof defineConverter !== 'function') {
    throw new Error('angles: no anglesConverter: a page loads converter.js before index.js');
  }
  // The version the module was built as (the project's, which the build
  // writes into package.json too).
  const version = createAnglesModule.version;

  // The statuses of angles.h.
  const OK = 0;

  const INT32_MIN = -2147483648;
  const INT32_MAX = 2147483647;

  // Moves per call of the bulk engine: the coordinates of a block are copied
  // into the module's memory, and its angles out, so that memory stays the
  // same for any number of moves (1.5 MiB of coordinates, 0.5 MiB of angles).
  const BLOCK_MOVES = 65536;
  const BLOCK_BYTES = BLOCK_MOVES * 6 * 4;
  // Moves per call of the engine, a quarter of a block (so that each lies in
  // one block of copied moves): their coordinates and angles, 512 KiB, stay
  // in a core's second-level cache from the copy in to the copy out, where a
  // whole block's 2 MiB do not (computeMany took 4 % longer in whole blocks).
  const STEP_MOVES = BLOCK_MOVES / 4;
  // Room for the result line (ANGLES_RESULT_LINE_SIZE) and for a coordinate
  // text of the longest accepted length (255 bytes) and more.
  const LINE_ROOM = 112;
  const TEXT_ROOM = 256;
  // Room for the longest line of angles_explain and its NUL
  // (ANGLES_EXPLAIN_SIZE).
  const EXPLAIN_ROOM = 2048;

  const encoder = new TextEncoder();
  const decoder = new TextDecoder('utf-8');

  let wasm = null; // the loaded module
  let loading = null; // the promise of init()
  // Addresses in the module's memory, allocated once.
  let points = 0; // 6 coordinates, then uX and uY, then a length and a value
  let line = 0;
  let text = 0;
  let explanation = 0;
  let blockIn = 0;
  let blockOut = 0;
  const statusTexts = new Map();

  function cString(address) {
    const heap = wasm.HEAPU8;
    let end = address;
    while (heap[end] !== 0) ++end;
    return decoder.decode(heap.subarray(address, end));
  }

  function allocate(size) {
    const address = wasm._malloc(size);
    if (address === 0) throw new Error('angles: the WebAssembly module has no memory left');
    return address;
  }

  function bind(module) {
    wasm = module;
    const library = cString(wasm._angles_version());
    if (library !== version) {
      wasm = null;
      throw new Error(
        `angles: the WebAssembly module is version ${library}, the package ${version}`,
      );
    }
    points = allocate(48);
    line = allocate(LINE_ROOM);
    text = allocate(TEXT_ROOM);
    explanation = allocate(EXPLAIN_ROOM);
    blockIn = allocate(BLOCK_BYTES);
    blockOut = allocate(BLOCK_MOVES * 2 * 4);
  }

  // Loads the module; resolves once every other function may be called. Every
  // call returns the same promise (a failed load may be tried again).
  function init() {
    if (loading === null) {
      loading = Promise.resolve()
        .then(() => createAnglesModule())
        .then(bind)
        .catch((error) => {
          loading = null;
          throw error;
        });
    }
    return loading;
  }

  function loaded() {
    if (wasm === null) {
      throw new Error('angles: the WebAssembly module is not loaded: call and await init() first');
    }
    return wasm;
  }

  function statusText(status) {
    if (!statusTexts.has(status))
      statusTexts.set(status, cString(wasm._angles_status_text(status)));
    return statusTexts.get(status);
  }

  // A status other than OK from a computation: none is possible for 32-bit
  // coordinates, but the library may report one, and it is not hidden.
  function computationFailed(status) {
    return new Error(`angles: ${statusText(status)} (status ${status})`);
  }

  function describe(value) {
    if (typeof value === 'string')
      return JSON.stringify(value.length > 40 ? `${value.slice(0, 40)}...` : value);
    if (typeof value === 'bigint') return `${value}n`;
    if (typeof value === 'symbol') return value.toString();
    return String(value);
  }

  // A 32-bit integer, or why not: TypeError for anything that is not an
  // integer number, RangeError for an integer outside the 32-bit range.
  function checkCoordinate(value, where) {
    if (typeof value !== 'number') {
      throw new TypeError(`${where} is not a number: ${describe(value)} (${typeof value})`);
    }
    if (!Number.isInteger(value)) throw new TypeError(`${where} is not an integer: ${value}`);
    if (value < INT32_MIN || value > INT32_MAX) {
      throw new RangeError(`${where} is outside the 32-bit range: ${value}`);
    }
    return value;
  }

  // The typed arrays' own accessors, taken once: they read a typed array's
  // internal slots, so no getter of the caller's (an own property, a
  // subclass, a Proxy) runs in their place.
  const typedArrayPrototype = Object.getPrototypeOf(Int32Array.prototype);
  const slotGetter = (prototype, key) => Object.getOwnPropertyDescriptor(prototype, key).get;
  const typedArrayKind = slotGetter(typedArrayPrototype, Symbol.toStringTag);
  const typedArrayLength = slotGetter(typedArrayPrototype, 'length');
  const typedArrayBuffer = slotGetter(typedArrayPrototype, 'buffer');
  const typedArrayByteOffset = slotGetter(typedArrayPrototype, 'byteOffset');
  const typedArrayKeys = typedArrayPrototype.keys;
  const arrayBufferByteLength = slotGetter(ArrayBuffer.prototype, 'byteLength');

  // The kind of a typed array ('Int32Array', ...), or undefined for any other
  // value. A typed array whose buffer was detached (transferred to a worker,
  // or by structuredClone) or shrunk from under it reads as empty; it is a
  // TypeError here instead, for it holds no values at all.
  function typedArrayOf(value, name) {
    const kind = typedArrayKind.call(value);
    if (kind === undefined) return undefined;
    try {
      typedArrayKeys.call(value); // throws for exactly those two
    } catch {
      throw new TypeError(`${name} is a view of a detached ArrayBuffer (or of one shrunk below it)`);
    }
    return kind;
  }

  // A SharedArrayBuffer may be written by another thread at any time.
  function isShared(buffer) {
    try {
      arrayBufferByteLength.call(buffer);
      return false;
    } catch {
      return true;
    }
  }

  // A point's three coordinates, each read once and checked.
  function readPoint(point, name) {
    if (point === null || typeof point !== 'object') {
      throw new TypeError(`${name} is not an array of three integers`);
    }
    const length = typedArrayOf(point, name) ? typedArrayLength.call(point) : point.length;
    if (typeof length !== 'number') throw new TypeError(`${name} is not an array of three integers`);
    if (length !== 3) throw new RangeError(`${name} has ${length} coordinates where 3 are expected`);
    const values = [0, 0, 0];
    for (let i = 0; i < 3; ++i) values[i] = checkCoordinate(point[i], `${name}[${i}]`);
    return values;
  }

  // The two points at `points`, as the C interface takes them. Both are read
  // before anything is stored: a getter of the caller's that calls the
  // package again uses the same memory.
  function storePoints(start, end) {
    const first = readPoint(start, 'start');
    const second = readPoint(end, 'end');
    const heap = wasm.HEAP32;
    const at = points >> 2;
    for (let i = 0; i < 3; ++i) {
      heap[at + i] = first[i];
      heap[at + 3 + i] = second[i];
    }
  }

  // uX and uY of the move from start = [x1, y1, z1] to end = [x2, y2, z2].
  function computeAngles(start, end) {
    loaded();
    storePoints(start, end);
    const status = wasm._angles_compute(points, points + 12, points + 24, points + 28);
    if (status !== OK) throw computationFailed(status);
    const heap = wasm.HEAP32;
    return { uX: heap[(points >> 2) + 6], uY: heap[(points >> 2) + 7] };
  }

  // The moves of a view (a typed array of the package's own, on the
  // caller's buffer) copied into Int32Array blocks of their own, one `set`
  // each: for a shared buffer, which another thread may write during the
  // call, for narrower integers, and for an output that writes over the
  // moves (the angles of one block would otherwise overwrite the
  // coordinates of a later one before they were read).
  function copiedBlocks(view, count) {
    const blocks = [];
    for (let first = 0; first < count; first += BLOCK_MOVES) {
      const block = new Int32Array(6 * Math.min(BLOCK_MOVES, count - first));
      block.set(view.subarray(6 * first, 6 * first + block.length));
      blocks.push(block);
    }
    return blocks;
  }

  // The typed arrays whose every element is a 32-bit integer, which
  // Int32Array's `set` widens as it copies: no element needs a check.
  const narrowKinds = { Int8Array, Uint8Array, Uint8ClampedArray, Int16Array, Uint16Array };

  // The most moves computeMany takes: 4294967292 coordinates, the largest
  // multiple of 6 below 2^32, since no Array holds more than 2^32 - 1
  // elements. A longer length is an array-like's claim (the results alone
  // would be 5.7 GB), refused before anything is read or allocated.
  const MAX_MOVES = Math.floor(4294967295 / 6);

  // The moves of computeMany as { count, blocks }: every coordinate read
  // once, checked and copied into blocks of the package's own (BLOCK_MOVES
  // moves each, allocated only as the reading gets to them) before the module
  // is touched. So no getter of the caller's (a Proxy's, an accessor) can
  // change the moves, or reach the module's memory while they are being
  // computed, even one that calls the package again. An Int32Array
  // of a buffer of its own is the one input nothing can change during the
  // call (no code of anyone else runs until it returns), so it is read in
  // place ({ count, view }) instead of being copied whole; one on a shared
  // buffer, and a typed array of narrower integers, hold nothing but 32-bit
  // integers either, and are copied a block at a time with no check.
  function readMoves(moves) {
    if (moves === null || typeof moves !== 'object') {
      throw new TypeError('moves is not an Int32Array or an array of integers');
    }
    const kind = typedArrayOf(moves, 'moves');
    const length = kind ? typedArrayLength.call(moves) : moves.length;
    if (typeof length !== 'number') {
      throw new TypeError('moves is not an Int32Array or an array of integers');
    }
    if (!Number.isInteger(length) || length < 0) {
      throw new RangeError(`moves has a length of ${length}, which is no count of coordinates`);
    }
    if (length % 6 !== 0) {
      throw new RangeError(`moves has ${length} coordinates, not a multiple of 6`);
    }
    const count = length / 6;
    if (count > MAX_MOVES) {
      throw new RangeError(
        `moves has ${length} coordinates, more than the ${6 * MAX_MOVES} any array can hold`,
      );
    }
    if (kind === 'Int32Array') {
      const buffer = typedArrayBuffer.call(moves);
      const view = new Int32Array(buffer, typedArrayByteOffset.call(moves), length);
      return isShared(buffer) ? { count, blocks: copiedBlocks(view, count) } : { count, view };
    }
    if (kind && Object.hasOwn(narrowKinds, kind)) {
      const view = new narrowKinds[kind](typedArrayBuffer.call(moves), typedArrayByteOffset.call(moves), length);
      return { count, blocks: copiedBlocks(view, count) };
    }
    const blocks = [];
    for (let first = 0; first < count; first += BLOCK_MOVES) {
      const n = Math.min(BLOCK_MOVES, count - first);
      const from = 6 * first;
      const block = new Int32Array(6 * n);
      for (let i = 0; i < 6 * n; ++i) {
        const value = moves[from + i];
        // A 32-bit integer as it is (-0 too, stored as 0); anything else
        // is checked, for the error that names it.
        block[i] = typeof value === 'number' && (value | 0) === value
          ? value
          : checkCoordinate(value, `moves[${from + i}]`);
      }
      blocks.push(block);
    }
    return { count, blocks };
  }

  // The caller's array for the angles of `count` moves: an Int32Array of
  // 2 * count elements, not detached. Checked after the moves are read, so
  // that no getter of theirs can detach or shrink it while it is written.
  function checkOutput(output, count) {
    if (typedArrayOf(output, 'output') !== 'Int32Array') {
      throw new TypeError(`output is not an Int32Array: ${describe(output)}`);
    }
    const length = typedArrayLength.call(output);
    if (length !== 2 * count) {
      throw new RangeError(`output has ${length} elements where the ${count} moves need ${2 * count}`);
    }
    return output;
  }

  // Whether the views a and b (of Int32Array, read from their own slots)
  // share bytes.
  function overlapping(a, b) {
    if (typedArrayBuffer.call(a) !== typedArrayBuffer.call(b)) return false;
    const aStart = typedArrayByteOffset.call(a);
    const bStart = typedArrayByteOffset.call(b);
    return aStart < bStart + 4 * typedArrayLength.call(b) && bStart < aStart + 4 * typedArrayLength.call(a);
  }

  // The angles of n moves: moves holds 6n coordinates (x1, y1, z1, x2, y2, z2
  // of each move), an Int32Array or any array of integers; the result is an
  // Int32Array of 2n angles (uX, uY of each move): `output` when it is given
  // (an Int32Array of exactly 2n elements, which a caller may use again for
  // call after call: a new array's memory costs more than the copy into it,
  // for the system gives it page by page as it is first written), else a
  // new one.
  function computeMany(moves, output) {
    loaded();
    const { count, view: inPlace, blocks: copied } = readMoves(moves);
    const angles = output === undefined ? new Int32Array(2 * count) : checkOutput(output, count);
    // Moves read in place under the output are copied first.
    const overwritten = inPlace !== undefined && output !== undefined && overlapping(inPlace, output);
    const view = overwritten ? undefined : inPlace;
    const blocks = overwritten ? copiedBlocks(inPlace, count) : copied;
    // Nothing in the loop allocates in the module, so its memory (and this
    // view of it) stays where it is.
    const heap = wasm.HEAP32;
    for (let first = 0; first < count; first += STEP_MOVES) {
      const n = Math.min(STEP_MOVES, count - first);
      const at = first % BLOCK_MOVES;
      const source = view
        ? view.subarray(6 * first, 6 * (first + n))
        : blocks[(first - at) / BLOCK_MOVES].subarray(6 * at, 6 * (at + n));
      heap.set(source, blockIn >> 2);
      const status = wasm._angles_compute_many(blockIn, n, blockOut, 0);
      if (status !== OK) throw computationFailed(status);
      angles.set(heap.subarray(blockOut >> 2, (blockOut >> 2) + 2 * n), 2 * first);
    }
    return angles;
  }

  // The value of a coordinate written as angles reads its arguments (the text
  // is taken as its UTF-8 bytes); a SyntaxError saying why for any other text.
  function parseCoordinate(coordinate) {
    loaded();
    if (typeof coordinate !== 'string') {
      throw new TypeError(
        `the coordinate is not a string: ${describe(coordinate)} (${typeof coordinate})`,
      );
    }
    const bytes = encoder.encode(coordinate);
    const address = bytes.length <= TEXT_ROOM ? text : allocate(bytes.length);
    let status;
    try {
      wasm.HEAPU8.set(bytes, address);
      status = wasm._angles_parse_coordinate(address, bytes.length, points + 36);
    } finally {
      if (address !== text) wasm._free(address);
    }
    if (status === OK) return wasm.HEAP32[(points + 36) >> 2];
    throw new SyntaxError(`${describe(coordinate)} is not a coordinate: ${statusText(status)}`);
  }

  // The line angles prints for the move, without its CR LF.
  function resultLine(start, end) {
    loaded();
    storePoints(start, end);
    const status = wasm._angles_result_line(points, points + 12, line, LINE_ROOM, points + 32);
    if (status !== OK) throw computationFailed(status);
    const length = wasm.HEAPU32[(points + 32) >> 2];
    // The line ends in CR LF, which the caller's line handling adds.
    return decoder.decode(wasm.HEAPU8.subarray(line, line + length - 2));
  }

  // The library's own account of the move (angles_explain): every value on
  // the way to its angles, the object of the line angles-batch --explain
  // writes for it. Its integers are numbers (every one below 2^53 in
  // magnitude); the exact squared length of each plane is a string of
  // digits, the 80-bit fields and the decimals are strings, as the library
  // writes them, so that nothing is rounded again.
  function explain(start, end) {
    loaded();
    storePoints(start, end);
    const status = wasm._angles_explain(points, points + 12, explanation, EXPLAIN_ROOM, points + 32);
    if (status !== OK) throw computationFailed(status);
    const length = wasm.HEAPU32[(points + 32) >> 2];
    return JSON.parse(decoder.decode(wasm.HEAPU8.subarray(explanation, explanation + length)));
  }

  const { BatchConverter, convertLines } = defineConverter({
    loaded,
    allocate,
    block: () => blockIn,
    blockBytes: BLOCK_BYTES,
    typedArrayOf,
  });

  return {
    init,
    computeAngles,
    computeMany,
    parseCoordinate,
    resultLine,
    explain,
    convertLines,
    BatchConverter,
    version,
  };
});
