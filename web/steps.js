// The library's own account of a move, shown as it gives it: the package's
// explain() (the library's explainMove, in the WebAssembly module) for every
// value from the differences to the final pair. Nothing here computes or
// restates a step; the page only lays the values out, in both the forms the
// library gives an extended value (its 80 bits and its decimal), and words
// around them.

const PLANES = [
  { key: 'heading', side: 'dX', title: 'x-z plane: heading uY' },
  { key: 'pitch', side: 'dY', title: 'y-z plane: pitch, before the fold' },
];

// The 80 bits of an extended value as the library gives them: sign, biased
// exponent and significand (the integer bit explicit), in hexadecimal.
function bitsText(value) {
  return `sign ${value.sign}, exponent ${value.exponent}, significand ${value.significand}`;
}

// The distance of `offset` (the library's degrees - nearest, an exact
// decimal text) from zero, as text: the text without its sign.
function magnitudeText(offset) {
  return offset.startsWith('-') ? offset.slice(1) : offset;
}

// One cell's content: [{text, part}], `part` naming what it shows (for the
// page's test and its style).
function planeCells(plane) {
  const extended = (value) =>
    value === null
      ? [{ text: 'none: no move in this plane', part: 'none' }]
      : [
          { text: value.decimal, part: 'decimal' },
          { text: bitsText(value), part: 'bits' },
        ];
  const nearness =
    plane.nearest === null
      ? [{ text: 'none: no move in this plane', part: 'none' }]
      : [
          { text: String(plane.nearest), part: 'nearest' },
          { text: plane.offset, part: 'offset' },
          {
            text: `${magnitudeText(plane.offset)} from ${plane.nearest}, where the truncated digit changes`,
            part: 'distance',
          },
        ];
  return {
    difference: [{ text: `${plane.side}, ${plane.z}`, part: 'value' }],
    scaled: [{ text: `${plane.scaledSide}, ${plane.scaledZ}`, part: 'value' }],
    sum: [{ text: plane.sum, part: 'value' }],
    distance: [{ text: String(plane.distance), part: 'value' }],
    ratio: extended(plane.ratio),
    radians: extended(plane.radians),
    degrees: extended(plane.degrees),
    truncated: [{ text: String(plane.truncated), part: 'value' }],
    nearest: nearness,
    mirror: [{ text: plane.mirrored ? 'yes: the side difference is negative' : 'no', part: 'value' }],
    angle: [{ text: String(plane.angle), part: 'value' }],
    double: [
      { text: String(plane.double), part: 'value' },
      { text: plane.doubleDiffers ? 'another digit' : 'the same digit', part: 'verdict', marked: plane.doubleDiffers },
    ],
  };
}

// The rows of the table, in the library's order of the steps.
const ROWS = [
  ['difference', (side) => `Difference (${side}, dZ), end minus start`],
  ['scaled', () => 'Scaled differences (fixed point)'],
  ['sum', () => 'Squared length of the plane, exact'],
  ['distance', () => 'Its integer square root, truncated'],
  ['ratio', () => 'Ratio: scaled dZ / root (80-bit)'],
  ['radians', () => 'Arc cosine, radians (80-bit)'],
  ['degrees', () => 'Degrees (80-bit)'],
  ['truncated', () => 'Truncated to a whole degree'],
  ['nearest', () => 'Nearest whole degree; degrees minus it; the distance'],
  ['mirror', () => 'Mirrored (360 minus the truncated degree)'],
  ['angle', () => 'The plane angle'],
  ['double', () => 'The double formula trunc(degrees(acos(c / hypot(d, c)))), mirrored alike'],
];

function element(name, attributes = {}, children = []) {
  const made = document.createElement(name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, String(value));
  made.append(...children);
  return made;
}

function showTable(explanation) {
  const cells = Object.fromEntries(PLANES.map(({ key }) => [key, planeCells(explanation[key])]));
  const body = document.getElementById('explain-rows');
  body.replaceChildren(
    ...ROWS.map(([step, label]) =>
      element('tr', { 'data-step': step }, [
        element('th', { scope: 'row' }, [label('dX / dY')]),
        ...PLANES.map(({ key }) =>
          element(
            'td',
            { 'data-plane': key, 'data-step': step },
            cells[key][step].map(({ text, part, marked }) =>
              element('span', { class: `part part-${part}${marked ? ' marked' : ''}`, 'data-part': part }, [text]),
            ),
          ),
        ),
      ]),
    ),
  );
}

// A note for each plane where the usual double formula gives another digit
// than the library's 80-bit sequence, with how near the library's degrees
// came to a whole degree.
function doubleNotes(explanation) {
  return PLANES.filter(({ key }) => explanation[key].doubleDiffers).map(({ key, title }) => {
    const plane = explanation[key];
    return (
      `${title}: the usual double formula gives another digit, ${plane.double}\u00b0 where the ` +
      `library gives ${plane.angle}\u00b0. The library's 80-bit degrees are ${plane.degrees.decimal}, ` +
      `${magnitudeText(plane.offset)} from the whole degree ${plane.nearest}.`
    );
  });
}

// The steps after the planes, in words, from the library's own fields.
function stepSentences(explanation) {
  const { heading, pitch, fold } = explanation;
  const sentences = [
    `Heading uY = ${heading.angle}\u00b0: the move seen in the x-z plane, turned from +Z toward +X.`,
    `Pitch: the move seen in the y-z plane is at ${pitch.angle}\u00b0 from +Z toward +Y.`,
  ];
  if (fold.applied) {
    sentences.push(
      `The fold applied (uY = ${explanation.uY} is 180 or more): ${pitch.angle} leaves ` +
        `${fold.remainder} by 90, and uX after the fold is ${fold.uX}.`,
    );
  } else {
    sentences.push(`No fold (uY = ${explanation.uY} is below 180): uX is still ${fold.uX}.`);
  }
  const special = {
    none: 'No special case.',
    uX180uY270: 'Special case: uX = 180 with uY = 270 gives uX = 225.',
    uX90uY90: 'Special case: uX = 90 with uY = 90 gives uX = 45.',
  }[explanation.special];
  sentences.push(special ?? `The library names a special case this page does not know: ${explanation.special}.`);
  sentences.push(`So uX = ${explanation.uX} and uY = ${explanation.uY}.`);
  return sentences;
}

// The whole account of one move: the table, the notes on the double formula,
// and the steps after the planes; which steps applied, as data-* attributes
// for the test. `result` is computeAngles' pair for the same move, which the
// account's final pair must be.
function showExplanation(explanation, result) {
  const steps = document.getElementById('steps');
  steps.dataset.fold = String(explanation.fold.applied);
  steps.dataset.special = explanation.special;
  const agrees = explanation.uX === result.uX && explanation.uY === result.uY;
  steps.dataset.explained = String(agrees);
  const sentences = stepSentences(explanation);
  if (!agrees) {
    sentences.push(`computeAngles gives uX = ${result.uX}, uY = ${result.uY}, which this account does not.`);
  }
  steps.replaceChildren(...sentences.map((sentence) => element('li', {}, [sentence])));
  const notes = doubleNotes(explanation);
  const noteBox = document.getElementById('double-note');
  noteBox.hidden = notes.length === 0;
  noteBox.replaceChildren(...notes.map((note) => element('p', {}, [note])));
  document.getElementById('explanation').dataset.doubleDiffers = String(notes.length > 0);
  showTable(explanation);
}
