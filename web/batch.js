// What the page sets and reads of a conversion of moves. The conversion
// itself is angles-batch's own stream in the package (one BatchConverter for
// the whole input, in its worker: see worker.js): the numbering of the
// lines, the CSV header, the byte-order mark, the cap on the messages and
// the exit status all come from the program, and nothing here redoes them.

// The bytes the worker hands to the converter at a time. The converter takes
// pieces cut anywhere, so the size only sets how often the page hears of
// progress; the drop zone's data-piece-size attribute may set another (the
// test converts files in pieces down to a byte each).
const PIECE_SIZE = 1 << 20;

// The piece size named by `text` (a data attribute's value), or PIECE_SIZE
// when it names no whole number of bytes from 1 up.
function pieceSizeOf(text) {
  const size = Number(text);
  return Number.isSafeInteger(size) && size >= 1 ? size : PIECE_SIZE;
}

// The number of rejected lines, read from the program's messages: one line
// for each of the first 100, and past them a closing line that gives the
// count in all.
function rejectedCount(messages) {
  const closing = /\((\d+) rejected in all\)\n$/.exec(messages);
  if (closing) return Number(closing[1]);
  let count = 0;
  for (let at = messages.indexOf('\n'); at >= 0; at = messages.indexOf('\n', at + 1)) ++count;
  return count;
}
