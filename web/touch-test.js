#!/usr/bin/env node
// A whole game by touch alone on a phone-sized screen (915x412 landscape,
// touch emulation), with the bundle on a plain static server, so the page
// runs the game without threads. Held upright, the page asks for the phone
// to be turned. The on-screen buttons appear at the first touch, are at least
// 9 mm across and leave the board free; with them the title's help entry, both
// help pages and B back; a stage started with A, two stages cleared with X
// and a finger on the pieces; the name entry's A and START; the ranking, and
// A from there back to the title.
//   node web/touch-test.js BUNDLE_FOLDER OUTPUT_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const { Chromium } = require('./chromium.js');
const { startHost } = require('./hosts.js');
const d = require('./game-driver.js');

const bundle = path.resolve(process.argv[2] || 'build-web-dist/pitapitabox');
const out = path.resolve(process.argv[3] || 'build-web-dist/touch-test');
fs.mkdirSync(out, { recursive: true });
const WIDE = 915, NARROW = 412;
const MM = 96 / 25.4;  // CSS pixels in a millimetre
// Where pieces can be and cells are, in game pixels: the start and reset rows and the building area.
const BOARD = { left: 540 - 45, top: 180, right: 1710 + 45, bottom: 900 + 90 };

function log(text) { console.log(`[web touch] ${text}`); }

async function orient(page, width, height) {
  await page.send('Emulation.setDeviceMetricsOverride', {
    width, height, deviceScaleFactor: 2, mobile: true,
    screenOrientation: width > height ? { type: 'landscapePrimary', angle: 90 } : { type: 'portraitPrimary', angle: 0 },
  });
}

async function tap(page, x, y) {
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1, radiusX: 8, radiusY: 8 }] });
  await d.sleep(120);
  await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function buttonRects(page) {
  return page.evaluate(`Array.from(document.querySelectorAll('#touch button')).map((b) => {
    const r = b.getBoundingClientRect();
    return { id: b.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom, shown: r.width > 0 };
  })`);
}

async function tapButton(page, id) {
  const r = (await buttonRects(page)).find((b) => b.id === id);
  if (!r || !r.shown) throw new Error(`the on-screen button ${id} is not shown`);
  await tap(page, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

async function main() {
  const host = await startHost('plain', bundle);
  const browser = await Chromium.launch({ width: WIDE, height: NARROW });
  log(`${browser.version}, python3 -m http.server on port ${host.port}`);
  let page;
  try {
    page = await browser.newPage();
    await page.start();
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await orient(page, NARROW, WIDE);
    const url = `http://127.0.0.1:${host.port}/?trace`;
    await d.openPage(page, url);
    const rotate = () => page.evaluate("getComputedStyle(document.getElementById('rotate')).display !== 'none'");
    if (!(await rotate())) throw new Error('held upright, the page does not ask to turn the phone');
    await page.screenshot(path.join(out, 'portrait.png'));
    await orient(page, WIDE, NARROW);
    await page.waitFor('the turn-the-phone note to go once the phone lies sideways', async () => !(await rotate()), 10000);
    if ((await buttonRects(page)).some((b) => b.shown)) throw new Error('on-screen buttons before any touch');
    log('upright it asks to be turned; no buttons before a touch');

    await d.beginGame(page, () => tap(page, WIDE / 2, NARROW / 2));
    if (!page.console.some((l) => l === 'pitapita: ready (no threads)')) throw new Error('a page without isolation did not pick the game without threads');
    await d.sleep(1500);
    await page.screenshot(path.join(out, 'title.png'));

    const rects = await buttonRects(page);
    const [bl, bt] = await d.pagePoint(page, BOARD.left, BOARD.top);
    const [br, bb] = await d.pagePoint(page, BOARD.right, BOARD.bottom);
    for (const r of rects) {
      if (!r.shown) throw new Error(`button ${r.id} not shown after a touch`);
      const w = r.right - r.left, h = r.bottom - r.top;
      if (w < 9 * MM - 0.5 || h < 9 * MM - 0.5) throw new Error(`button ${r.id} is ${w.toFixed(1)}x${h.toFixed(1)} CSS px, under 9 mm`);
      if (r.left < br && r.right > bl && r.top < bb && r.bottom > bt) throw new Error(`button ${r.id} covers the board`);
    }
    log(`${rects.length} buttons after the first touch, each at least 9 mm, none over the board`);

    // The title's second entry is the help.
    let from = page.console.length;
    await page.pressUntil('the help after down and A on the title', async () => {
      await tapButton(page, 't-down');
      await d.sleep(400);
      await tapButton(page, 't-a');
    }, () => d.sceneSince(page, from, 'Help'), d.SCENE_S * 1000);
    await d.sleep(800);
    await tapButton(page, 't-right');
    await d.sleep(1200);
    await page.screenshot(path.join(out, 'help-2.png'));
    await tapButton(page, 't-left');
    await d.sleep(800);
    from = page.console.length;
    await page.pressUntil('the title after B on the help', () => tapButton(page, 't-b'),
      () => d.sceneSince(page, from, 'Title'), d.SCENE_S * 1000);
    log('help pages turned and left by touch');

    from = page.console.length;
    await page.pressUntil('a stage after A on the title', () => tapButton(page, 't-a'),
      () => d.sceneSince(page, from, 'GameMain'), d.SCENE_S * 1000);
    // X picks the bomb; a finger on the piece moves the hand there and fires it.
    const fingers = { selectBomb: () => tapButton(page, 't-x'), fire: (x, y) => tap(page, x, y) };
    await d.bombStage(page, 0, fingers, log);
    await page.screenshot(path.join(out, 'stage.png'));
    await d.bombStage(page, 1, fingers, log);

    from = page.console.length;
    await page.waitForConsole('the result after the third stage ran out', /^pitapita: scene Result$/, d.TIMEOUT_STAGE_S * 1000, from);
    await page.pressUntil('the name entry (A on the result)', () => tapButton(page, 't-a'),
      () => d.sceneSince(page, from, 'InputRankingScene'), d.SCENE_S * 1000);
    from = page.console.length;
    await page.pressUntil('the ranking to be kept after A and START', async () => {
      await tapButton(page, 't-a');
      await d.sleep(500);
      await tapButton(page, 't-start');
    }, () => page.console.slice(from).includes('pitapita: ranking kept'), d.SCENE_S * 1000);
    const saved = await page.evaluate("FS.readFile('/save/rankingdata.txt', { encoding: 'utf8' })");
    if (!/^\s*\d+\s+2\s+A+\s*$/m.test(saved)) throw new Error(`the saved ranking has no score 2 for "A":\n${saved}`);
    await page.waitForConsole('the ranking', /^pitapita: scene DrawRanking$/, d.SCENE_S * 1000, from);
    await d.sleep(800);
    await page.screenshot(path.join(out, 'ranking.png'));
    from = page.console.length;
    await page.pressUntil('the title after A on the ranking', () => tapButton(page, 't-a'),
      () => d.sceneSince(page, from, 'Title'), d.SCENE_S * 1000);
    log('name entered and ranking shown by touch, back at the title');
    log('passed');
  } catch (e) {
    await d.reportFailure('web touch', page, out, e);
  } finally {
    await browser.close();
    host.close();
  }
}

main();
