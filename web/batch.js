// A file of moves cut into pieces of whole lines, converted by several
// workers at once, and joined again into what angles-batch --csv writes for
// the whole file: the same bytes, the same messages.
//
// Each piece goes through the package's own conversion (the program's
// stream, in a worker: anglesWorkerMain) as if it were an input of its own,
// named "-". Joining undoes what that changes, and nothing else:
//  - every piece after the first is handed over behind one LF, so that its
//    first bytes are never taken for the byte-order mark that only the
//    input's start may carry; the blank line this adds gives one row of
//    commas and no message, and is dropped again with the piece's header;
//  - a piece numbers its lines from its own start: its messages are
//    renumbered from the lines before it, and named with the file's name;
//  - a piece names its first 100 rejected lines and counts the rest; the
//    file as a whole names its first 100 and counts the rest in one closing
//    message, as angles-batch does.
// All functions here are pure, so that the page's test reaches them through
// the page, on files that cut pieces at many places.

const PIECE_SIZE = 1 << 20;
const SHOWN_MESSAGES = 100;
const LINE_FEED = 10;
// The CSV row of a blank line.
const BLANK_ROW = ',,,,,,,\n';

// [start, end) byte ranges of whole lines, each about `size` bytes (more for
// a longer line), covering all of `bytes` (one empty range for no bytes).
// Every range but the last ends just past an LF.
function pieceRanges(bytes, size = PIECE_SIZE) {
  const ranges = [];
  let start = 0;
  while (start < bytes.length) {
    let end = bytes.length;
    if (start + size < bytes.length) {
      const last = bytes.lastIndexOf(LINE_FEED, start + size - 1);
      const next = last >= start ? last : bytes.indexOf(LINE_FEED, start + size);
      if (next >= 0) end = next + 1;
    }
    ranges.push([start, end]);
    start = end;
  }
  // An empty input is one empty piece, which still gives the CSV header.
  if (ranges.length === 0) ranges.push([0, 0]);
  return ranges;
}

// The bytes a worker converts for the piece `range` of `bytes`: a copy of
// its own (to hand over to the worker), behind one LF unless it is the
// input's start.
function pieceInput(bytes, range) {
  const [start, end] = range;
  const lead = start === 0 ? 0 : 1;
  const input = new Uint8Array(lead + end - start);
  if (lead) input[0] = LINE_FEED;
  input.set(bytes.subarray(start, end), lead);
  return input;
}

// The number of lines that end in `bytes` (its LFs). The workers run it on
// their pieces too, from its text, so it names no constant of this file.
function countLineFeeds(bytes) {
  let count = 0;
  for (let at = 0; at < bytes.length; ++at) count += bytes[at] === 10 ? 1 : 0;
  return count;
}

// The output of a piece less its first `lines` lines.
function dropLines(output, lines) {
  let at = 0;
  for (let line = 0; line < lines; ++line) at = output.indexOf(LINE_FEED, at) + 1;
  return output.subarray(at);
}

const LINE_MESSAGE = /^angles-batch: -:(\d+): (.*)$/;
const CLOSING_MESSAGE = /^angles-batch: \d+ more rejected lines not shown \((\d+) rejected in all\)$/;

// The messages of a piece: {lines: [{line, reason}], rejected}, with `line`
// counted in the piece's input (so from its leading LF, where it has one).
function readMessages(text) {
  const lines = [];
  let closingCount = null;
  for (const message of text.split('\n').slice(0, -1)) {
    const rejection = LINE_MESSAGE.exec(message);
    const closing = CLOSING_MESSAGE.exec(message);
    if (rejection) lines.push({ line: Number(rejection[1]), reason: rejection[2] });
    else if (closing) closingCount = Number(closing[1]);
    else throw new Error(`an unexpected message from the conversion: ${message}`);
  }
  return { lines, rejected: closingCount ?? lines.length };
}

// What angles-batch --csv writes for the input named `name`, from the
// results of its pieces, in order: each {output (Uint8Array), messages
// (string), inputLineFeeds, outputLineFeeds} as a worker converted
// pieceInput(bytes, range), with the LFs counted in its input and output.
// Gives {pieces (Uint8Array[]), messages (string), rejected, rows}.
function joinPieces(name, results) {
  const pieces = [];
  const shown = [];
  let rejected = 0;
  let rows = 0;
  let linesBefore = 0;
  let header = null;
  results.forEach((result, index) => {
    // A piece after the first begins with the LF that pieceInput put there:
    // line 1 of its messages, and the header and a blank row of its output.
    const lead = index === 0 ? 0 : 1;
    const output = dropLines(result.output, 1 + lead);
    const dropped = new TextDecoder().decode(result.output.subarray(0, result.output.length - output.length));
    if (index === 0) header = dropped;
    else if (dropped !== header + BLANK_ROW) throw new Error(`a piece began with ${JSON.stringify(dropped)}`);
    pieces.push(index === 0 ? result.output : output);
    rows += result.outputLineFeeds - 1 - lead;
    const messages = readMessages(result.messages);
    for (const { line, reason } of messages.lines) {
      if (shown.length === SHOWN_MESSAGES) break;
      shown.push(`angles-batch: ${name}:${linesBefore + line - lead}: ${reason}\n`);
    }
    rejected += messages.rejected;
    linesBefore += result.inputLineFeeds - lead;
  });
  if (rejected > SHOWN_MESSAGES) {
    shown.push(`angles-batch: ${rejected - SHOWN_MESSAGES} more rejected lines not shown (${rejected} rejected in all)\n`);
  }
  return { pieces, messages: shown.join(''), rejected, rows };
}
