#!/usr/bin/env node
// Figures for docs/web.md, taken in headless Chromium (not part of make test):
// what a first and a second visit cost from web-serve, the time to the first
// title frame from a plain static host and from web-serve throttled to
// 10 Mbit/s with 40 ms latency, and frames and work per frame at the title
// and in play beside an empty page's display refreshes.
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

async function main() {
  const browser = await Chromium.launch();
  try {
    const host = await startHost('web-serve', bundle);
    const page = await browser.newPage();
    await page.start();
    await d.startGame(page, `http://127.0.0.1:${host.port}/?trace`, click(page));
    const first = { ...host.sent };
    console.log(`first visit (web-serve, brotli): ${first.requests} requests, ${first.bytes} bytes`);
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
  } finally {
    await browser.close();
  }
}

main().catch((e) => { console.error(`[web measure] FAILED: ${e.message}`); process.exit(1); });
