// Frostwheel's page in Debian's headless Chromium, played as a player would: at 1280x720 with the
// mouse and at a phone's 844x390 (device scale 3) with touch. Each state it reaches is compared
// with the runner's shot of the same state; before that, the recorded rides are replayed in both builds
// and must match. The page's own race is kept as a ride file, downloaded from the page's Rides and
// ridden again by the desktop's ride check; a ride file given to the page plays in it. Prints what
// it measured; exits non-zero on a failure.
// Usage: node run.js PAGE_DIR PROMO_DIR RUNNER [OUT_DIR]
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { startServer } = require('./server');
const { runnerShots, difference, writeDifference, PNG } = require('./shots');
const { checkRides, checkRideFiles, rideFileLine, recordedFingerprints } = require('./rides');

const [pageDir, promoDir, sim, outDir = fs.mkdtempSync('/tmp/fw-webtest-')] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
const CHROMIUM = process.env.FROSTWHEEL_CHROMIUM || '/usr/bin/chromium';
// The desktop's ride check beside its runner, the assets and the recorded rides of the checkout.
const RIDECHECK = path.join(path.dirname(sim), 'frostwheel-ridecheck');
const ASSETS = path.dirname(promoDir);
const REPLAYS = path.join(ASSETS, '..', 'tests', 'replays');
const ANDROID_UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
                   'Chrome/126.0.0.0 Mobile Safari/537.36';
const VIEWS = [
  { name: 'desktop', width: 1280, height: 720, scale: 1, touch: false },
  { name: 'phone', width: 844, height: 390, scale: 3, touch: true, userAgent: ANDROID_UA },
];
// Shots may differ this much (the share of pixels): SDL's software renderer and the browser's
// WebGL smooth edges differently, and a race's clock text reads what real time gave it.
const SHOT_TOLERANCE = 0.03;
// Design-stage places of what the player taps (the catalogue's button centres).
const AT = {
  playTitle: [392, 334], moreg: [614, 458], playInstr: [350, 478], level1: [160, 145], level6: [160, 225],
  throttle: [600, 300], reset: [610, 34], levelsNoInternet: [350, 426], playSelectLvl: [458, 472],
  noBtn: [248, 290],
};

