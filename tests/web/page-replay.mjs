// A match played in the page replays natively: the page plays a short bot match (the address's
// options), keeps its replay in the browser's storage as every match is kept, and writes its
// report; both are fetched from the page and the desktop program replays the file. The replay must
// keep every checkpoint (status 0) and write the page's report field for field, wall clock and
// seed aside.
// Used by browser-test.mjs; the desktop program is DEADWAVE_DESKTOP, else build/deadwave.
import fs from 'fs';
import path from 'path';
import { spawnSync } from 'child_process';

// Wall clock, and the seed: the window draws each arena's seed at its load (the replay's), while
// its report names the option it started from.
const WALL = ['wall_seconds', 'slowest_frame_ms', 'mean_frame_ms_last_wave', 'seed'];
const FOLDER = '/home/web_user/.local/share/deadwave/replays';

export async function checkPageReplayPlaysNatively(browser, base, outDir, check, waitFor) {
  const desktop = process.env.DEADWAVE_DESKTOP || 'build/deadwave';
  if (!fs.existsSync(desktop)) {
    console.log(`info the page's replay is not replayed natively: no desktop program at ${desktop}`);
    return;
  }
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  const report = '/tmp/page-report.json';
  await page.goto(base + `?map=Camp&autoplay=1&seed=31&time-limit=12&report=${report}`, { waitUntil: 'load' });
  // The report is written as the match ends, the replay once the game has closed after it.
  const ended = await waitFor(page, (file) => window.Module && Module.calledRun && FS.analyzePath(file).exists &&
                              /has closed/.test(document.getElementById('status').innerText),
                              report, 60000, 'the page\'s bot match ends, writes its report and closes');
  if (!ended) {
    await page.close();
    return;
  }
  // The newest kept match, and the report, out of the page's file system.
  const got = await page.evaluate((folder, file) => {
    const kept = FS.readdir(folder).filter((n) => n.startsWith('match-') && n.endsWith('.dwr')).sort();
    const name = kept[kept.length - 1];
    return name ? { name, replay: Array.from(FS.readFile(folder + '/' + name)), report: FS.readFile(file, { encoding: 'utf8' }) }
                : { report: FS.readFile(file, { encoding: 'utf8' }) };
  }, FOLDER, report);
  await page.close();
  check(Boolean(got.name), 'the page keeps the match\'s replay in its storage');
  if (!got.name) return;
  const dir = fs.mkdtempSync(path.join(outDir, 'page-replay-'));
  const replayFile = path.join(dir, got.name);
  fs.writeFileSync(replayFile, Buffer.from(got.replay));
  fs.writeFileSync(path.join(dir, 'page.json'), got.report);
  const nativeReport = path.join(dir, 'desktop.json');
  const run = spawnSync(desktop, ['--headless', '--replay', replayFile, '--report', nativeReport], { encoding: 'utf8' });
  check(run.status === 0, `the desktop program replays the page's match with no checkpoint left (status ${run.status}` +
        `${run.stderr ? ': ' + run.stderr.trim() : ''})`);
  if (!fs.existsSync(nativeReport)) return;
  const a = JSON.parse(got.report), b = JSON.parse(fs.readFileSync(nativeReport, 'utf8'));
  const differ = [...new Set([...Object.keys(a), ...Object.keys(b)])]
    .filter((k) => !WALL.includes(k) && JSON.stringify(a[k]) !== JSON.stringify(b[k]));
  check(differ.length === 0, `the desktop replay writes the page's report (${a.frames} frames, score ${a.score})` +
        (differ.length ? `; differ: ${differ.map((k) => `${k} ${JSON.stringify(a[k])} vs ${JSON.stringify(b[k])}`).join(', ')}` : ''));
}
