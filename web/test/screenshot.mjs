// The page's picture for the README: one move (the fold and a special case
// both apply), the form, the picture and the steps, as headless Chromium
// shows them.
//
// Usage (from web/test, after the page is built): node screenshot.mjs [PNG]
//   PNG: where to write it (default docs/page.png in the repository)
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, openPage, webDir } from './support.mjs';

const target = process.argv[2] ?? join(webDir, '..', 'docs', 'page.png');
const browser = await launchBrowser();
try {
  const page = await openPage(browser, `${pathToFileURL(join(webDir, 'index.html')).href}#move=0,0,0,-1,-1,0`);
  await page.setViewport({ width: 820, height: 900 });
  const bottom = await page.$eval('#move-figure', (figure) => figure.getBoundingClientRect().bottom);
  await page.screenshot({ path: target, clip: { x: 0, y: 0, width: 820, height: Math.ceil(bottom) + 12 } });
  console.log(`${target}: the page for [0,0,0] => [-1,-1,0]`);
} finally {
  await browser.close();
}
