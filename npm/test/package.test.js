'use strict';
// The tarball `npm pack` makes (ANGLES_NPM_TARBALL): what it holds, and the
// README's examples run from a project that installed it, through require
// and through import.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { packageDir, projectVersion } = require('./helpers.js');

function tarball() {
  const file = process.env.ANGLES_NPM_TARBALL;
  assert.ok(file, 'ANGLES_NPM_TARBALL names no tarball (scripts/test-wasm.sh sets it)');
  return path.resolve(file);
}

// The README's code blocks, in order.
function readmeExamples() {
  const readme = fs.readFileSync(path.join(packageDir, 'README.md'), 'utf8');
  return [...readme.matchAll(/```js\n([\s\S]*?)```/g)].map((m) => m[1]);
}

test('the tarball holds the package files and nothing else', () => {
  const listing = execFileSync('tar', ['-tzf', tarball()], { encoding: 'utf8' })
    .split('\n')
    .filter(Boolean);
  assert.deepEqual(listing.sort(), [
    'package/LICENSE',
    'package/README.md',
    'package/angles_wasm.js',
    'package/converter.js',
    'package/index.d.ts',
    'package/index.js',
    'package/index.mjs',
    'package/package.json',
  ]);
});

test("the tarball's package.json carries the project's version", () => {
  const manifest = JSON.parse(
    execFileSync('tar', ['-xzOf', tarball(), 'package/package.json'], { encoding: 'utf8' }),
  );
  assert.equal(manifest.version, projectVersion());
  assert.equal(path.basename(tarball()), `angles-${projectVersion()}.tgz`);
});

test('installed from the tarball, the README examples print what they say', () => {
  const project = fs.mkdtempSync(path.join(os.tmpdir(), 'angles-npm-'));
  try {
    fs.writeFileSync(
      path.join(project, 'package.json'),
      '{ "name": "scratch", "private": true }\n',
    );
    execFileSync(
      'npm',
      ['install', '--offline', '--no-audit', '--no-fund', '--loglevel=error', tarball()],
      {
        cwd: project,
        stdio: ['ignore', 'ignore', 'inherit'],
      },
    );
    const [commonjs, esModule] = readmeExamples();
    const manifest = JSON.parse(fs.readFileSync(path.join(packageDir, 'package.json'), 'utf8'));
    assert.ok(commonjs.includes("require('angles')"), 'the first example requires the package');
    assert.ok(esModule.includes("from 'angles'"), 'the second imports it');
    fs.writeFileSync(path.join(project, 'example.cjs'), commonjs);
    fs.writeFileSync(path.join(project, 'example.mjs'), esModule);
    const run = (file) =>
      execFileSync(process.execPath, [file], { cwd: project, encoding: 'utf8', stdio: 'pipe' });
    assert.equal(
      run('example.cjs'),
      [
        '{ uX: 45, uY: 90 }',
        '[0,0,0] => [3,4,0]: uX=45 uY=90',
        '31',
        'Int32Array(4) [ 44, 44, 180, 360 ]',
        'x1,y1,z1,x2,y2,z2,uX,uY',
        '0,0,0,3,4,0,45,90',
        ',,,,,,,',
        `${manifest.version} 1`,
        '',
      ].join('\n'),
    );
    assert.equal(run('example.mjs'), '{ uX: 36, uY: 225 }\n');
    // The ES module entry shares the CommonJS one's loaded module.
    fs.writeFileSync(
      path.join(project, 'both.mjs'),
      [
        "import { createRequire } from 'node:module';",
        "import { init, computeAngles } from 'angles';",
        "const required = createRequire(import.meta.url)('angles');",
        'await required.init();',
        'console.log(computeAngles === required.computeAngles, computeAngles([0, 0, 0], [1, 1, 1]).uX);',
        'await init();',
      ].join('\n'),
    );
    assert.equal(run('both.mjs'), 'true 44\n');
  } finally {
    fs.rmSync(project, { recursive: true, force: true });
  }
});
