#!/usr/bin/env node
// The browser build played in headless Chromium set to Japanese: the page
// loads and the title shows; A starts a stage; the bomb clears pieces (two
// stages of them, so the score earns a place); the name is typed on the
// keyboard and the ranking saved; and after a reload the saved ranking is
// read back from IndexedDB.
//   node web/smoke-test.js BUILD_FOLDER OUTPUT_FOLDER
// Screenshots go to OUTPUT_FOLDER. Every wait is on a condition the page
// reports, with a generous limit; a failure names what was awaited.
'use strict';
const fs = require('fs');
const path = require('path');
const { Chromium, sleep } = require('./chromium.js');
const { serve } = require('./serve.js');

const build = path.resolve(process.argv[2] || 'build-web');
const out = path.resolve(process.argv[3] || path.join(build, 'smoke-test'));
fs.mkdirSync(out, { recursive: true });

// Limits in seconds, far above what a loaded machine needs: the game counts
// time in frames, and headless Chromium on two busy cores may give it only a
// few frames a second (the third stage's 15 seconds are 900 frames).
const LOAD_S = 180, SCENE_S = 90, STAGE_S = 240, TIMEOUT_STAGE_S = 400;

function log(text) { console.log(`[web smoke] ${text}`); }

async function startGame(page, port) {
  await page.send('Page.navigate', { url: `http://127.0.0.1:${port}/index.html?trace` });
  await page.waitFor('the page to load the game (pitapita: ready)',
    () => page.evaluate('window.pitapitaReady === true').catch(() => false), LOAD_S * 1000);
  const from = page.console.length;
  // Sound may only start on a gesture: the page starts the game on a click.
  await page.mouse('mousePressed', 20, 20, 'left');
  await page.mouse('mouseReleased', 20, 20, 'left');
  await page.waitForConsole('the title scene', /^pitapita: scene Title$/, SCENE_S * 1000, from);
  if (!page.console.includes('pitapita: language ja')) throw new Error('the game did not follow the browser to Japanese');
  await page.waitForConsole('the first frame', /^pitapita: first frame$/, SCENE_S * 1000, from);
}

// Game pixels (1920x1080) to the page's pixels, through the canvas's letterbox.
async function pagePoint(page, x, y) {
  const r = await page.evaluate('(() => { const r = canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()');
  return [r[0] + x * r[2] / 1920, r[1] + y * r[3] / 1080];
}

// The latest state the trace told of the given stage, or null.
function lastStageLine(page, stage) {
  for (let i = page.console.length - 1; i >= 0; --i) {
    const m = /^pitapita: stage (\d+) bomb (\d+) remaining (\d+) at(.*)$/.exec(page.console[i]);
    if (m && Number(m[1]) === stage) {
      const pieces = m[4].trim().split(/\s+/).filter(Boolean).map((p) => p.split(',').map(Number));
      return { bomb: Number(m[2]), remaining: Number(m[3]), pieces };
    }
  }
  return null;
}

const IDLE = 0, SELECTED = 1, EXPLODING = 2;

// Bombs the stage's pieces one at a time until the next stage starts.
async function bombStage(page, stage) {
  const first = await page.waitFor(`stage ${stage + 1} with pieces on the board`, () => {
    const s = lastStageLine(page, stage);
    return s && s.remaining > 0 ? s : null;
  }, SCENE_S * 1000);
  log(`stage ${stage + 1}: ${first.remaining} pieces`);
  const deadline = Date.now() + STAGE_S * 1000;
  let bombs = 0;
  const state = () => lastStageLine(page, stage);
  const cleared = () => lastStageLine(page, stage + 1) !== null || state().remaining === 0;
  while (!cleared()) {
    if (Date.now() > deadline) throw new Error(`stage ${stage + 1}: ${state().remaining} pieces left after ${bombs} bombs`);
    const now = state();
    const [x, y] = await pagePoint(page, now.pieces[0][0], now.pieces[0][1]);
    await page.mouse('mouseMoved', x, y);
    // X selects the bomb, A fires it where the hand is; each waits for the
    // game to have seen the one before, however slowly its frames come.
    await page.pressUntil(`the bomb to be selected in stage ${stage + 1}`, () => page.key('x', 'KeyX', 88),
      () => cleared() || state().bomb === SELECTED, 60000);
    if (cleared()) break;
    await page.mouse('mouseMoved', x, y);
    ++bombs;
    await page.pressUntil(`the bomb to go off in stage ${stage + 1}`, () => page.key('a', 'KeyA', 65),
      () => cleared() || state().bomb === EXPLODING, 60000);
    await page.waitFor(`the explosion to end in stage ${stage + 1}`, () => cleared() || state().bomb === IDLE, 120000);
  }
  log(`stage ${stage + 1}: cleared with ${bombs} bombs`);
  return { pieces: first.remaining, bombs };
}

