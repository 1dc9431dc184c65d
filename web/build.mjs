// Puts the built angles package into the page, as web/vendor/angles-package.js:
// a classic script defining anglesPackageFactory(), which returns the
// package's exports (init, computeAngles, ..., BatchConverter, version).
//
// Why a classic script and a factory: a page opened as a file may load
// neither a module script nor a module worker from a file URL (Chromium
// refuses both), but it may run classic scripts, and start a worker from a
// blob URL. The worker is given the factory's own text (Function.prototype
// .toString), so page and worker run the same package without fetching
// anything, whether the page was opened as a file or served.
//
// The package is CommonJS (its module holds the WebAssembly inside it), so
// each of its files is wrapped in a function of (module, exports, require),
// and require() resolves only the package's own files.
//
// Usage: node web/build.mjs [PACKAGE_DIR]
//   PACKAGE_DIR: the package as staged by the wasm build (default build/wasm/npm)
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const webDir = dirname(fileURLToPath(import.meta.url));

// './index.js' for 'index.js', as the package's require() calls name them.
function relativeName(file) {
  return file.startsWith('./') ? file : `./${file}`;
}

function wrappedFile(name, text) {
  return `    ${JSON.stringify(name)}: function (module, exports, require) {\n${text}\n    },\n`;
}

function factorySource(manifest, files, packageJson) {
  const entry = relativeName(manifest.main ?? 'index.js');
  return (
    'function anglesPackageFactory() {\n' +
    '  const sources = {\n' +
    files.map(({ name, text }) => wrappedFile(name, text)).join('') +
    '  };\n' +
    `  const data = { './package.json': ${packageJson} };\n` +
    '  const loaded = {};\n' +
    '  function require(name) {\n' +
    '    if (name in data) return data[name];\n' +
    '    if (!(name in loaded)) {\n' +
    "      if (!(name in sources)) throw new Error(`angles package: no file ${name}`);\n" +
    '      const module = { exports: {} };\n' +
    '      loaded[name] = module;\n' +
    '      sources[name].call(module.exports, module, module.exports, require);\n' +
    '    }\n' +
    '    return loaded[name].exports;\n' +
    '  }\n' +
    `  return require(${JSON.stringify(entry)});\n` +
    '}\n'
  );
}

const packageDir = resolve(process.argv[2] ?? join(webDir, '..', 'build', 'wasm', 'npm'));
const manifestText = readFileSync(join(packageDir, 'package.json'), 'utf8');
const manifest = JSON.parse(manifestText);
const scripts = (manifest.files ?? []).filter((file) => file.endsWith('.js'));
for (const file of scripts) {
  if (!existsSync(join(packageDir, file))) {
    throw new Error(`${join(packageDir, file)} is missing: build the package first (cmake --build --preset wasm)`);
  }
}
const files = scripts.map((file) => ({
  name: relativeName(file),
  text: readFileSync(join(packageDir, file), 'utf8'),
}));
const vendorDir = join(webDir, 'vendor');
mkdirSync(vendorDir, { recursive: true });
const header = `// Written by web/build.mjs from the ${manifest.name} package ${manifest.version}; do not edit.\n`;
writeFileSync(join(vendorDir, 'angles-package.js'), header + factorySource(manifest, files, manifestText.trim()));
console.log(`web/vendor/angles-package.js: ${manifest.name} ${manifest.version}, files ${scripts.join(', ')}`);
