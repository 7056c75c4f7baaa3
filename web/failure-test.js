#!/usr/bin/env node
// What the player sees when the page cannot run the game: a browser without
// WebAssembly, one that can draw on no canvas, a host that lacks a file or
// sends it cut short. Each shows its message in Japanese and English (not a
// frozen loading screen). A browser without WebGL still plays, through a 2D
// canvas.
//   node web/failure-test.js BUNDLE_FOLDER OUTPUT_FOLDER
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Chromium } = require('./chromium.js');
const { startHost } = require('./hosts.js');
const d = require('./game-driver.js');

const bundle = path.resolve(process.argv[2] || 'build-web-dist/pitapitabox');
const out = path.resolve(process.argv[3] || 'build-web-dist/failure-test');
fs.mkdirSync(out, { recursive: true });

function log(text) { console.log(`[web failures] ${text}`); }

const NO_CONTEXTS = (pattern) => `(() => {
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) { return ${pattern}.test(type) ? null : get.call(this, type, ...rest); };
})();`;

// Each case: what the browser lacks (a script run before the page's) or what
// the host does to the bundle's copy, and the message expected (null: the game plays).
const CASES = [
  { name: 'no WebAssembly', before: 'delete window.WebAssembly;', expect: 'nowasm', ja: 'WebAssembly に対応していない', en: 'cannot run WebAssembly' },
  { name: 'no canvas at all', before: NO_CONTEXTS('/./'), expect: 'nodraw', ja: '2D キャンバスも使えない', en: 'neither WebGL nor a 2D canvas' },
  { name: 'the data package missing', host: (dir, data) => fs.rmSync(path.join(dir, data)), expect: 'download', ja: '読みこめませんでした', en: 'could not be loaded' },
  { name: 'the data package cut short', host: (dir, data) => fs.truncateSync(path.join(dir, data), 1000000), expect: 'download', ja: '読みこめませんでした', en: 'could not be loaded' },
  { name: 'no WebGL', before: NO_CONTEXTS('/webgl/'), expect: null },
];

async function runCase(browser, c) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pitapita-failure-'));
  fs.cpSync(bundle, scratch, { recursive: true });
  const data = fs.readdirSync(scratch).find((n) => /^pitapita\.[0-9a-f]{12}\.data$/.test(n));
  // Python's server sends the files as they are: no precompressed copy stands in for the damaged one.
  if (c.host) c.host(scratch, data);
  const host = await startHost('plain', scratch);
  const page = await browser.newPage();
  try {
    await page.start();
    if (c.before) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: c.before });
    const url = `http://127.0.0.1:${host.port}/?trace`;
    if (c.expect === null) {
      await d.startGame(page, url, async () => {
        await page.mouse('mousePressed', 20, 20, 'left');
        await page.mouse('mouseReleased', 20, 20, 'left');
      });
      log(`${c.name}: the title shows`);
      return;
    }
    await page.send('Page.navigate', { url });
    await page.waitFor(`the "${c.expect}" message`, () => page.evaluate('window.pitapitaFailed || null').catch(() => null), d.LOAD_S * 1000);
    const failed = await page.evaluate('window.pitapitaFailed');
    const shown = await page.evaluate(`(() => {
      const s = document.getElementById('status'), start = document.getElementById('start');
      return getComputedStyle(start).display !== 'none' && s.getBoundingClientRect().height > 0 ? s.textContent : '';
    })()`);
    await page.screenshot(path.join(out, `${c.expect}.png`));
    if (failed !== c.expect) throw new Error(`${c.name}: the page failed with "${failed}" instead of "${c.expect}"`);
    if (!shown.includes(c.ja) || !shown.includes(c.en)) throw new Error(`${c.name}: the message shown lacks Japanese or English: ${shown}`);
    log(`${c.name}: "${shown.split('\n')[0]}"`);
  } catch (e) {
    fs.writeFileSync(path.join(out, 'console.txt'), page.console.join('\n') + '\n');
    throw e;
  } finally {
    host.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

async function main() {
  const browser = await Chromium.launch();
  try {
    for (const c of CASES) await runCase(browser, c);
    log('passed');
  } catch (e) {
    console.error(`[web failures] FAILED: ${e.message}`);
    process.exitCode = 1;
  } finally {
    await browser.close();
  }
}

main();
