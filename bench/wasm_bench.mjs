// computeMany of the npm package (the library in WebAssembly) on random
// in-domain moves, beside the plain JavaScript formula a Node user would
// write (Math.acos on unscaled double differences, as
// bench/numpy_pipeline.py does in numpy) on the same moves in the same run.
//
//   node bench/wasm_bench.mjs [MOVES]       (default 10^7; the package from
//                                            build/wasm/npm, or ANGLES_NPM_DIR)
//
// Prints moves per second of each, the best of three runs after a warm-up,
// and how many moves the formula gets wrong: it scales nothing, takes no
// truncated integer plane length and rounds in doubles, so some truncated
// degrees come out one apart.
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const packageDir = process.env.ANGLES_NPM_DIR || path.join(here, '..', 'build', 'wasm', 'npm');
const angles = createRequire(import.meta.url)(packageDir);

const count = Number(process.argv[2] || 1e7);
const RUNS = 3;

// Random moves whose differences lie in the domain (dx^2 + dz^2 <= 32767,
// dy^2 + dz^2 <= 32767), from starts anywhere in the coordinate range the
// domain allows; xorshift32, so every run measures the same moves.
function domainMoves(n) {
  let state = 0x9e3779b9;
  const next = () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) / 4294967296;
  };
  const between = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  const moves = new Int32Array(6 * n);
  for (let i = 0; i < n; ++i) {
    const dz = between(-181, 181);
    const reach = Math.floor(Math.sqrt(32767 - dz * dz));
    const x = between(-8388608, 8388607 - 181);
    const y = between(-8388608, 8388607 - 181);
    const z = between(-8388608, 8388607 - 181);
    moves.set([x, y, z, x + between(-reach, reach), y + between(-reach, reach), z + dz], 6 * i);
  }
  return moves;
}

function planeAngle(side, z) {
  // Exact in doubles for in-domain differences (below 2^53); Math.hypot
  // gives the same and is slower.
  const length = Math.sqrt(side * side + z * z);
  if (length === 0) return 0;
  const angle = Math.trunc((Math.acos(z / length) * 180) / Math.PI);
  return side < 0 ? 360 - angle : angle;
}

// The formula, with the program's fold and special cases.
function formulaMany(moves) {
  const n = moves.length / 6;
  const out = new Int32Array(2 * n);
  for (let i = 0; i < n; ++i) {
    const m = 6 * i;
    const dz = moves[m + 5] - moves[m + 2];
    const uY = planeAngle(moves[m + 3] - moves[m], dz);
    let uX = planeAngle(moves[m + 4] - moves[m + 1], dz);
    if (uY >= 180) uX = uX > 180 ? (uX % 90) + 180 : uX % 90;
    if (uX === 180 && uY === 270) uX = 225;
    else if (uX === 90 && uY === 90) uX = 45;
    out[2 * i] = uX;
    out[2 * i + 1] = uY;
  }
  return out;
}

function bestRate(compute, moves) {
  compute(moves.subarray(0, 6 * Math.min(count, 100000))); // warm-up
  let best = 0;
  let result = null;
  for (let run = 0; run < RUNS; ++run) {
    const start = process.hrtime.bigint();
    result = compute(moves);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    best = Math.max(best, count / seconds);
  }
  return { rate: best, result };
}

await angles.init();
const moves = domainMoves(count);
const library = bestRate(angles.computeMany, moves);
const formula = bestRate(formulaMany, moves);
let wrong = 0;
for (let i = 0; i < count; ++i) {
  if (
    library.result[2 * i] !== formula.result[2 * i] ||
    library.result[2 * i + 1] !== formula.result[2 * i + 1]
  ) {
    ++wrong;
  }
}
const millions = (rate) => `${(rate / 1e6).toFixed(2)} M moves/s`;
console.log(`node ${process.version}, ${count} random in-domain moves, best of ${RUNS}`);
console.log(`  computeMany (WebAssembly, exact digits)  ${millions(library.rate)}`);
console.log(`  Math.acos formula (JavaScript doubles)   ${millions(formula.rate)}`);
console.log(
  `  moves where the formula differs          ${wrong} (${((100 * wrong) / count).toFixed(2)} %)`,
);
