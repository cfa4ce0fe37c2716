// Plays the browser build in the machine's Chromium, headless, with touch events, as a child on a
// tablet would:
//   1. the first visit: the consent question answered, Play, the house frame's first part dragged
//      onto its place, the browser's back as the back key, a wall unlocked by the rewarded video;
//   2. a reload: the consent answer and the unlock are still there;
//   3. the browser closed, the server stopped and the network off: the game starts again from the
//      service worker's copy, with what it kept; and on a host that sends no headers, it starts too;
//   4. the demo in the page (index.html?demo&seed=1): every "demo: NAME done" line, exit code 0.
// The page's own answers (app/web_probe.cpp) say where to touch; the touches go through the browser.
//   node web/test/test.js SITE [--shots DIR] [--demo-names A,B,...] [--only NAME]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { createServer } = require('../serve.js');

const args = process.argv.slice(2);
const site = args[0];
const option = (name) => {
  const i = args.indexOf(name);
  return i > 0 ? args[i + 1] : undefined;
};
const shots = option('--shots');
const demoNames = (option('--demo-names') || '').split(',').filter(Boolean);
const only = option('--only');
const chromium = process.env.HH_CHROMIUM || '/usr/bin/chromium';
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node web/test/test.js SITE [--shots DIR] [--demo-names A,B,...] [--only NAME]');
  process.exit(2);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const log = (text) => console.log('web test: ' + text);

function listen(options) {
  const server = createServer(site, options);
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
const urlOf = (server, rest) => `http://localhost:${server.address().port}/${rest}`;

async function launch(profile) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: 'new',
    userDataDir: profile,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--no-first-run', '--mute-audio'],
  });
}

// A tablet held sideways (16:10, so the game's 16:9 shows with bands), touch only.
async function open(browser, lines) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800, hasTouch: true, isMobile: true });
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
  return page;
}

class Game {
  constructor(page, lines) {
    this.page = page;
    this.lines = lines;
  }
  async probe(q) {
    let answer = '{}';
    try {
      answer = await this.page.evaluate((question) => {
        if (typeof Module === 'undefined' || !Module.calledRun) return '{}';
        return Module.ccall('hh_web_probe', 'string', ['string'], [question]);
      }, q);
    } catch (e) {
      // The page loading again (the service worker's first visit) is not an answer yet.
      if (!/context was destroyed|Cannot find context|navigat/i.test(e.message)) throw e;
    }
    return JSON.parse(answer);
  }
  async until(q, ok, what, ms = 60000) {
    const start = Date.now();
    for (;;) {
      this.failed();
      const a = await this.probe(q);
      if (ok(a)) return a;
      if (Date.now() - start > ms) throw new Error(`${what}: not within ${ms / 1000} s (${q}: ${JSON.stringify(a)})`);
      await sleep(100);
    }
  }
  failed() {
    const bad = this.lines.find((l) => l.startsWith('pageerror:') || l.includes('Aborted('));
    if (bad) throw new Error('the page failed: ' + bad);
  }
  async scene(name, ms) {
    await this.until('scene', (a) => a.scene === name, `the scene ${name}`, ms);
  }
  async started(ms = 120000) {
    await this.until('scene', (a) => !!a.scene, 'the game starting', ms);
  }
  async store(key) {
    return this.probe('store ' + key);
  }
  // Parts of the screen -> the page's pixels, through where the canvas is.
  async toPage([fx, fy]) {
    const r = await this.page.evaluate(() => {
      const b = document.getElementById('canvas').getBoundingClientRect();
      return [b.left, b.top, b.width, b.height];
    });
    return [r[0] + fx * r[2], r[1] + fy * r[3]];
  }
  // A tap on NAME once it stands still (buttons pop and slide in).
  async tap(name) {
    let prev = null;
    for (;;) {
      const a = await this.until('where ' + name, (w) => w.x !== undefined, `${name} on screen`);
      if (prev && Math.abs(a.x - prev.x) < 1e-3 && Math.abs(a.y - prev.y) < 1e-3) break;
      prev = a;
      await sleep(250);
    }
    const [x, y] = await this.toPage([prev.x, prev.y]);
    await this.page.touchscreen.tap(x, y);
  }
  async shot(name) {
    if (shots) await this.page.screenshot({ path: path.join(shots, name) });
  }
}

function check(ok, what) {
  if (!ok) throw new Error(what);
  log('ok: ' + what);
}