const failures = [];
const figures = {};
let passed = 0;
function check(ok, what) {
  if (ok) ++passed;
  console.log(`${String(Math.round(process.uptime())).padStart(4)}s ` +(ok ? 'ok    ' : 'FAIL  ') + what);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/// Design-stage places that follow the screen's edges: the promotion panel's tab and close button.
function edgePlaces(size) {
  const visible = Math.trunc((525 * size.width) / size.height);
  const offset = Math.trunc(-(visible - 700) / 2);
  return { tab: [-visible + 732.5 - offset, 165], closePanel: [655 - offset, 45] };
}

/// CSS pixels of a design-stage point: the 700 x 525 stage shown whole and centred.
function cssPoint(view, [x, y]) {
  const s = Math.min(view.width / 700, view.height / 525);
  return [(view.width - 700 * s) / 2 + x * s, (view.height - 525 * s) / 2 + y * s];
}

class Player {
  constructor(page, view) { this.page = page; this.view = view; this.cdp = null; }
  async init() { this.cdp = await this.page.createCDPSession(); }
  place(name) { return AT[name] || this.view.places[name]; }
  async down(name, id = 1) {
    const [x, y] = cssPoint(this.view, this.place(name));
    if (this.view.touch) {
      await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id }] });
    } else {
      await this.page.mouse.move(x, y);
      await this.page.mouse.down();
    }
  }
  async up(name) {
    const [x, y] = cssPoint(this.view, this.place(name));
    if (this.view.touch) await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    else { await this.page.mouse.move(x, y); await this.page.mouse.up(); }
  }
  async tap(name, settleMs = 400) {
    await this.down(name);
    await sleep(60);
    await this.up(name);
    await sleep(settleMs);
  }
  async shot(file) {
    const buf = await this.page.screenshot({ type: 'png' });
    if (file) fs.writeFileSync(file, buf);
    return PNG.sync.read(buf);
  }
  /// Waits until the page shows `ref` (within the tolerance); returns the last difference.
  async waitFor(ref, label, timeoutMs) {
    const until = Date.now() + timeoutMs;
    let d = 1, shot;
    do {
      shot = await this.shot();
      d = difference(shot, ref);
      if (d <= SHOT_TOLERANCE) break;
      await sleep(250);
    } while (Date.now() < until);
    const base = path.join(outDir, `${this.view.name}-${label}`);
    fs.writeFileSync(base + '.png', PNG.sync.write(shot));
    fs.writeFileSync(base + '-runner.png', PNG.sync.write(ref));
    if (d > SHOT_TOLERANCE) writeDifference(shot, ref, base + '-diff.png');
    return d;
  }
  async started() {
    await this.page.waitForFunction(() => window.Module && Module.FS && document.getElementById('loading').classList.contains('hidden'),
                                    { timeout: 30000 });
  }
  async progress() {
    return this.page.evaluate(() => {
      try { return Module.FS.readFile('/data/FrostwheelProgress.xml', { encoding: 'utf8' }); } catch (e) { return ''; }
    });
  }
  async fileSize(file) {
    return this.page.evaluate((f) => {
      try { return Module.FS.stat(f).size; } catch (e) { return 0; }
    }, file);
  }
  /// The page's fw_web_ride_state(): replaying, the last race's ride, the levels with a kept ride.
  async rideState() {
    return this.page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._fw_web_ride_state())));
  }
  /// A control of the page's own (not the game's), pressed as this view's player does: a tap on
  /// a phone, a click with the mouse.
  async press(selector) {
    const el = await this.page.waitForSelector(selector, { visible: true, timeout: 5000 });
    if (this.view.touch) await el.tap();
    else await el.click();
  }
  async ridesShown() {
    return this.page.evaluate(() => !document.getElementById('rides').classList.contains('hidden'));
  }
  async notice() {
    return this.page.evaluate(() => {
      const n = document.getElementById('notice');
      return n.classList.contains('hidden') ? '' : n.textContent;
    });
  }
  async audioState() {
    return this.page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  }
  /// A synthetic hiding or showing of the page, as switching tabs or apps gives.
  async setHidden(hidden) {
    await this.page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  }
}

// Test-side instruments, installed before the page's own scripts: window.open records instead of
// opening, the moment the loading cover goes is noted, and animation frames and the frames the
// game drew in them are counted.
function instruments() {
  // Headless Chromium lets any page start sound; a phone's browser does not until a gesture:
  // the end of a touch (not its start), a click or a key, or a mouse button pressed. Sound is held
  // to that here: a resume asked for outside such an event stays pending, as it does there, until
  // one gesture has been made (the page's activation sticks).
  let granting = false, sticky = false;
  const touchDevice = (navigator.maxTouchPoints || 0) > 0;
  const grants = ['touchend', 'click', 'keydown', 'mouseup'].concat(touchDevice ? [] : ['mousedown']);
  for (const type of grants) {
    window.addEventListener(type, () => { granting = true; setTimeout(() => { granting = false; }, 0); }, true);
  }
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Real = window[name];
    if (!Real) continue;
    window[name] = class extends Real {
      constructor(...args) {
        super(...args);
        super.suspend();
        const resume = super.resume.bind(this);
        this.resume = () => {
          if (granting) sticky = true;
          return sticky ? resume() : new Promise(() => {});
        };
      }
    };
  }
  // Full screen is recorded, not entered: headless Chromium's emulated full screen of a phone
  // makes touches at the right edge uncancelable, which no phone shows.
  window.__fullScreenAsked = 0;
  Element.prototype.requestFullscreen = function () { window.__fullScreenAsked++; return Promise.resolve(); };
  window.__opened = [];
  window.open = function (url) { window.__opened.push(String(url)); return null; };
  // What the page hands out as downloads.
  window.__blobs = [];
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = function (o) {
    if (o instanceof Blob) window.__blobs.push({ type: o.type, size: o.size });
    return createObjectURL.call(URL, o);
  };
  window.__frames = { times: [], drawn: 0, drewThisFrame: false, counting: false };
  const f = window.__frames;
  const tick = (t) => {
    if (f.counting) { f.times.push(t); if (f.drewThisFrame) f.drawn++; }
    f.drewThisFrame = false;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const ctx = getContext.apply(this, args);
    if (ctx && !ctx.__counted && ctx.drawElements) {
      ctx.__counted = true;
      for (const name of ['drawElements', 'drawArrays']) {
        const original = ctx[name].bind(ctx);
        ctx[name] = (...a) => { f.drewThisFrame = true; return original(...a); };
      }
    }
    return ctx;
  };
  document.addEventListener('DOMContentLoaded', () => {
    const cover = document.getElementById('loading');
    new MutationObserver(() => {
      if (cover.classList.contains('hidden') && !window.__startedAt) {
        requestAnimationFrame(() => { window.__startedAt = performance.now(); });
      }
    }).observe(cover, { attributes: true });
  });
}

