// The recorded rides replayed by the same ride check built twice: for the desktop, and for the
// browser (WebAssembly, run by node). Each ride must win and leave the same fingerprint in both:
// the physics is the same, to the last bit, in either build. The runner's scripts (.sim) and the
// ride files (.fwr) beside them are ridden both; a ride file must also ride to what
// fingerprints.txt says it rides to.
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');

/// The ride check's lines by ride, and how it exited. A refused or unfaithful ride file makes it
/// exit 1 with its line said all the same, so the lines are read whatever the exit.
function runRideCheck(command, args) {
  const run = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 16 << 20 });
  if (run.error) throw run.error;
  const byRide = new Map();
  for (const line of run.stdout.split('\n').filter(Boolean)) byRide.set(line.split(' ')[0], line);
  return { byRide, status: run.status, stderr: run.stderr.trim() };
}

/// A ride file's line, `<stem> <win|lost> <ticks> <timeMs> <fingerprint>`, as its fields.
function rideFileLine(line) {
  const m = /^(\S+) (win|lost) (\d+) (\d+) ([0-9a-f]{16})$/.exec(line || '');
  return m ? { ride: m[1], result: m[2], ticks: Number(m[3]), timeMs: Number(m[4]), fingerprint: m[5] } : null;
}

/// `frostwheel-ridecheck ASSETS --ride FILE...` of the desktop build.
function checkRideFiles(desktopTool, assets, files) {
  return runRideCheck(desktopTool, [assets, '--ride', ...files]);
}

/// What tests/replays/fingerprints.txt says each ride file rides to, by ride.
function recordedFingerprints(ridesDir) {
  const lines = new Map();
  for (const line of fs.readFileSync(path.join(ridesDir, 'fingerprints.txt'), 'utf8').split('\n')) {
    if (rideFileLine(line)) lines.set(line.split(' ')[0], line);
  }
  return lines;
}

function ridesOf(ridesDir, ext) {
  return fs.readdirSync(ridesDir).filter((f) => f.endsWith(ext))
    .sort((a, b) => a.localeCompare(b, 'en', { numeric: true })).map((f) => path.join(ridesDir, f));
}

function checkRides(check, { desktopTool, webTool, assets, ridesDir }) {
  const started = Date.now();
  const web = (args) => runRideCheck(process.execPath, ['--no-experimental-fetch', webTool, ...args]);

  // The runner's scripts: result, race time and the path's fingerprint.
  const scripts = ridesOf(ridesDir, '.sim');
  const desktop = runRideCheck(desktopTool, [assets, ...scripts]);
  const browser = web([assets, ...scripts]);
  for (const ride of scripts.map((r) => path.basename(r, '.sim'))) {
    const d = desktop.byRide.get(ride), w = browser.byRide.get(ride);
    const result = w && w.split(' ')[1];
    check(d !== undefined && d === w && result === 'win',
          `rides: ${ride} wins in the browser build as on the desktop (desktop ${d}, browser ${w})`);
  }

  // The ride files: ridden from their flags alone, to the result, ticks and fingerprint they
  // were recorded with.
  const files = ridesOf(ridesDir, '.fwr');
  const recorded = recordedFingerprints(ridesDir);
  const desktopFiles = runRideCheck(desktopTool, [assets, '--ride', ...files]);
  const browserFiles = web([assets, '--ride', ...files]);
  check(files.length > 0 && desktopFiles.status === 0 && browserFiles.status === 0,
        `rides: the ride check takes all ${files.length} ride files in both builds (exit ${desktopFiles.status} and ` +
        `${browserFiles.status}${desktopFiles.stderr || browserFiles.stderr ? ': ' + (desktopFiles.stderr || browserFiles.stderr) : ''})`);
  for (const ride of files.map((r) => path.basename(r, '.fwr'))) {
    const d = desktopFiles.byRide.get(ride), w = browserFiles.byRide.get(ride);
    const read = rideFileLine(w);
    check(d !== undefined && d === w && read && read.result === 'win' && w === recorded.get(ride),
          `rides: ${ride}.fwr rides to a win in the browser build as on the desktop and as recorded ` +
          `(desktop ${d}, browser ${w}, recorded ${recorded.get(ride)})`);
  }
  return Date.now() - started;
}

module.exports = { checkRides, checkRideFiles, rideFileLine, recordedFingerprints };
