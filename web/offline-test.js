#!/usr/bin/env node
// The bundle as an installed, offline game, served by web/serve.js from a
// scratch copy: the page passes Chromium's installability check; after one
// visit the service worker holds everything and a second visit costs little;
// a new bundle put on the host replaces the old on the next visit, keeps
// the ranking in IndexedDB and fetches nothing it already had; then, with
// the network switched off in DevTools and the host gone, the game starts and
// a stage begins.
//   node web/offline-test.js BUNDLE_FOLDER OUTPUT_FOLDER
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Chromium } = require('./chromium.js');
const { startHost } = require('./hosts.js');
const d = require('./game-driver.js');

const bundle = path.resolve(process.argv[2] || 'build-web-dist/pitapitabox');
const out = path.resolve(process.argv[3] || 'build-web-dist/offline-test');
fs.mkdirSync(out, { recursive: true });
const SECOND_VISIT_BYTES = 100 * 1000;

function log(text) { console.log(`[web offline] ${text}`); }

// What the host sent since the last call.
function sentSince(host, mark) {
  const now = { requests: host.sent.requests, bytes: host.sent.bytes, paths: host.sent.paths.length };
  const part = { requests: now.requests - mark.requests, bytes: now.bytes - mark.bytes, paths: host.sent.paths.slice(mark.paths) };
  Object.assign(mark, now);
  return part;
}

async function cacheNames(page) { return page.evaluate('caches.keys()'); }

// Waits until this bundle's cache holds every file the page runs on.
async function waitForCache(page, version) {
  return page.waitFor(`the service worker's cache of bundle ${version} to hold the game`, () => page.evaluate(`(async () => {
    const names = await caches.keys();
    if (names.length !== 1 || names[0] !== 'pitapita-${version}') return false;
    const kept = (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname.slice(1));
    const variant = BUNDLE.variants[window.pitapitaVariant === 'threads' ? 'mt' : 'st'];
    const need = [BUNDLE.data.loader, BUNDLE.data.package, ...Object.values(variant), ''];
    return need.every((n) => kept.includes(n)) && !!navigator.serviceWorker.controller;
  })()`), d.SCENE_S * 1000);
}

async function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pitapita-offline-'));
  fs.cpSync(bundle, scratch, { recursive: true });
  const host = await startHost('web-serve', scratch);
  const browser = await Chromium.launch();
  const url = `http://127.0.0.1:${host.port}/?trace`;
  let page;
  try {
    page = await browser.newPage();
    await page.start();
    const mark = { requests: 0, bytes: 0, paths: 0 };

    await d.openPage(page, url);
    const version = await page.evaluate('BUNDLE.version');
    const first = sentSince(host, mark);
    log(`first visit: ${first.requests} requests, ${first.bytes} bytes (${await page.evaluate('window.pitapitaVariant')})`);

    const { installabilityErrors: errors } = await page.send('Page.getInstallabilityErrors');
    if (errors.length) throw new Error(`not installable: ${JSON.stringify(errors)}`);
    const manifest = await page.send('Page.getAppManifest');
    if (manifest.errors.length) throw new Error(`the manifest has errors: ${JSON.stringify(manifest.errors)}`);
    log('installable');

    await waitForCache(page, version);
    sentSince(host, mark);
    await page.evaluate('window.pitapitaReady = false');
    await page.send('Page.reload', {});
    await d.openPage(page, url);
    const second = sentSince(host, mark);
    log(`second visit: ${second.requests} requests, ${second.bytes} bytes (${second.paths.join(' ')})`);
    if (second.bytes > SECOND_VISIT_BYTES) throw new Error(`a second visit cost ${second.bytes} bytes, more than ${SECOND_VISIT_BYTES}`);

    // A ranking kept as the game keeps it, to outlive the bundle.
    const ranking = '1 99 OFFLINE\n';
    await page.evaluate(`new Promise((resolve, reject) => {
      FS.writeFile('/save/rankingdata.txt', ${JSON.stringify(ranking)});
      FS.syncfs(false, (err) => err ? reject(err) : resolve(true));
    })`);

    // A new bundle on the host: its page and service worker name a new version.
    const newVersion = version.split('').reverse().join('');
    for (const name of ['index.html', 'service-worker.js']) {
      const file = path.join(scratch, name);
      let text = fs.readFileSync(file, 'utf8').split(version).join(newVersion);
      if (name === 'index.html') text = text.replace('<head>', '<head><script>window.pitapitaNewBundle = true;</script>');
      fs.writeFileSync(file, text);
      fs.rmSync(file + '.br', { force: true });
      fs.rmSync(file + '.gz', { force: true });
    }
    await page.evaluate('window.pitapitaReady = false');
    await page.send('Page.reload', {});
    await d.openPage(page, url);
    if (!(await page.evaluate('window.pitapitaNewBundle === true'))) throw new Error('the visit after a new bundle still ran the old page');
    await waitForCache(page, newVersion);
    const update = sentSince(host, mark);
    const refetched = update.paths.filter((p) => /\.(data|wasm)$/.test(p));
    if (refetched.length) throw new Error(`the new bundle fetched again what the old one had: ${refetched.join(' ')}`);
    const kept = await page.evaluate("FS.readFile('/save/rankingdata.txt', { encoding: 'utf8' })");
    if (kept !== ranking) throw new Error(`after the new bundle the ranking reads ${JSON.stringify(kept)}`);
    log(`a new bundle replaced the old on the next visit (${update.requests} requests, ${update.bytes} bytes; old cache gone: ${JSON.stringify(await cacheNames(page))}), the ranking stayed`);

    // The network gone: switched off for the page, and the host closed.
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    host.close();
    await page.evaluate('window.pitapitaReady = false');
    await page.send('Page.reload', {});
    await d.startGame(page, url, async () => {
      await page.mouse('mousePressed', 20, 20, 'left');
      await page.mouse('mouseReleased', 20, 20, 'left');
    });
    const from = page.console.length;
    await page.pressUntil('a stage after A on the title, offline', () => page.key('a', 'KeyA', 65),
      () => d.sceneSince(page, from, 'GameMain'), d.SCENE_S * 1000);
    await d.sleep(500);
    await page.screenshot(path.join(out, 'offline-stage.png'));
    log(`offline: the game started (${await page.evaluate('window.pitapitaVariant')}) and a stage began`);
    log('passed');
  } catch (e) {
    await d.reportFailure('web offline', page, out, e);
  } finally {
    await browser.close();
    host.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main();
