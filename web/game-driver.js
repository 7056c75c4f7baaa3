// What the browser tests share about playing the page: loading it, the
// trace's stage lines, and bombing a stage clear with whichever input a test
// plays by.
'use strict';
const fs = require('fs');
const path = require('path');
const { sleep } = require('./chromium.js');

// Limits in seconds, far above what a loaded machine needs: the game counts
// time in frames, and headless Chromium on two busy cores may give it only a
// few frames a second (the third stage's 15 seconds are 900 frames).
const LOAD_S = 180, SCENE_S = 90, STAGE_S = 240, TIMEOUT_STAGE_S = 400;

const IDLE = 0, SELECTED = 1, EXPLODING = 2;

// Opens the page and waits until it is ready to start (or has failed, which throws).
async function openPage(page, url) {
  await page.send('Page.navigate', { url });
  await page.waitFor('the page to load the game (pitapita: ready)',
    () => page.evaluate('window.pitapitaReady === true || !!window.pitapitaFailed').catch(() => false), LOAD_S * 1000);
  const failed = await page.evaluate('window.pitapitaFailed || null');
  if (failed) throw new Error(`the page shows the failure "${failed}": ${await page.evaluate("document.getElementById('status').textContent")}`);
}

// Sound may only start on a gesture: `gesture` makes one (a click or a tap on the start screen).
async function startGame(page, url, gesture) {
  await openPage(page, url);
  await beginGame(page, gesture);
}

// The start on a page that is ready.
async function beginGame(page, gesture) {
  const from = page.console.length;
  await gesture();
  await page.waitForConsole('the title scene', /^pitapita: scene Title$/, SCENE_S * 1000, from);
  await page.waitForConsole('the first frame', /^pitapita: first frame$/, SCENE_S * 1000, from);
}

// Game pixels (1920x1080) to the page's pixels, through the canvas's letterbox.
async function pagePoint(page, x, y) {
  const r = await page.evaluate('(() => { const r = canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()');
  return [r[0] + x * r[2] / 1920, r[1] + y * r[3] / 1080];
}

function sceneSince(page, from, scene) { return page.console.slice(from).includes(`pitapita: scene ${scene}`); }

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

// Bombs the stage's pieces one at a time until the next stage starts.
// input.selectBomb() picks the bomb; input.fire(x, y) fires it at a page point.
async function bombStage(page, stage, input, log) {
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
    if (input.aim) await input.aim(x, y);
    // Each step waits for the game to have seen the one before, however slowly its frames come.
    await page.pressUntil(`the bomb to be selected in stage ${stage + 1}`, () => input.selectBomb(),
      () => cleared() || state().bomb === SELECTED, 60000);
    if (cleared()) break;
    ++bombs;
    await page.pressUntil(`the bomb to go off in stage ${stage + 1}`, () => input.fire(x, y),
      () => cleared() || state().bomb === EXPLODING, 60000);
    await page.waitFor(`the explosion to end in stage ${stage + 1}`, () => cleared() || state().bomb === IDLE, 120000);
  }
  log(`stage ${stage + 1}: cleared with ${bombs} bombs`);
  return { pieces: first.remaining, bombs };
}

// Counts the most threads the game keeps busy at once from now on, beside the
// pool made for it: a thread beyond the pool would only start once the page's
// code returns, too late for one the game waits for.
async function watchThreads(page) {
  await page.evaluate(`(() => {
    const p = Module.PThread;
    window.pitapitaThreads = { pool: p.unusedWorkers.length + p.runningWorkers.length, most: 0 };
    setInterval(() => { window.pitapitaThreads.most = Math.max(window.pitapitaThreads.most, p.runningWorkers.length); }, 2);
  })()`);
}

// A test's failure: what it says, and the page's last screen and whole console left in `out`.
async function reportFailure(tag, page, out, error) {
  if (page) {
    await page.screenshot(path.join(out, 'failure.png')).catch(() => {});
    fs.writeFileSync(path.join(out, 'console.txt'), page.console.join('\n') + '\n');
  }
  console.error(`[${tag}] FAILED: ${error.message}`);
  process.exitCode = 1;
}

module.exports = { reportFailure, LOAD_S, SCENE_S, STAGE_S, TIMEOUT_STAGE_S, IDLE, SELECTED, EXPLODING,
  openPage, startGame, beginGame, pagePoint, sceneSince, lastStageLine, bombStage, watchThreads, sleep };
