#!/usr/bin/env node
// Figures for docs/web.md, taken in headless Chromium (not part of make test):
// what a first visit costs from web-serve in Japanese and in English (each
// language downloads its own pictures) and a second visit, the time to the first
// title frame from a plain static host and from web-serve throttled to
// 10 Mbit/s with 40 ms latency, frames and work per frame at the title
// and in play beside an empty page's display refreshes, and the longest waits
// between two frames on the title and at its change to a stage, with and
// without threads.
//   node web/measure.js [BUNDLE_FOLDER]        (make web-measure)
'use strict';
const path = require('path');
const { Chromium } = require('./chromium.js');
const { startHost } = require('./hosts.js');
const d = require('./game-driver.js');

const bundle = path.resolve(process.argv[2] || 'build-web-dist/pitapitabox');
const click = (page) => async () => {
  await page.mouse('mousePressed', 20, 20, 'left');
  await page.mouse('mouseReleased', 20, 20, 'left');
};

// Navigation to the first title frame, the start clicked as soon as the page is ready.
async function timeToTitle(browser, kind, throttle) {
  const host = await startHost(kind, bundle);
  const page = await browser.newPage();
  await page.start();
  await page.send('Network.enable');
  await page.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (throttle) await page.send('Network.emulateNetworkConditions', throttle);
  const t0 = Date.now();
  await d.openPage(page, `http://127.0.0.1:${host.port}/?trace`);
  const ready = Date.now() - t0;
  await d.beginGame(page, click(page));
  const title = Date.now() - t0;
  host.close();
  await page.send('Target.closeTarget', { targetId: (await page.send('Target.getTargetInfo')).targetInfo.targetId }).catch(() => {});
  return { ready, title, variant: page.console.find((l) => /^pitapita: ready/.test(l)) };
}

function lastFrames(page) {
  const lines = page.console.filter((l) => /^pitapita: frames /.test(l));
  return lines.length ? lines[lines.length - 1].replace(/^pitapita: /, '') : '(none)';
}

// A first visit from web-serve (brotli) in a fresh browser set to the language: to the title, and
// with what the service worker fetches once it is installed.
async function firstVisit(lang) {
  const browser = await Chromium.launch({ lang });
  const host = await startHost('web-serve', bundle);
  try {
    const page = await browser.newPage();
    await page.start();
    await d.startGame(page, `http://127.0.0.1:${host.port}/?trace`, click(page));
    const game = page.console.find((l) => /^pitapita: language /.test(l));
    const title = { ...host.sent };
    // The service worker's install fetches the page's shell too: part of the visit.
    await page.waitFor('the service worker', () => page.evaluate('!!navigator.serviceWorker.controller'), 60000);
    await d.sleep(3000);
    console.log(`first visit, browser in ${lang} (${game}): to the title ${title.requests} requests, ${title.bytes} bytes;` +
      ` with the service worker's install ${host.sent.requests} requests, ${host.sent.bytes} bytes`);
  } finally {
    host.close();
    await browser.close();
  }
}

// The waits between display refreshes the page saw, longest first, as text.
const longest = (gaps) => [...gaps].sort((a, b) => b - a).slice(0, 4).map((g) => g.toFixed(1)).join(', ');
const RECORD_GAPS = `(() => { const gaps = []; let last = performance.now();
  (function f(t) { gaps.push(t - last); last = t; requestAnimationFrame(f); })(last); return gaps; })()`;

// The title's first 8 s (while the later scenes' files are decoded ahead),
// then A on the title and 4 s of the stage.
async function sceneChange(browser, kind) {
  const host = await startHost(kind, bundle);
  const page = await browser.newPage();
  try {
    await page.start();
    await d.startGame(page, `http://127.0.0.1:${host.port}/?trace`, click(page));
    await page.evaluate(`window.titleGaps = ${RECORD_GAPS}`);
    await d.sleep(8000);
    const title = await page.evaluate('window.titleGaps.splice(0)');
    await page.evaluate(`window.changeGaps = ${RECORD_GAPS}`);
    await d.sleep(500);
    const from = page.console.length;
    await page.pressUntil('a stage', () => page.key('a', 'KeyA', 65), () => d.sceneSince(page, from, 'GameMain'), 90000);
    await d.sleep(4000);
    const change = await page.evaluate('window.changeGaps.splice(0)');
    const variant = page.console.find((l) => /^pitapita: ready/.test(l));
    console.log(`${kind} (${variant}): longest waits between frames, title's first 8 s ${longest(title)} ms;` +
      ` title to stage ${longest(change)} ms`);
  } finally {
    host.close();
    await page.send('Target.closeTarget', { targetId: (await page.send('Target.getTargetInfo')).targetInfo.targetId }).catch(() => {});
  }
}

async function main() {
  await firstVisit('ja');
  await firstVisit('en-US');
  const browser = await Chromium.launch();
  try {
    const host = await startHost('web-serve', bundle);
    const page = await browser.newPage();
    await page.start();
    await d.startGame(page, `http://127.0.0.1:${host.port}/?trace`, click(page));
    await d.sleep(11000);
    console.log(`title: ${lastFrames(page)}`);
    let from = page.console.length;
    await page.pressUntil('a stage', () => page.key('a', 'KeyA', 65), () => d.sceneSince(page, from, 'GameMain'), 90000);
    from = page.console.length;
    await page.waitFor('two frame reports in play', () => page.console.slice(from).filter((l) => /^pitapita: frames /.test(l)).length >= 2, 60000);
    console.log(`play: ${lastFrames(page)}`);
    // Once the service worker holds the bundle, a second visit.
    await page.waitFor('the service worker', () => page.evaluate('!!navigator.serviceWorker.controller'), 60000);
    await d.sleep(2000);
    const mark = { ...host.sent };
    await page.evaluate('window.pitapitaReady = false');
    await page.send('Page.reload', {});
    await d.openPage(page, `http://127.0.0.1:${host.port}/?trace`);
    console.log(`second visit: ${host.sent.requests - mark.requests} requests, ${host.sent.bytes - mark.bytes} bytes`);
    host.close();

    const empty = await browser.newPage();
    await empty.start();
    await empty.send('Page.navigate', { url: 'data:text/html,<canvas width=1920 height=1080 style="width:100vw"></canvas>' });
    await d.sleep(1000);
    const refreshes = await empty.evaluate('new Promise((r) => { let n = 0; const t = performance.now(); (function f() { n++; if (performance.now() - t < 5000) requestAnimationFrame(f); else r(n / 5); })(); })');
    console.log(`empty page: ${refreshes.toFixed(1)} display refreshes a second`);

    const plain = await timeToTitle(browser, 'plain', null);
    console.log(`plain static host, no throttling: ready ${plain.ready} ms, first title frame ${plain.title} ms (${plain.variant})`);
    const throttle = { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 };
    for (const kind of ['plain', 'web-serve']) {
      const slow = await timeToTitle(browser, kind, throttle);
      console.log(`${kind} at 10 Mbit/s, 40 ms: ready ${slow.ready} ms, first title frame ${slow.title} ms (${slow.variant})`);
    }
    for (const kind of ['plain', 'web-serve']) await sceneChange(browser, kind);
  } finally {
    await browser.close();
  }
}

main().catch((e) => { console.error(`[web measure] FAILED: ${e.message}`); process.exit(1); });
