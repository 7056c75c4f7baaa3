#!/usr/bin/env node
// The bundle played with a gamepad in headless Chromium set to British
// English, so the game and the page are in English: a standard pad stands in
// for a real one (navigator.getGamepads and its connect event); its A on the
// title starts a stage and its X picks the bomb there.
//   node web/pad-test.js BUNDLE_FOLDER OUTPUT_FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const { Chromium, sleep } = require('./chromium.js');
const { startHost } = require('./hosts.js');
const { openPage, reportFailure, SCENE_S } = require('./game-driver.js');

const bundle = path.resolve(process.argv[2] || 'build-web-dist/pitapitabox');
const out = path.resolve(process.argv[3] || 'build-web-dist/pad-test');
fs.mkdirSync(out, { recursive: true });

// Buttons in the standard layout: 0 A, 2 X.
const PAD = `
(() => {
  const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 0,
    axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
  window.testPad = pad;
  window.setPadButton = (i, down) => {
    pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 };
    pad.timestamp++;
  };
  window.connectPad = () => {
    const e = new Event('gamepadconnected');
    e.gamepad = pad;
    window.dispatchEvent(e);
    return true;
  };
  navigator.getGamepads = () => [pad, null, null, null];
})();`;

function log(text) { console.log(`[web pad] ${text}`); }

// Presses and releases a pad button as a player does.
async function tapPad(page, button) {
  await page.evaluate(`window.setPadButton(${button}, true)`);
  await sleep(300);
  await page.evaluate(`window.setPadButton(${button}, false)`);
}

function bombState(page) {
  for (let i = page.console.length - 1; i >= 0; --i) {
    const m = /^pitapita: stage 0 bomb (\d+) /.exec(page.console[i]);
    if (m) return Number(m[1]);
  }
  return null;
}

async function main() {
  const host = await startHost('web-serve', bundle);
  const browser = await Chromium.launch({ lang: 'en-GB' });
  let page;
  try {
    page = await browser.newPage();
    await page.start();
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: PAD });
    await openPage(page, `http://127.0.0.1:${host.port}/?trace`);
    await page.mouse('mousePressed', 20, 20, 'left');
    await page.mouse('mouseReleased', 20, 20, 'left');
    await page.waitForConsole('the title scene', /^pitapita: scene Title$/, SCENE_S * 1000);
    if (!page.console.includes('pitapita: language en')) throw new Error('the game did not follow the browser to English');
    await sleep(1500);  // the title's fade
    await page.screenshot(path.join(out, 'title.png'));
    log('the title shows, in English');
    // Connected once the game listens, as a pad plugged in while it runs.
    await page.evaluate('window.connectPad()');
    await page.waitForConsole('the game to see the pad', /gamepad/i, SCENE_S * 1000);

    const from = page.console.length;
    await page.pressUntil('a stage after the pad\'s A on the title', () => tapPad(page, 0),
      () => page.console.slice(from).includes('pitapita: scene GameMain'), SCENE_S * 1000);
    log('the pad\'s A started a stage');
    const SELECTED = 1;
    await page.pressUntil('the bomb picked by the pad\'s X', () => tapPad(page, 2), () => bombState(page) === SELECTED,
      SCENE_S * 1000);
    await page.screenshot(path.join(out, 'stage.png'));
    log('the pad\'s X picked the bomb');
    log('passed');
  } catch (e) {
    await reportFailure('web pad', page, out, e);
  } finally {
    await browser.close();
    host.close();
  }
}

main().then(() => process.exit(process.exitCode || 0), (e) => {
  console.error(`[web pad] FAILED: ${e.message}`);
  process.exit(1);
});