async function main() {
  let server;
  const port = await new Promise((resolve) => { server = serve(build, 0, resolve); });
  const browser = await Chromium.launch({ lang: 'ja' });
  log(`${browser.version}, serving ${build} on port ${port}`);
  let page;
  try {
    page = await browser.newPage();
    await page.start();
    await startGame(page, port);
    await sleep(1500);  // the title's fade
    await page.screenshot(path.join(out, 'title.png'));
    log('the title shows');

    let from = page.console.length;
    await page.pressUntil('a stage after A on the title', () => page.key('a', 'KeyA', 65),
      () => page.console.slice(from).includes('pitapita: scene GameMain'), SCENE_S * 1000);
    await sleep(500);
    await page.screenshot(path.join(out, 'stage.png'));
    log('A started a stage');

    await bombStage(page, 0);
    await page.screenshot(path.join(out, 'bombed.png'));
    await bombStage(page, 1);

    // The third stage runs out of time; the score of two earns a place.
    from = page.console.length;
    await page.waitForConsole('the result after the third stage ran out', /^pitapita: scene Result$/, TIMEOUT_STAGE_S * 1000, from);
    await page.pressUntil('the name entry (A pressed on the result)', () => page.key('a', 'KeyA', 65),
      () => page.console.slice(from).includes('pitapita: scene InputRankingScene'), SCENE_S * 1000);
    from = page.console.length;
    // The keyboard types the name, START (Enter) ends it; letters that came
    // too early for the scene are made up for here.
    await page.pressUntil('the ranking to be kept in IndexedDB', async () => {
      await page.type('Web');
      await sleep(500);
      await page.key('Enter', 'Enter', 13);
    }, () => page.console.slice(from).includes('pitapita: ranking kept'), SCENE_S * 1000);
    const saved = await page.evaluate("FS.readFile('/save/rankingdata.txt', { encoding: 'utf8' })");
    await page.screenshot(path.join(out, 'ranking.png'));
    if (!/^\s*\d+\s+2\s+(Web)+\s*$/m.test(saved)) throw new Error(`the saved ranking has no score 2 for "Web":\n${saved}`);
    log('the ranking was saved');

    // A reload starts the page afresh; the ranking must come back from IndexedDB.
    await page.evaluate('window.pitapitaReady = false');  // so the old page is not taken for the new one
    await page.send('Page.reload', { ignoreCache: true });
    await page.waitFor('the reloaded page to be ready',
      () => page.evaluate('window.pitapitaReady === true').catch(() => false), LOAD_S * 1000);
    const reloaded = await page.evaluate("FS.analyzePath('/save/rankingdata.txt').exists ? FS.readFile('/save/rankingdata.txt', { encoding: 'utf8' }) : ''");
    if (reloaded !== saved) throw new Error(`after a reload the ranking reads:\n${reloaded}\ninstead of:\n${saved}`);
    log('the ranking survived a reload');

    const times = page.console.filter((l) => /^pitapita: frames /.test(l));
    for (const t of times) log(t.replace(/^pitapita: /, ''));
    log('passed');
  } catch (e) {
    if (page) await page.screenshot(path.join(out, 'failure.png')).catch(() => {});
    console.error(`[web smoke] FAILED: ${e.message}`);
    if (page) fs.writeFileSync(path.join(out, 'console.txt'), page.console.join('\n') + '\n');
    process.exitCode = 1;
  } finally {
    await browser.close();
    server.close();
  }
}

main();