const RECORD = (level) => `<?xml version="1.0"?>
<record name="FrostwheelProgress">
  <value key="currentLevel" type="number">1</value>
  <value key="difficultyMod" type="number">0</value>
  <value key="done" type="boolean">false</value>
  <value key="selectableLevel" type="number">${level}</value>
  <value key="soundOn" type="boolean">true</value>
</record>
`;

async function playView(browser, server, view) {
  console.log(`-- ${view.name} ${view.width}x${view.height} at ${view.scale}x${view.touch ? ', touch' : ''}`);
  const size = { width: view.width * view.scale, height: view.height * view.scale, touch: view.touch };
  view.places = edgePlaces(size);
  const ref = await runnerShots(sim, size, server.base, `
tick 210
settle
tick 30
shot title
click ${AT.playTitle.join(' ')}
tick 2
shot instructions
click ${AT.playInstr.join(' ')}
tick 2
click ${AT.level1.join(' ')}
tick 45
shot race
touch down 7 ${AT.throttle.join(' ')}
tick 490
touch up 7 ${AT.throttle.join(' ')}
tick 45
shot win`);
  const level6 = await runnerShots(sim, size, server.base, `
tick 210
settle
tick 30
click ${AT.playTitle.join(' ')}
tick 2
click ${AT.playInstr.join(' ')}
tick 2
start 6
tick 45
shot race6`);
  const offline = await runnerShots(sim, size, null, `
tick 240
click ${AT.playTitle.join(' ')}
tick 2
click ${AT.playInstr.join(' ')}
tick 2
start 6
tick 30
shot nointernet`);

  // The page's downloads land here, under the names it gives them.
  const downloads = path.join(outDir, `${view.name}-downloads`);
  fs.rmSync(downloads, { recursive: true, force: true });
  fs.mkdirSync(downloads, { recursive: true });
  const context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  const page = await context.newPage();
  const errors = [];
  let allowNetworkFailures = false;
  const stepStarted = Date.now();
  const warnings = [];
  page.on('console', (m) => {
    if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text());
    if (m.type() !== 'error') return;
    console.log(`      console error at ${Date.now() - stepStarted} ms: ${m.text()}`);
    const deliberate = allowNetworkFailures && /Failed to load resource|net::ERR_/.test(m.text());
    if (!deliberate) errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));
  if (view.userAgent) await page.setUserAgent(view.userAgent);
  await page.setViewport({ width: view.width, height: view.height, deviceScaleFactor: view.scale,
                           hasTouch: view.touch, isMobile: view.touch, isLandscape: true });
  await page.evaluateOnNewDocument(instruments);
  const p = new Player(page, view);
  await p.init();
  // The screen is the device's own: the page lays the game out for it, as on a phone.
  await p.cdp.send('Emulation.setDeviceMetricsOverride', {
    width: view.width, height: view.height, deviceScaleFactor: view.scale, mobile: view.touch,
    screenWidth: view.width, screenHeight: view.height,
    screenOrientation: { type: 'landscapePrimary', angle: view.touch ? 90 : 0 } });

  // Start-up: the splash, then the title.
  await page.goto(server.base + '/?seed=1');
  await p.started();
  const startedAt = await page.evaluate(async () => {
    while (!window.__startedAt) await new Promise((r) => requestAnimationFrame(r));
    return window.__startedAt;
  });
  figures[`${view.name} first frame (ms from navigation)`] = Math.round(startedAt);
  check(startedAt < 2000, `${view.name}: the splash's first frame ${Math.round(startedAt)} ms after the page began to load`);
  const dTitle = await p.waitFor(ref.title, 'title', 15000);
  check(dTitle <= SHOT_TOLERANCE, `${view.name}: the title is reached and looks as the runner's (${(dTitle * 100).toFixed(2)}% differ)`);
  check((await p.audioState()) !== 'running', `${view.name}: no sound before the first gesture`);
  // The Rides control is offered at the title, and none of the places the player taps in the
  // game lies under it: they are all the canvas's.
  const places = Object.entries(AT).concat(Object.entries(view.places));
  const covered = await page.evaluate((points) => points.filter(([, [x, y]]) => document.elementFromPoint(x, y) !== document.getElementById('canvas'))
    .map(([name]) => name), places.map(([name, at]) => [name, cssPoint(view, at)]));
  check((await p.ridesShown()) && covered.length === 0,
        `${view.name}: the Rides control is offered at the title and leaves the game's ${places.length} tapped places to the game` +
        (covered.length ? ` (covered: ${covered.join(', ')})` : ''));

  // The first tap: the store's button. Its end (not its start) unlocks the sound, and it is a tap
  // in the game too.
  await p.down('moreg');
  await sleep(200);
  if (view.touch) check((await p.audioState()) !== 'running', `${view.name}: a touch's start does not start the sound`);
  await p.up('moreg');
  await sleep(600);
  const opened = await page.evaluate(() => window.__opened.slice());
  const expected = view.userAgent ? 'market://search?q=pub:Frostwheel%20Games'
                                  : 'https://play.google.com/store/search?q=pub:Frostwheel%20Games&c=apps';
  check(opened.length === 1 && opened[0] === expected, `${view.name}: "MORE GAMES" opens ${expected} (opened: ${JSON.stringify(opened)})`);
  const fullScreen = await page.evaluate(() => window.__fullScreenAsked);
  check(fullScreen === (view.touch ? 1 : 0), `${view.name}: full screen asked for ${fullScreen} time(s) by the first tap` +
        (view.touch ? ' (a phone)' : ' (not a phone: never)'));
  const audio = await p.audioState();
  check(audio === 'running', `${view.name}: sound runs from the first gesture on (audio ${audio})`);

  // Through the menus to level 1, and a win with one finger held on the throttle. A phone's page
  // is a touch device: its instructions lead with the touch controls, as the runner's --touch.
  await p.tap('playTitle');
  const dInstr = await p.waitFor(ref.instructions, 'instructions', 3000);
  check(dInstr <= SHOT_TOLERANCE, `${view.name}: the instructions are laid out for ${view.touch ? 'touch' : 'keys and mouse'}, ` +
        `as the runner's (${(dInstr * 100).toFixed(2)}% differ)`);
  await p.tap('playInstr');
  await p.tap('level1', 1500);
  const dRace = await p.waitFor(ref.race, 'race', 3000);
  check(dRace <= SHOT_TOLERANCE, `${view.name}: level 1 starts and looks as the runner's (${(dRace * 100).toFixed(2)}% differ)`);
  check(!(await p.ridesShown()), `${view.name}: the Rides control is not offered during a race`);
  await p.down('throttle');
  if (view.name === 'desktop') {
    await sleep(1000);
    await page.evaluate(() => { window.__frames.times = []; window.__frames.drawn = 0; window.__frames.counting = true; });
    await sleep(3000);
    const frames = await page.evaluate(() => { window.__frames.counting = false; return window.__frames; });
    const spans = frames.times.slice(1).map((t, i) => t - frames.times[i]);
    const fps = spans.length / ((frames.times[frames.times.length - 1] - frames.times[0]) / 1000);
    figures['race animation frames per second'] = fps.toFixed(1);
    figures['race frames the game drew per second'] = (frames.drawn / 3).toFixed(1);
    figures['race worst frame (ms)'] = Math.max(...spans).toFixed(1);
  }
  let won = false;
  for (const until = Date.now() + 60000; Date.now() < until && !won;) {
    won = /key="selectableLevel" type="number">2</.test(await p.progress());
    if (!won) await sleep(250);
  }
  await p.up('throttle');
  check(won, `${view.name}: level 1 won by touch alone, and the win saved`);
  const dWin = await p.waitFor(ref.win, 'win', 5000);
  check(dWin <= SHOT_TOLERANCE, `${view.name}: the win screen looks as the runner's (${(dWin * 100).toFixed(2)}% differ)`);
  // The race as the page recorded it: what the kept ride must ride to on the desktop.
  const raced = await p.rideState();
  const race = raced.lastRide;
  check(!raced.replaying && race && race.result === 'win' && race.ticks > 0 && race.timeMs === Math.floor((race.ticks * 1000) / 30) &&
        /^[0-9a-f]{16}$/.test(race.fingerprint) && raced.keptRides.includes(1) && (await p.ridesShown()),
        `${view.name}: the page's race is a winning ride, kept for level 1 and offered at the results (${JSON.stringify(raced)})`);

  // The record survives a reload (the browser's storage, not the page's memory).
  await page.reload();
  await p.started();
  check(/key="selectableLevel" type="number">2</.test(await p.progress()), `${view.name}: the progress record is there after a reload`);
  const keptAgain = await p.rideState();
  check((await p.fileSize('/data/FrostwheelRide1.fwr')) > 0 && keptAgain.keptRides.includes(1) && !keptAgain.lastRide,
        `${view.name}: so is the kept ride of the winning race, and the game offers it (${JSON.stringify(keptAgain)})`);
  await p.waitFor(ref.title, 'title-again', 15000);

  // The kept ride downloaded through the page's Rides, as a player would: the file the page
  // keeps, under its own name, which the desktop rides to the page's own race, bit for bit.
  await p.press('#rides-button');
  await p.press('#rides-levels button[data-level="1"]');
  const downloaded = path.join(downloads, 'FrostwheelRide1.fwr');
  for (const until = Date.now() + 10000; Date.now() < until && !fs.existsSync(downloaded);) await sleep(100);
  const keptBytes = Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/data/FrostwheelRide1.fwr'))));
  const got = fs.existsSync(downloaded) ? fs.readFileSync(downloaded) : null;
  const blobs = await page.evaluate(() => window.__blobs.slice());
  check(got && got.equals(keptBytes) && blobs.length === 1 && blobs[0].type === 'application/octet-stream' &&
        blobs[0].size === keptBytes.length,
        `${view.name}: Rides downloads level 1's kept ride as FrostwheelRide1.fwr, the data folder's bytes ` +
        `(${got ? got.length : 'no'} bytes downloaded, ${keptBytes.length} kept; handed out ${JSON.stringify(blobs)})`);
  const desktopRide = got ? checkRideFiles(RIDECHECK, ASSETS, [downloaded]) : null;
  const rode = desktopRide && rideFileLine(desktopRide.byRide.get('FrostwheelRide1'));
  check(rode && race && rode.result === race.result && rode.ticks === race.ticks && rode.timeMs === race.timeMs &&
        rode.fingerprint === race.fingerprint,
        `${view.name}: the desktop's ride check rides the downloaded ride to the page's own race ` +
        `(desktop ${desktopRide ? desktopRide.byRide.get('FrostwheelRide1') || desktopRide.stderr : 'not run'}, page ${JSON.stringify(race)})`);
  const focus = await page.evaluate(() => ({ inRides: document.getElementById('rides').contains(document.activeElement),
                                              panelOpen: !document.getElementById('rides-panel').classList.contains('hidden') }));
  check(!focus.inRides && !focus.panelOpen, `${view.name}: after the download the panel is closed and the focus is not the control's ` +
        `(${JSON.stringify(focus)})`);

  // A damaged ride file given to the picker is refused: the notice and the console say the
  // reader's reason, the very one the desktop gives for the same bytes, and nothing plays.
  const damaged = path.join(downloads, 'damaged.fwr');
  fs.writeFileSync(damaged, Buffer.from([0x13, 0x37, 0xde, 0xad, 0xbe, 0xef, 0x00]));
  const desktopRefusal = (checkRideFiles(RIDECHECK, ASSETS, [damaged]).byRide.get('damaged') || '').replace(/^damaged refused: /, '');
  await p.press('#rides-button');
  const warnedBefore = warnings.length;
  await (await page.$('#rides-file')).uploadFile(damaged);
  await page.waitForFunction(() => !document.getElementById('notice').classList.contains('hidden'), { timeout: 5000 }).catch(() => {});
  const refusedNotice = await p.notice();
  const refusedWarnings = warnings.slice(warnedBefore).filter((w) => w.startsWith('frostwheel: damaged.fwr: '));
  const afterDamaged = await p.rideState();
  check(desktopRefusal !== '' && refusedNotice === 'Ride not played: ' + desktopRefusal && refusedWarnings.length === 1 &&
        refusedWarnings[0] === 'frostwheel: damaged.fwr: ' + desktopRefusal && !afterDamaged.replaying,
        `${view.name}: a damaged ride file is refused with the desktop's reason, in a notice and on the console, and ` +
        `nothing plays (notice ${JSON.stringify(refusedNotice)}, warned ${JSON.stringify(refusedWarnings)}, desktop ` +
        `${JSON.stringify(desktopRefusal)}, replaying ${afterDamaged.replaying})`);
  const noticeGone = await page.waitForFunction(() => document.getElementById('notice').classList.contains('hidden'),
                                                { timeout: 20000 }).then(() => true, () => false);
  check(noticeGone, `${view.name}: the notice goes away on its own`);

  // A recorded ride given to the picker plays in the page: a replay, with the control put away,
  // that rides to what the ride was recorded to.
  await (await page.$('#rides-file')).uploadFile(path.join(REPLAYS, 'level2.fwr'));
  const replayed = await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._fw_web_ride_state())).replaying,
                                              { timeout: 5000 }).then(() => true, () => false);
  // The game says it is racing again at the end of the frame that started the replay.
  const putAway = await page.waitForFunction(() => document.getElementById('rides').classList.contains('hidden'),
                                             { timeout: 5000 }).then(() => true, () => false);
  const replayNotice = await p.notice();
  check(replayed && putAway && replayNotice === '',
        `${view.name}: level2.fwr from the picker plays as a replay, the Rides control put away, no notice ` +
        `(replaying ${replayed}, put away ${putAway}, notice ${JSON.stringify(replayNotice)})`);
  // A ride file dropped on the page while it replays: the page takes the drop (the browser does
  // not leave the game to show the file) and says the game's refusal; the replay goes on.
  const level3 = Array.from(fs.readFileSync(path.join(REPLAYS, 'level3.fwr')));
  const drop = await page.evaluate((bytes) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(bytes)], 'level3.fwr'));
    const at = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
    const events = ['dragenter', 'dragover', 'drop'].map((type) => new DragEvent(type, { dataTransfer: dt, bubbles: true, cancelable: true }));
    events.forEach((e) => at.dispatchEvent(e));
    return events.map((e) => e.defaultPrevented);
  }, level3);
  await page.waitForFunction(() => !document.getElementById('notice').classList.contains('hidden'), { timeout: 5000 }).catch(() => {});
  const dropNotice = await p.notice();
  check(drop.every(Boolean) && dropNotice === 'Ride not played: a race is under way' && (await p.rideState()).replaying,
        `${view.name}: a ride file dropped during the replay is taken by the page and refused, the replay going on ` +
        `(taken ${JSON.stringify(drop)}, notice ${JSON.stringify(dropNotice)})`);
  const ended = await page.waitForFunction(() => !JSON.parse(Module.UTF8ToString(Module._fw_web_ride_state())).replaying,
                                           { timeout: 60000 }).then(() => true, () => false);
  const watched = await p.rideState();
  const w = watched.lastRide;
  const watchedLine = w && `level2 ${w.result} ${w.ticks} ${w.timeMs} ${w.fingerprint}`;
  const recordedLine = recordedFingerprints(REPLAYS).get('level2');
  check(ended && watchedLine === recordedLine && (await p.ridesShown()),
        `${view.name}: the replay rides level2.fwr as recorded and hands back to the menus with Rides offered again ` +
        `(page ${watchedLine}, recorded ${recordedLine})`);
  // Back to the title as the rest expects it.
  await page.reload();
  await p.started();
  await p.waitFor(ref.title, 'title-after-rides', 15000);

  // The promotion panel slid out and back, and the level grid with level 2 open, as the runner
  // shows them from the same record.
  const menus = await runnerShots(sim, size, server.base, `
tick 210
settle
tick 2
settle
tick 30
click ${view.places.tab.join(' ')}
tick 60
shot panel
click ${view.places.closePanel.join(' ')}
tick 60
click ${AT.playTitle.join(' ')}
tick 2
click ${AT.playInstr.join(' ')}
tick 10
shot grid`, await p.progress());
  const exit = await runnerShots(sim, size, server.base, `
tick 210
settle
tick 2
settle
tick 30
key down Back
key up Back
tick 5
shot exit`, await p.progress());

  // The browser's back is the game's back key: the exit popup, and the page stays.
  const address = page.url();
  await page.evaluate(() => history.back());
  await sleep(1000);
  const dExit = await p.waitFor(exit.exit, 'exit', 3000);
  check(dExit <= SHOT_TOLERANCE && page.url() === address,
        `${view.name}: the browser's back asks whether to leave, on the page (${(dExit * 100).toFixed(2)}% differ)`);
  await p.tap('noBtn', 800);
  await p.tap('tab', 2500);
  const dPanel = await p.waitFor(menus.panel, 'panel', 3000);
  check(dPanel <= SHOT_TOLERANCE, `${view.name}: the promotion panel opens as the runner's (${(dPanel * 100).toFixed(2)}% differ)`);
  await p.tap('closePanel', 2500);
  await p.tap('playTitle');
  await p.tap('playInstr', 800);
  const dGrid = await p.waitFor(menus.grid, 'grid', 3000);
  check(dGrid <= SHOT_TOLERANCE, `${view.name}: the level grid shows level 2 open, as the runner's (${(dGrid * 100).toFixed(2)}% differ)`);

  // Hidden during a race: no tick runs and the sound stops; shown again, the race goes on.
  await p.tap('level1', 800);
  await p.down('throttle');
  await sleep(1200);
  await p.setHidden(true);
  await sleep(300);
  const hiddenA = await p.shot();
  await sleep(1200);
  const hiddenB = await p.shot();
  const hiddenAudio = await p.audioState();
  check(difference(hiddenA, hiddenB, 0) === 0, `${view.name}: a hidden page's race stands still`);
  check(hiddenAudio !== 'running', `${view.name}: a hidden page is silent (audio ${hiddenAudio})`);
  await p.setHidden(false);
  await sleep(700);
  const shownA = await p.shot();
  await sleep(500);
  const shownB = await p.shot();
  check(difference(shownA, shownB, 0) > 0.001 && difference(hiddenB, shownB, 0) > 0.001,
        `${view.name}: shown again, the race goes on at once`);
  check((await p.audioState()) === 'running', `${view.name}: shown again, the sound is back`);
  await p.up('throttle');

  if (view.name === 'desktop') {
    // Ten races (the HUD's restart), then the wasm heap.
    for (let i = 0; i < 10; ++i) {
      await p.down('throttle');
      await sleep(700);
      await p.up('throttle');
      await p.tap('reset', 500);
    }
    const heap = await page.evaluate(() => Module.HEAPU8.length);
    figures['wasm heap after ten races (MB)'] = (heap / 1048576).toFixed(1);
    check(heap < 128 * 1048576, `${view.name}: the wasm heap is ${(heap / 1048576).toFixed(1)} MB after ten races`);
  }

  // Level 6 with the feed served: progress seeded through the page's file system, as a player
  // could with the browser's tools.
  await page.evaluate((record) => new Promise((resolve, reject) => {
    Module.FS.writeFile('/data/FrostwheelProgress.xml', record);
    Module.FS.syncfs(false, (err) => (err ? reject(err) : resolve()));
  }), RECORD(20));
  await page.reload();
  await p.started();
  await p.waitFor(ref.title, 'title-seeded', 15000);
  await p.tap('playTitle');
  await p.tap('playInstr');
  await p.tap('level6', 1500);
  const dSix = await p.waitFor(level6.race6, 'level6', 4000);
  check(dSix <= SHOT_TOLERANCE, `${view.name}: with the feed served, level 6 starts (${(dSix * 100).toFixed(2)}% differ from the runner's)`);

  // Without the feed: "NoInternetScreen".
  server.feed = false;
  allowNetworkFailures = true;
  await page.reload();
  await p.started();
  await sleep(7500);
  await p.tap('playTitle');
  await p.tap('playInstr');
  await p.tap('level6', 1000);
  const dNo = await p.waitFor(offline.nointernet, 'nointernet', 4000);
  check(dNo <= SHOT_TOLERANCE, `${view.name}: without the feed, "NoInternetScreen" shows (${(dNo * 100).toFixed(2)}% differ)`);

  // A save the browser's storage refuses (a full disk, a blocked site) is said once, on the
  // desktop's one line, and the game goes on: the play button of the level grid saves and starts.
  await p.tap('levelsNoInternet', 800);
  await page.evaluate(() => {
    IDBObjectStore.prototype.put = function () { throw new DOMException('The storage is full', 'QuotaExceededError'); };
  });
  await p.tap('playSelectLvl', 1500);
  const said = warnings.filter((w) => w.startsWith('frostwheel: cannot save progress to '));
  check(said.length === 1 && said[0] === 'frostwheel: cannot save progress to /data/FrostwheelProgress.xml: ' +
        "the browser's storage refused it (The storage is full)",
        `${view.name}: a refused write-back is said on the desktop's line (${JSON.stringify(said)})`);
  const dGoesOn = await p.waitFor(ref.race, 'race-unsaved', 4000);
  check(dGoesOn <= SHOT_TOLERANCE, `${view.name}: and the race starts all the same (${(dGoesOn * 100).toFixed(2)}% differ)`);
  server.feed = true;
  allowNetworkFailures = false;

  check((await page.evaluate(() => window.__opened.length)) === 0, `${view.name}: no other address was opened`);
  const recordsAnswers = server.answers.filter((a) => a.path.startsWith('/api/v1/records')).map((a) => a.status);
  check(recordsAnswers.length > 0 && recordsAnswers.every((s) => s === 200),
        `${view.name}: the page asked the records server for the records and was answered (${recordsAnswers.join(' ')})`);
  check(errors.length === 0, `${view.name}: no console errors but the deliberate network failures` +
        (errors.length ? ': ' + errors.slice(0, 5).join(' | ') : ''));
  await context.close();
}

