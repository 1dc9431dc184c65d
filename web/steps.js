// From a move's two plane angles to the pair the library gives, in words.
//
// Every number shown comes from the package: the heading uY and the final uX
// from computeAngles on the move itself, the y-z plane angle from
// computeAngles on a second move (pitchPlaneAngle). The fold and the special
// cases are restated here only to tell a person which of them turned the
// plane angle into the final uX; a pair that they do not explain is said to
// be so, never papered over.

const LARGEST_COORDINATE = 2147483647;

// The y-z plane angle of the move, before the fold: computeAngles' uX for a
// move with the same y and z coordinates and an x difference chosen so that
// its heading is below 180 (no fold) and not 90 (no special case). With
// dZ >= 0 that is no x difference (a heading of 0); with dZ < 0 an x
// difference as long as |dZ|, at most 2^31 - 1, which puts the heading
// between 134 and 154 degrees. dZ of two 32-bit values is exact in a double.
// Points are [x, y, z], as the package takes them.
function pitchPlaneAngle(computeAngles, start, end) {
  const dz = end[2] - start[2];
  const x = dz >= 0 ? 0 : Math.min(-dz, LARGEST_COORDINATE);
  return computeAngles([0, start[1], start[2]], [x, end[1], end[2]]).uX;
}

// Which steps applied between the y-z plane angle `pitch` and the library's
// `result` ({uX, uY}): {fold, afterFold, special, explained, sentences},
// with `special` one of 'none', 'uX180-uY270', 'uX90-uY90'.
function describeSteps(pitch, result) {
  const { uX, uY } = result;
  const fold = uY >= 180;
  const afterFold = fold ? (pitch > 180 ? (pitch % 90) + 180 : pitch % 90) : pitch;
  const sentences = [
    `Heading uY = ${uY}\u00b0: the move seen in the x-z plane, turned from +Z toward +X.`,
    `Pitch: the move seen in the y-z plane is at ${pitch}\u00b0 from +Z toward +Y.`,
  ];
  if (fold) {
    const rule = pitch > 180 ? `${pitch} is above 180, so uX = ${pitch} mod 90 + 180` : `uX = ${pitch} mod 90`;
    sentences.push(`The fold applied, because uY is 180 or more: ${rule} = ${afterFold}.`);
  } else {
    sentences.push('No fold, because uY is below 180.');
  }
  let special = 'none';
  if (afterFold === 180 && uY === 270) special = 'uX180-uY270';
  else if (afterFold === 90 && uY === 90) special = 'uX90-uY90';
  if (special === 'uX180-uY270') {
    sentences.push('Special case: uX = 180 with uY = 270 gives uX = 225.');
  } else if (special === 'uX90-uY90') {
    sentences.push('Special case: uX = 90 with uY = 90 gives uX = 45.');
  } else {
    sentences.push('No special case.');
  }
  const expected = { none: afterFold, 'uX180-uY270': 225, 'uX90-uY90': 45 }[special];
  const explained = expected === uX;
  sentences.push(
    explained ? `So uX = ${uX}.` : `The library gives uX = ${uX}, which these steps do not explain.`,
  );
  return { fold, afterFold, special, explained, sentences };
}
