// Puts the angles package's built module into the page, as
// web/vendor/angles-package.js: a classic script that sets
// globalThis.anglesPackageSource to the module's text. The page and its
// worker import that text from blob URLs, which Chromium allows for a page
// opened as a file, where it refuses module scripts and module workers from
// file URLs; the same page then works from a static server too.
//
// Usage: node web/build.mjs [PACKAGE_DIR]   (default: the npm/ folder beside web/)
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const webDir = dirname(fileURLToPath(import.meta.url));

// The file an ES-module import of the package reaches, from its package.json.
function moduleEntry(manifest) {
  const root = manifest.exports && (manifest.exports['.'] ?? manifest.exports);
  const candidates = [
    typeof root === 'string' ? root : null,
    root && typeof root === 'object' ? (root.browser ?? root.import ?? root.default) : null,
    manifest.module,
    manifest.main,
  ];
  const entry = candidates.find((candidate) => typeof candidate === 'string');
  if (!entry) throw new Error('the package names no module entry');
  return entry;
}

const packageDir = resolve(process.argv[2] ?? join(webDir, '..', 'npm'));
const manifest = JSON.parse(readFileSync(join(packageDir, 'package.json'), 'utf8'));
const entryPath = join(packageDir, moduleEntry(manifest));
const source = readFileSync(entryPath, 'utf8');
const vendorDir = join(webDir, 'vendor');
mkdirSync(vendorDir, { recursive: true });
const script =
  `// Written by web/build.mjs from ${manifest.name} ${manifest.version} (${moduleEntry(manifest)}); do not edit.\n` +
  `globalThis.anglesPackageSource = ${JSON.stringify(source)};\n`;
writeFileSync(join(vendorDir, 'angles-package.js'), script);
console.log(`web/vendor/angles-package.js: ${manifest.name} ${manifest.version}, ${source.length} characters`);