(async () => {
  // The rides first: they need no browser, and a physics that differs explains much that follows.
  try {
    const ms = checkRides(check, {
      desktopTool: path.join(path.dirname(sim), 'frostwheel-ridecheck'),
      webTool: path.join(path.dirname(pageDir), 'frostwheel-ridecheck.js'),
      assets: path.dirname(promoDir),
      ridesDir: path.join(path.dirname(promoDir), '..', 'tests', 'replays'),
    });
    figures['recorded rides in both builds'] = `${ms} ms`;
  } catch (e) {
    check(false, 'rides: the ride check ran in both builds (' + (e && e.message ? e.message : e) + ')');
  }
  const server = await startServer(pageDir, promoDir, path.join(path.dirname(sim), 'server', 'frostwheel-server'));
  const args = ['--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
  try {
    const only = process.env.FROSTWHEEL_WEB_VIEW;
    for (const view of VIEWS) if (!only || only === view.name) await playView(browser, server, view);
  } catch (e) {
    failures.push('stopped: ' + (e && e.stack ? e.stack : e));
    console.log('FAIL  stopped: ' + (e && e.stack ? e.stack : e));
  } finally {
    await browser.close();
    await server.close();
  }
  for (const [k, v] of Object.entries(figures)) console.log(`figure  ${k}: ${v}`);
  console.log(`shots in ${outDir}`);
  // The plain closing line a CI log reader takes for a count of checks.
  console.log(`web: ${passed} passed, ${failures.length} failed`);
  process.exit(failures.length ? 1 : 0);
})();