async function firstVisit(server, profile) {
  const lines = [];
  const browser = await launch(profile);
  try {
    const game = new Game(await open(browser, lines), lines);
    await game.page.goto(urlOf(server, 'index.html'));
    await game.started();
    check(await game.page.evaluate(() => crossOriginIsolated), 'the page is cross-origin isolated');
    await game.until('where Accept', (a) => a.x !== undefined, 'the consent question');
    await game.shot('screenshot-web-consent.png');
    await game.tap('Accept');
    // (The home screen writes a "no" while the question waits: the tap's "yes" comes a frame later.)
    const consent = await game.until('store ConsentSet', (a) => a.value === 1, 'the consent answer stored', 10000);
    check(true, 'the consent answer is stored');
    log(`the store commits in SQLite's '${consent.journal}' mode here`);

    await game.tap('Play');
    await game.scene('SelectionScene');
    await game.tap('Frame');
    await game.scene('BuildHouse');
    const part = await game.until('part', (a) => a.route !== undefined, "the frame's first part in its tray");
    const route = [];
    for (const p of part.route) route.push(await game.toPage(p));
    await game.page.touchscreen.touchStart(route[0][0], route[0][1]);
    for (const [x, y] of route.slice(1)) {
      await sleep(40);
      await game.page.touchscreen.touchMove(x, y);
    }
    await sleep(400);  // the part catches up with the finger
    await game.page.touchscreen.touchEnd();
    const after = await game.until('part', (a) => a.left !== undefined && a.left < part.left, 'the part taken by the frame', 10000);
    check(after.left === part.left - 1, 'the first part dragged by touch is on its place on the frame');
    await sleep(500);
    await game.shot('screenshot-web-frame.png');

    await game.page.goBack();  // the browser's back: the game's back key
    await game.scene('SelectionScene', 30000);
    check(true, "the browser's back is the game's back key (the frame went back to the selection)");

    // A wall behind a lock: the rewarded video (the offline stand-in) opens it for good.
    await game.tap('Exterior');
    await game.scene('HouseExterior');
    await game.tap('Down');
    await game.tap('201');
    await game.tap('Watch');
    await game.until('where FullScreenAd/Close', (a) => a.x !== undefined, 'the rewarded video');
    await sleep(6500);  // the stand-in's video counts down 5 s before it rewards
    await game.tap('FullScreenAd/Close');
    await game.until('store 201', (a) => a.value === 1, 'the unlock stored', 30000);
    check(true, 'the wall is unlocked by the rewarded video');

    // The service worker has the whole game before the page is reloaded.
    await game.page.evaluate(async () => {
      const reg = await navigator.serviceWorker.ready;
      return !!reg.active;
    });
    const cached = await game.page.evaluate(async () => {
      for (let i = 0; i < 100; ++i) {
        const keys = await caches.keys();
        for (const k of keys) if ((await (await caches.open(k)).keys()).length >= 8) return true;
        await new Promise((r) => setTimeout(r, 100));
      }
      return false;
    });
    check(cached, 'the service worker keeps every file of the game');

    await game.page.reload();
    await game.started();
    await game.until('where Play', (a) => a.x !== undefined, 'the home screen after the reload');
    await sleep(1500);
    check((await game.probe('where Accept')).x === undefined, 'after a reload the consent question is not asked again');
    check((await game.store('201')).value === 1, 'after a reload the unlock is still there');
  } finally {
    await browser.close();
  }
}

async function offline(profile) {
  const lines = [];
  const browser = await launch(profile);
  try {
    const page = await open(browser, lines);
    const game = new Game(page, lines);
    await page.setOfflineMode(true);
    // The server is gone: any port on localhost would do, the service worker answers for it.
    await page.goto(offline.url);
    await game.started();
    await game.until('where Play', (a) => a.x !== undefined, 'the home screen with the network off');
    check(true, 'with the server stopped and the network off the game starts from the offline copy');
    check((await game.store('ConsentSet')).has && (await game.store('201')).value === 1,
          'after the browser restarts the consent answer and the unlock are still there');
    await sleep(1000);
    await game.shot('screenshot-web-offline.png');
  } finally {
    await browser.close();
  }
}

// A host that sends no headers (plain static hosting): the first visit loads once more through the
// service worker, which adds them, and the game starts.
async function plainHost() {
  const lines = [];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'hh-web-plain-'));
  const server = await listen({ isolation: false });
  const browser = await launch(profile);
  try {
    const game = new Game(await open(browser, lines), lines);
    await game.page.goto(urlOf(server, 'index.html'));
    await game.started();
    check(await game.page.evaluate(() => crossOriginIsolated),
          'on a host that sends no headers the game starts, isolated by its service worker');
  } finally {
    await browser.close();
    server.closeAllConnections();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function demo(server) {
  const lines = [];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'hh-web-demo-'));
  const browser = await launch(profile);
  try {
    const game = new Game(await open(browser, lines), lines);
    await game.page.goto(urlOf(server, 'index.html?demo&seed=1'));
    await game.started();
    const start = Date.now();
    let shown = 0;
    for (;;) {
      game.failed();
      const done = lines.filter((l) => /^demo: \S+ done$/.test(l));
      for (; shown < done.length; ++shown) log(`${done[shown]} (${((Date.now() - start) / 1000).toFixed(0)} s)`);
      const ended = lines.find((l) => l.startsWith('hammerhouse: the game ended'));
      if (ended) {
        for (const l of lines.filter((x) => x.startsWith('demo: ') && !/ done$/.test(x))) log(l);
        check(ended === 'hammerhouse: the game ended (exit code 0)', `the demo ends well (${ended})`);
        const names = done.map((l) => l.split(' ')[1]);
        for (const n of demoNames) check(names.includes(n), `demo: ${n} done`);
        check(done.length > 0 && (demoNames.length === 0 || done.length === demoNames.length),
              `the demo in the page played all ${done.length} activities`);
        return;
      }
      if (Date.now() - start > 20 * 60 * 1000) throw new Error('the demo did not end within 20 minutes');
      await sleep(500);
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

(async () => {
  if (shots) fs.mkdirSync(shots, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'hh-web-profile-'));
  let server = await listen();
  try {
    if (!only || only === 'play') {
      await firstVisit(server, profile);
      offline.url = urlOf(server, 'index.html');
      server.closeAllConnections();
      await new Promise((r) => server.close(r));
      await offline(profile);
      server = await listen();
      await plainHost();
    }
    if (!only || only === 'demo') await demo(server);
    log('passed');
  } catch (e) {
    console.error('web test: FAILED: ' + e.message);
    process.exitCode = 1;
  } finally {
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})();
