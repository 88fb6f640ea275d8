// The recorded rides replayed by the same ride check built twice: for the desktop, and for the
// browser (WebAssembly, run by node). Each ride must win and leave the same fingerprint in both:
// the physics is the same, to the last bit, in either build.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

function rideLines(command, args) {
  const out = execFileSync(command, args, { encoding: 'utf8', maxBuffer: 16 << 20 });
  const byRide = new Map();
  for (const line of out.split('\n').filter(Boolean)) {
    const [ride, result, time, print] = line.split(' ');
    byRide.set(ride, { result, time, print });
  }
  return byRide;
}

function checkRides(check, { desktopTool, webTool, assets, ridesDir }) {
  const rides = fs.readdirSync(ridesDir).filter((f) => f.endsWith('.sim'))
    .sort((a, b) => a.localeCompare(b, 'en', { numeric: true })).map((f) => path.join(ridesDir, f));
  const started = Date.now();
  const desktop = rideLines(desktopTool, [assets, ...rides]);
  const web = rideLines(process.execPath, ['--no-experimental-fetch', webTool, assets, ...rides]);
  for (const ride of rides.map((r) => path.basename(r, '.sim'))) {
    const d = desktop.get(ride), w = web.get(ride);
    const same = d && w && d.result === w.result && d.time === w.time && d.print === w.print;
    check(same && w.result === 'win',
          `rides: ${ride} wins in the browser build as on the desktop (desktop ${d && `${d.result} ${d.time} ms ${d.print}`}, ` +
          `browser ${w && `${w.result} ${w.time} ms ${w.print}`})`);
  }
  return Date.now() - started;
}

module.exports = { checkRides };
