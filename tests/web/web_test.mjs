// The browser version of the game, played in headless Chromium as a player would: the first visit's
// tutorial shot with the mouse, its last button with a finger, a first real game aimed and shot,
// the tab closed the moment that shot is saved, and a new visit that finds the title and then
// the board as it was. Every input is a real pointer event at the place the game itself reports
// for the object (numivo_locate); the game's state comes from its own report (numivo_dump).
//   node tests/web/web_test.mjs [OUT_FOLDER] [SHOTS_FOLDER]
// (make web-test: build/web/out, screenshots and figures into build/web/test/). Needs
// puppeteer-core (tests/web/package.json, installed by make web-test into build/web/test/) and
// Chromium (CHROMIUM, else chromium on PATH).
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { serveFolder } from './serve.mjs';

const outFolder = path.resolve(process.argv[2] ?? 'build/web/out');
const shotsFolder = path.resolve(process.argv[3] ?? 'build/web/test');
const modules = path.resolve(process.env.NUMIVO_WEB_TEST_MODULES ?? path.join(shotsFolder, 'node_modules'));
const require = createRequire(path.join(modules, 'index.js'));

let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (error) {
  console.error(`web-test: puppeteer-core is not installed in ${modules} (make web-test installs it): ${error.message}`);
  process.exit(2);
}

function say(text) {
  console.log(`web-test: ${text}`);
}

class Failure extends Error {}
function check(condition, what) {
  if (!condition) throw new Failure(what);
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

// The download a player's browser makes: every file of the page, each gzipped as a server would.
function downloadSizes() {
  const sizes = {};
  let total = 0;
  for (const name of fs.readdirSync(outFolder).sort()) {
    const file = path.join(outFolder, name);
    if (!fs.statSync(file).isFile()) continue;
    const bytes = fs.readFileSync(file);
    const gzip = zlib.gzipSync(bytes, { level: 9 }).length;
    sizes[name] = { bytes: bytes.length, gzip };
    total += gzip;
  }
  return { files: sizes, gzipTotal: total };
}

// ---- the game's own reports -------------------------------------------------------------------

async function dump(page) {
  const text = await page.evaluate(() =>
    typeof Module !== 'undefined' && Module.calledRun ? Module.ccall('numivo_dump', 'string', [], []) : null);
  return text ? JSON.parse(text) : null;
}

// The page point (CSS pixels) of a scene object, or null when it is missing or hidden.
async function locate(page, what) {
  const found = await page.evaluate((w) => {
    const text = Module.ccall('numivo_locate', 'string', ['string'], [w]);
    const at = JSON.parse(text);
    if (!at) return null;
    const box = document.getElementById('canvas').getBoundingClientRect();
    return { x: box.left + at.x, y: box.top + at.y, shown: at.shown };
  }, what);
  return found && found.shown ? found : null;
}

async function waitFor(page, what, test, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < end) {
    last = await dump(page).catch(() => null);
    if (last && (await test(last))) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Failure(`${what}: not within ${seconds} s; the game's last report: ${JSON.stringify(last)?.slice(0, 600)}`);
}

async function waitShown(page, what, seconds = 20) {
  let at = null;
  await waitFor(page, `${what} shown`, async () => (at = await locate(page, what)) !== null, seconds);
  return at;
}

async function click(page, what) {
  const at = await waitShown(page, what);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await new Promise((r) => setTimeout(r, 60));  // held over a few frames, as a finger is
  await page.mouse.up();
}

async function tap(page, what) {
  const at = await waitShown(page, what);
  await page.touchscreen.touchStart(at.x, at.y);
  await new Promise((r) => setTimeout(r, 60));
  await page.touchscreen.touchEnd();
}

// A drag from the launcher out along DEGREES (90: straight up), held a moment, then released.
async function shoot(page, degrees, { holdMs = 150, shot = null } = {}) {
  const from = await waitShown(page, '@launcher');
  const rad = (degrees * Math.PI) / 180;
  const to = { x: from.x + 150 * Math.cos(rad), y: from.y - 150 * Math.sin(rad) };
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await new Promise((r) => setTimeout(r, holdMs));
  if (shot) await page.screenshot({ path: shot });
  await page.mouse.up();
}

// The occupied cells: index to the block's number (0 is a 2, 1 a 4, ...).
const cellsOf = (d) => Object.fromEntries(d.cells.map((c) => [c.i, c.num]));

// ---- one visit --------------------------------------------------------------------------------

async function openGame(browser, url, problems) {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true, isMobile: false });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    if (process.env.NUMIVO_WEB_TEST_VERBOSE) console.log(`  console: ${message.text()}`);
  });
  page.on('request', (request) => {
    const wanted = request.url();
    if (!wanted.startsWith(url) && !wanted.startsWith('data:') && !wanted.startsWith('blob:'))
      problems.push(`fetched from outside the page's folder: ${wanted}`);
  });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.numivoTimes && window.numivoTimes.firstPicture > 0, { timeout: 30000 });
  return page;
}

