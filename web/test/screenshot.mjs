// The page's picture for the README: one move where the usual double formula
// gives another digit than the library (found by the library's explain over
// random moves of the domain: in the y-z plane the library's degrees are
// 23.9997199..., and the double formula's reach 24), with the form, the
// picture, the steps, the note and the table of the library's account, as
// headless Chromium shows them.
//
// Usage (from web/test, after the page is built): node screenshot.mjs [PNG]
//   PNG: where to write it (default docs/page.png in the repository)
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, openPage, webDir } from './support.mjs';

const MOVE = '553,-693,138,665,-632,275';
const target = process.argv[2] ?? join(webDir, '..', 'docs', 'page.png');
const browser = await launchBrowser();
try {
  const page = await openPage(browser, `${pathToFileURL(join(webDir, 'index.html')).href}#move=${MOVE}`);
  await page.setViewport({ width: 820, height: 900 });
  const bottom = await page.$eval('#explanation', (account) => account.getBoundingClientRect().bottom);
  await page.screenshot({ path: target, clip: { x: 0, y: 0, width: 820, height: Math.ceil(bottom) + 12 } });
  console.log(`${target}: the page for [${MOVE}]`);
} finally {
  await browser.close();
}
