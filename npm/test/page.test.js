'use strict';
// The package as a page loads it: angles_wasm.js, converter.js, then
// index.js, as plain scripts in a global scope with no require, module or
// process (a Node vm context standing in for a browser window). The global
// `angles` they define must give what the package gives in Node.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { packageDir, loadAngles } = require('./helpers.js');

// The package's scripts in the order a page loads them.
const SCRIPTS = ['angles_wasm.js', 'converter.js', 'index.js'];

function pageWithPackage() {
  const page = {
    TextEncoder,
    TextDecoder,
    WebAssembly,
    // A page fetches the module from its data: URL (Node's fetch reads those too).
    fetch,
    Response,
    FinalizationRegistry,
    setTimeout,
    clearTimeout,
    console,
  };
  page.window = page;
  page.self = page;
  vm.createContext(page);
  for (const script of SCRIPTS) {
    const file = path.join(packageDir, script);
    vm.runInContext(fs.readFileSync(file, 'utf8'), page, { filename: file });
  }
  return page;
}

test('as scripts of a page: the global angles, with the results of the Node package', async () => {
  const page = pageWithPackage();
  assert.equal(typeof page.require, 'undefined');
  const angles = page.angles;
  assert.equal(typeof angles, 'object', 'index.js defines the global angles');
  await angles.init();
  const node = await loadAngles();
  assert.equal(angles.version, node.version);
  assert.deepEqual({ ...angles.computeAngles([0, 0, 0], [3, 4, 0]) }, { uX: 45, uY: 90 });
  assert.equal(angles.resultLine([10, -3, 7], [7, 1, 4]), '[10,-3,7] => [7,1,4]: uX=36 uY=225');
  assert.equal(angles.parseCoordinate('$FFFFFFFF'), -1);
  const moves = [0, 0, 0, 1, 1, 1, 0, 0, 0, -1, -1, 52];
  assert.deepEqual([...angles.computeMany(moves)], [...node.computeMany(moves)]);
  const input = '\ufeff0 0 0 3 4 0\r\n1 2 3\n\n0 0 0 200 0 0';
  for (const csv of [false, true]) {
    const got = angles.convertLines(input, { csv });
    const expected = node.convertLines(input, { csv });
    assert.deepEqual(Buffer.from(got.output), Buffer.from(expected.output));
    assert.equal(got.messages, expected.messages);
    assert.equal(got.status, expected.status);
  }
});

// index.js needs both scripts before it, and says which one a page left
// out, defining no global angles.
const MISSING = [
  { script: 'angles_wasm.js', message: /loads angles_wasm\.js before index\.js/ },
  { script: 'converter.js', message: /loads converter\.js before index\.js/ },
];

for (const { script: missing, message } of MISSING) {
  test(`as scripts of a page without ${missing}: an error that says to load it first`, () => {
    const page = { TextEncoder, TextDecoder, FinalizationRegistry };
    page.window = page;
    vm.createContext(page);
    const before = SCRIPTS.filter((script) => script !== missing && script !== 'index.js');
    for (const script of before) {
      const file = path.join(packageDir, script);
      vm.runInContext(fs.readFileSync(file, 'utf8'), page, { filename: file });
    }
    const file = path.join(packageDir, 'index.js');
    assert.throws(() => vm.runInContext(fs.readFileSync(file, 'utf8'), page, { filename: file }), message);
    assert.equal(page.angles, undefined);
  });
}
