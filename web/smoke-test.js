#!/usr/bin/env node
// The bundle played in headless Chromium set to Japanese, by keyboard and
// mouse, served by web/serve.js as `make web-serve` does, so the page runs
// the threaded game: the title shows; A starts a stage; the bomb clears
// pieces (two stages of them, so the score earns a place); the name is typed
// on the keyboard and the ranking saved; after a reload the saved ranking is
// read back from IndexedDB. Along the way: the threads the game keeps busy
// stay within the pool made for it.
//   node web/smoke-test.js BUNDLE_FOLDER OUTPUT_FOLDER
// Screenshots go to OUTPUT_FOLDER. Every wait is on a condition the page
// reports, with a generous limit; a failure names what was awaited.
'use strict';
const fs = require('fs');
const path = require('path');
const { Chromium } = require('./chromium.js');
const { startHost } = require('./hosts.js');
const d = require('./game-driver.js');

const bundle = path.resolve(process.argv[2] || 'build-web-dist/pitapitabox');
const out = path.resolve(process.argv[3] || 'build-web-dist/smoke-test');
fs.mkdirSync(out, { recursive: true });

function log(text) { console.log(`[web smoke] ${text}`); }

async function main() {
  const host = await startHost('web-serve', bundle);
  const browser = await Chromium.launch({ lang: 'ja' });
  log(`${browser.version}, serving ${bundle} on port ${host.port}`);
  let page;
  try {
    page = await browser.newPage();
    await page.start();
    const url = `http://127.0.0.1:${host.port}/?trace`;
    await d.startGame(page, url, async () => {
      await page.mouse('mousePressed', 20, 20, 'left');
      await page.mouse('mouseReleased', 20, 20, 'left');
    });
    if (!page.console.includes('pitapita: ready (threads)')) throw new Error('an isolated page did not pick the threaded game');
    if (!page.console.includes('pitapita: language ja')) throw new Error('the game did not follow the browser to Japanese');
    await d.watchThreads(page);
    await d.sleep(1500);  // the title's fade
    await page.screenshot(path.join(out, 'title.png'));
    log('the title shows');

    let from = page.console.length;
    await page.pressUntil('a stage after A on the title', () => page.key('a', 'KeyA', 65),
      () => d.sceneSince(page, from, 'GameMain'), d.SCENE_S * 1000);
    await d.sleep(500);
    await page.screenshot(path.join(out, 'stage.png'));
    log('A started a stage');

    // X selects the bomb, A fires it where the mouse points.
    const keys = {
      aim: (x, y) => page.mouse('mouseMoved', x, y),
      selectBomb: () => page.key('x', 'KeyX', 88),
      fire: async (x, y) => { await page.mouse('mouseMoved', x, y); await page.key('a', 'KeyA', 65); },
    };
    await d.bombStage(page, 0, keys, log);
    await page.screenshot(path.join(out, 'bombed.png'));
    await d.bombStage(page, 1, keys, log);

    // The third stage runs out of time; the score of two earns a place.
    from = page.console.length;
    await page.waitForConsole('the result after the third stage ran out', /^pitapita: scene Result$/, d.TIMEOUT_STAGE_S * 1000, from);
    await page.pressUntil('the name entry (A pressed on the result)', () => page.key('a', 'KeyA', 65),
      () => d.sceneSince(page, from, 'InputRankingScene'), d.SCENE_S * 1000);
    from = page.console.length;
    // The keyboard types the name, START (Enter) ends it; letters that came
    // too early for the scene are made up for here.
    await page.pressUntil('the ranking to be kept in IndexedDB', async () => {
      await page.type('Web');
      await d.sleep(500);
      await page.key('Enter', 'Enter', 13);
    }, () => page.console.slice(from).includes('pitapita: ranking kept'), d.SCENE_S * 1000);
    const saved = await page.evaluate("FS.readFile('/save/rankingdata.txt', { encoding: 'utf8' })");
    await page.screenshot(path.join(out, 'ranking.png'));
    if (!/^\s*\d+\s+2\s+(Web)+\s*$/m.test(saved)) throw new Error(`the saved ranking has no score 2 for "Web":\n${saved}`);
    log('the ranking was saved');

    const threads = await page.evaluate('window.pitapitaThreads');
    log(`threads: at most ${threads.most} busy of a pool of ${threads.pool}`);
    if (threads.most >= threads.pool) throw new Error(`the game used all ${threads.pool} threads of its pool: make the pool larger`);

    // A reload starts the page afresh; the ranking must come back from IndexedDB.
    await page.evaluate('window.pitapitaReady = false');  // so the old page is not taken for the new one
    await page.send('Page.reload', { ignoreCache: true });
    await page.waitFor('the reloaded page to be ready',
      () => page.evaluate('window.pitapitaReady === true').catch(() => false), d.LOAD_S * 1000);
    const reloaded = await page.evaluate("FS.analyzePath('/save/rankingdata.txt').exists ? FS.readFile('/save/rankingdata.txt', { encoding: 'utf8' }) : ''");
    if (reloaded !== saved) throw new Error(`after a reload the ranking reads:\n${reloaded}\ninstead of:\n${saved}`);
    log('the ranking survived a reload');

    const times = page.console.filter((l) => /^pitapita: frames /.test(l));
    for (const t of times) log(t.replace(/^pitapita: /, ''));
    log('passed');
  } catch (e) {
    await d.reportFailure('web smoke', page, out, e);
  } finally {
    await browser.close();
    host.close();
  }
}

main();
