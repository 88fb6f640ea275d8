// The runner's shots of the states the browser reaches, and a pixel difference that allows the
// small anti-aliasing differences between SDL's software renderer and the browser's WebGL.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { PNG } = require('pngjs');

/// Runs the runner's script in a fresh data folder and resolves to the PNGs its `shot` lines
/// wrote, by name. `script` holds "shot NAME" lines; each becomes a file. The runner runs beside
/// this process (not blocking it), so it can fetch the feed this process serves. `size.touch`
/// lays the game out for a touch device, as the page does on a phone.
async function runnerShots(sim, size, feed, script, record = null) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fw-webtest-sim-'));
  if (record) {
    fs.mkdirSync(path.join(dir, 'data'));
    fs.writeFileSync(path.join(dir, 'data', 'FrostwheelProgress.xml'), record);
  }
  const names = [];
  const lines = script.trim().split('\n').map((line) => {
    const m = /^shot (\S+)$/.exec(line.trim());
    if (!m) return line;
    names.push(m[1]);
    return 'shot ' + path.join(dir, m[1] + '.png');
  });
  const args = ['--screen', `${size.width}x${size.height}`, '--seed', '1', '--data', path.join(dir, 'data')];
  if (feed) args.push('--feed', feed);
  if (size.touch) args.push('--touch');
  await new Promise((resolve, reject) => {
    const child = spawn(sim, args, { stdio: ['pipe', 'ignore', 'inherit'] });
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`${sim} exited with ${code}`))));
    child.stdin.end(lines.join('\n') + '\n');
  });
  const out = {};
  for (const n of names) out[n] = PNG.sync.read(fs.readFileSync(path.join(dir, n + '.png')));
  fs.rmSync(dir, { recursive: true, force: true });
  return out;
}

/// The share of pixels (0..1) whose colour differs by more than `tolerance` in any channel,
/// after allowing each pixel to match any of its 8 neighbours (edges a pixel apart).
function difference(a, b, tolerance = 40) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  const w = a.width, h = a.height;
  let differing = 0;
  const near = (i, j) => Math.abs(a.data[i] - b.data[j]) <= tolerance && Math.abs(a.data[i + 1] - b.data[j + 1]) <= tolerance &&
                         Math.abs(a.data[i + 2] - b.data[j + 2]) <= tolerance;
  for (let y = 0; y < h; ++y) {
    for (let x = 0; x < w; ++x) {
      const i = (y * w + x) * 4;
      if (near(i, i)) continue;
      let found = false;
      for (let dy = -1; dy <= 1 && !found; ++dy)
        for (let dx = -1; dx <= 1 && !found; ++dx) {
          const xx = x + dx, yy = y + dy;
          if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
          if (near(i, (yy * w + xx) * 4)) found = true;
        }
      if (!found) ++differing;
    }
  }
  return differing / (w * h);
}

/// A picture showing where two shots differ (red), for a failed comparison.
function writeDifference(a, b, file) {
  const out = new PNG({ width: a.width, height: a.height });
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.max(Math.abs(a.data[i] - b.data[i]), Math.abs(a.data[i + 1] - b.data[i + 1]), Math.abs(a.data[i + 2] - b.data[i + 2]));
    const g = (a.data[i] + a.data[i + 1] + a.data[i + 2]) / 12;
    out.data[i] = d > 40 ? 255 : g; out.data[i + 1] = d > 40 ? 0 : g; out.data[i + 2] = d > 40 ? 0 : g; out.data[i + 3] = 255;
  }
  fs.writeFileSync(file, PNG.sync.write(out));
}

module.exports = { runnerShots, difference, writeDifference, PNG };