async function main() {
  check(fs.existsSync(path.join(outFolder, 'index.html')), `no index.html in ${outFolder} (make web builds it)`);
  const chromium = findChromium();
  check(chromium, 'no Chromium: set CHROMIUM or put chromium on PATH');
  fs.mkdirSync(shotsFolder, { recursive: true });
  const shot = (name) => path.join(shotsFolder, name);

  const served = [];
  const server = await serveFolder(outFolder, 0, (req, status) => served.push(`${status} ${req.url}`));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'numivo-web-test-'));
  const args = ['--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-quic', '--disable-gpu', '--autoplay-policy=user-gesture-required'];
  // Chromium refuses to start as root with its sandbox on; a player's browser keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
  const problems = [];
  const figures = { chromium: await browser.version() };
  try {
    // A first visit: the tutorial's board waits for its one shot.
    let page = await openGame(browser, url, problems);
    figures.firstVisit = await page.evaluate(() => ({ ...window.numivoPageTimes, ...window.numivoTimes }));
    let d = await waitFor(page, 'the tutorial waits for its shot', (d) => d.state === 'FIRSTSHOOT' && d.tutorial);
    figures.firstVisit.tutorialReady = await page.evaluate(() => performance.now());
    await page.screenshot({ path: shot('01-first-visit-tutorial.png') });
    check(cellsOf(d)[31] === 0, `the tutorial's board has a 2 in cell 31: ${JSON.stringify(cellsOf(d))}`);
    say(`first visit: the game's runtime ready at ${figures.firstVisit.runtimeReady?.toFixed(0)} ms, first picture at ${figures.firstVisit.firstPicture.toFixed(0)} ms, the tutorial ready at ${figures.firstVisit.tutorialReady.toFixed(0)} ms`);

    // The tutorial's shot, dragged with the mouse into the marked cell beside the 2: the two merge.
    await shoot(page, 100, { shot: shot('02-tutorial-aiming.png') });
    await waitShown(page, 'Tutorial/TutorialBtn');
    d = await dump(page);
    check(cellsOf(d)[31] === 1, `the tutorial's shot made a 4 of the 2 in cell 31: ${JSON.stringify(cellsOf(d))}`);
    await page.screenshot({ path: shot('03-tutorial-merged.png') });
    say('the tutorial shot by a mouse drag merged the 2s into a 4');

    // Its last button by a finger; the first real game opens with its boost offer.
    await tap(page, 'Tutorial/TutorialBtn');
    await click(page, 'BoostUI/Play');
    d = await waitFor(page, 'the first real game', (d) => d.state === 'FIRSTSHOOT' && !d.tutorial);
    // The frame rate while the player aims at a sinking board.
    const from = await waitShown(page, '@launcher');
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let i = 0; i < 25; ++i) {
      await page.mouse.move(from.x - 120 + 10 * i, from.y - 150, { steps: 2 });
      await new Promise((r) => setTimeout(r, 90));
    }
    figures.playFps = await page.evaluate(() => window.numivoFps);
    await page.mouse.move(from.x, from.y - 150, { steps: 4 });
    await page.screenshot({ path: shot('04-first-game-aiming.png') });
    await page.mouse.up();
    const before = await waitFor(page, 'the first shot lands and the game is saved', (d) => d.state === 'SHOOT');
    say(`a first game: ${figures.playFps.toFixed(1)} frames a second while aiming; shot, the board ${JSON.stringify(cellsOf(before))}, ` +
        `the launcher ${before.launcher.current} then ${before.launcher.next}, score ${before.score}`);

    // The tab closed the moment the shot was saved: nothing written may be lost.
    await page.close({ runBeforeUnload: false });

    // The next visit opens on the title: the tutorial is behind this player.
    page = await openGame(browser, url, problems);
    await page.waitForFunction(() => window.numivoTimes.titleShown > 0, { timeout: 30000 });
    figures.nextVisit = await page.evaluate(() => ({ ...window.numivoPageTimes, ...window.numivoTimes }));
    d = await waitFor(page, 'the title on the next visit', (d) => d.active.includes('TitleUI'));
    await page.screenshot({ path: shot('05-next-visit-title.png') });
    say(`next visit: the runtime ready at ${figures.nextVisit.runtimeReady?.toFixed(0)} ms, first picture at ${figures.nextVisit.firstPicture.toFixed(0)} ms, the title at ${figures.nextVisit.titleShown.toFixed(0)} ms`);

    // Play: the game as the closed tab left it (after the title's advertisement, if one comes).
    await click(page, 'TitleUI/Play');
    // The test advertisement is an overlay of its own, over whatever screen is open.
    let closedAd = false;
    const after = await waitFor(page, 'the saved game back, waiting under its tap to continue', async (d) => {
      if (await locate(page, 'AdUI/Close')) {
        await click(page, 'AdUI/Close');
        closedAd = true;
        return false;
      }
      return d.state === 'PAUSE' && d.previousState === 'SHOOT' && d.active.includes('ContinueUI');
    });
    if (closedAd) say('the title\'s advertisement came and was closed');
    await new Promise((r) => setTimeout(r, 500));  // the advertisement's exit plays out
    await page.screenshot({ path: shot('06-next-visit-saved-board.png') });
    check(JSON.stringify(after.cells) === JSON.stringify(before.cells),
          `the board came back as it was saved:\n  before ${JSON.stringify(cellsOf(before))}\n  after  ${JSON.stringify(cellsOf(after))}`);
    check(after.score === before.score, `the score came back: ${before.score} then ${after.score}`);
    check(JSON.stringify(after.launcher) === JSON.stringify(before.launcher), 'the launcher\'s numbers came back');
    say('the board, the score and the launcher came back as the closed tab saved them');
    await page.close();
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }

  figures.download = downloadSizes();
  const missing = served.filter((line) => line.startsWith('404'));
  figures.notFound = missing;
  fs.writeFileSync(path.join(shotsFolder, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
  say(`download (gzip): ${Object.entries(figures.download.files).map(([n, s]) => `${n} ${kb(s.gzip)}`).join(', ')}; ` +
      `in all ${(figures.download.gzipTotal / 1048576).toFixed(2)} MB`);
  if (missing.length) say(`asked for and not found: ${missing.join(', ')}`);
  check(problems.length === 0, `the page reported:\n  ${problems.join('\n  ')}`);
  say(`passed; screenshots and figures.json in ${shotsFolder}`);
}

main().then(
  () => process.exit(0),
  (error) => {
    console.error(`web-test: FAILED: ${error instanceof Failure ? error.message : error.stack}`);
    process.exit(1);
  });
