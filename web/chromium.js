// Headless Chromium driven through the DevTools protocol over a pipe (no
// WebSocket client needed): start it, open a page, send input, read the
// console, take screenshots.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

class Chromium {
  // lang: the browser's language, which the page reads as navigator.languages.
  static async launch({ binary = process.env.CHROMIUM || 'chromium', width = 1280, height = 720, lang = 'en-US' } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pitapita-chromium-'));
    const args = [
      '--headless=new', '--no-sandbox', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
      '--no-first-run', '--no-default-browser-check', '--disable-dev-shm-usage', '--disable-extensions', '--mute-audio',
      '--autoplay-policy=no-user-gesture-required', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows', `--window-size=${width},${height}`, `--lang=${lang}`,
      `--accept-lang=${lang}`, 'about:blank',
    ];
    const child = spawn(binary, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const c = new Chromium(child, profile);
    child.stderr.on('data', (d) => { c.stderr += d; if (c.stderr.length > 20000) c.stderr = c.stderr.slice(-10000); });
    const version = await c.send('Browser.getVersion', {}, null, 60000);
    c.version = version.product;
    return c;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.stderr = '';
    this.exited = false;
    let buffer = '';
    child.stdio[4].on('data', (chunk) => {
      buffer += chunk.toString('utf8');
      let end;
      while ((end = buffer.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
        this.receive(message);
      }
    });
    child.on('exit', (code, signal) => {
      this.exited = true;
      for (const { reject } of this.pending.values()) reject(new Error(`chromium ended (${code ?? signal}): ${this.stderr.slice(-2000)}`));
      this.pending.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      clearTimeout(waiting.timer);
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = null, timeoutMs = 30000) {
    if (this.exited) return Promise.reject(new Error(`chromium has ended: ${this.stderr.slice(-2000)}`));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer in ${timeoutMs} ms`));
      }, timeoutMs);
      this.pending.set(id, { resolve, reject, timer, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    return new Page(this, sessionId);
  }

  async close() {
    if (!this.exited) {
      this.send('Browser.close').catch(() => {});
      await new Promise((resolve) => {
        const timer = setTimeout(() => { this.child.kill('SIGKILL'); resolve(); }, 5000);
        this.child.on('exit', () => { clearTimeout(timer); resolve(); });
        if (this.exited) { clearTimeout(timer); resolve(); }
      });
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.console = [];  // every console line and uncaught error, in order
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled') {
        this.console.push(m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' '));
      } else if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        this.console.push(`uncaught: ${(d.exception && d.exception.description) || d.text}`);
      }
    });
  }

  send(method, params) { return this.browser.send(method, params, this.sessionId); }

  async start() {
    await this.send('Runtime.enable');
    await this.send('Page.enable');
  }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Polls until test() is true; the error names what was awaited and shows the console's end.
  async waitFor(what, test, timeoutMs) {
    const start = Date.now();
    for (;;) {
      const value = await test();
      if (value) return value;
      if (Date.now() - start > timeoutMs) {
        throw new Error(`waited ${timeoutMs / 1000} s for ${what}; the page's console ended with:\n  ` +
          this.console.slice(-25).join('\n  '));
      }
      await sleep(100);
    }
  }

  // The index of the first console line from index `from` on that matches.
  async waitForConsole(what, pattern, timeoutMs, from = 0) {
    return this.waitFor(what, () => {
      for (let i = from; i < this.console.length; ++i) if (pattern.test(this.console[i])) return { index: i, line: this.console[i] };
      return null;
    }, timeoutMs);
  }

  // Presses again every few seconds until the game shows it saw the press,
  // so a tap lost between two slow frames cannot stall a test.
  async pressUntil(what, press, seen, timeoutMs) {
    let last = 0;
    await this.waitFor(what, async () => {
      if (seen()) return true;
      if (Date.now() - last > 3000) {
        last = Date.now();
        await press();
      }
      return seen();
    }, timeoutMs);
  }

  async key(key, code, keyCode, holdMs = 120) {
    const base = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
    await this.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...base });
    await sleep(holdMs);
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  }

  // Types text as a keyboard does: each character's key goes down with its text.
  async type(text, holdMs = 120) {
    for (const ch of text) {
      const upper = ch.toUpperCase();
      const base = { key: ch, code: /[A-Z]/.test(upper) ? `Key${upper}` : '', windowsVirtualKeyCode: upper.charCodeAt(0) };
      await this.send('Input.dispatchKeyEvent', { type: 'keyDown', text: ch, ...base });
      await sleep(holdMs);
      await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
    }
  }

  async mouse(type, x, y, button = 'none') {
    await this.send('Input.dispatchMouseEvent', { type, x, y, button, clickCount: button === 'none' ? 0 : 1 });
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }
}

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

module.exports = { Chromium, sleep };
