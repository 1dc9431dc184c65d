'use strict';
// The whole domain through computeMany, against the digest the native
// builds give: the last line of the domain dump (tests/domain_dump.cpp), the
// number of moves and the FNV-1a digest of every move's uX and uY, which
// tests/check_domain_dump.sh compares with the `tail` line committed in
// tests/data/domain_dump.sha256. (The dump's other lines hold the unit's
// 80-bit degree values, which the package does not expose; the wasm build's
// domain_dump_digest test checks every byte of those.)
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { root, loadAngles } = require('./helpers.js');

const digests =
  process.env.ANGLES_DOMAIN_DIGESTS || path.join(root, 'tests', 'data', 'domain_dump.sha256');

const MAX_SQUARE = 32767;
const MAX_DIFFERENCE = 181;

function reach(c) {
  let r = 0;
  while ((r + 1) * (r + 1) + c * c <= MAX_SQUARE) ++r;
  return r;
}

// FNV-1a over 64 bits, the digest of domain_dump.cpp, in two 32-bit halves:
// each product of a half and the prime's low part (0x1B3) is below 2^41, so
// exact in a double; the prime's 2^40 moves the low half into the high one.
class Digest {
  constructor() {
    this.high = 0xcbf29ce4;
    this.low = 0x84222325;
  }

  addByte(byte) {
    const low = (this.low ^ byte) >>> 0;
    const product = low * 0x1b3;
    const carry = Math.floor(product / 4294967296);
    this.high = (this.high * 0x1b3 + carry + ((low << 8) >>> 0)) % 4294967296;
    this.low = product % 4294967296;
  }

  add(value) {
    let u = value >>> 0;
    for (let i = 0; i < 4; ++i, u >>>= 8) this.addByte(u & 0xff);
  }

  hex() {
    const half = (x) => x.toString(16).toUpperCase().padStart(8, '0');
    return half(this.high) + half(this.low);
  }
}

test('the FNV-1a digest: the published values for short inputs', () => {
  const cases = [
    ['', 'CBF29CE484222325'],
    ['a', 'AF63DC4C8601EC8C'],
    ['foobar', '85944171F73967E8'],
  ];
  for (const [text, expected] of cases) {
    const digest = new Digest();
    for (const byte of Buffer.from(text)) digest.addByte(byte);
    assert.equal(digest.hex(), expected, JSON.stringify(text));
  }
});

test("every move of the domain through computeMany: the native builds' digest", async () => {
  const angles = await loadAngles();
  const expected = /^tail (.*)$/m.exec(fs.readFileSync(digests, 'utf8'));
  assert.ok(expected, `${digests} has no tail line`);

  const BLOCK = 1 << 20;
  const block = new Int32Array(6 * BLOCK);
  const digest = new Digest();
  let moves = 0;
  let filled = 0;
  const flush = () => {
    const result = angles.computeMany(block.subarray(0, 6 * filled));
    for (const angle of result) digest.add(angle);
    moves += filled;
    filled = 0;
  };
  // In the dump's order: c, then a, then b; each move from the origin.
  for (let c = -MAX_DIFFERENCE; c <= MAX_DIFFERENCE; ++c) {
    const r = reach(c);
    for (let a = -r; a <= r; ++a) {
      for (let b = -r; b <= r; ++b) {
        block[6 * filled + 3] = a;
        block[6 * filled + 4] = b;
        block[6 * filled + 5] = c;
        if (++filled === BLOCK) flush();
      }
    }
  }
  flush();
  assert.equal(`moves ${moves} digest ${digest.hex()}`, expected[1]);
});
