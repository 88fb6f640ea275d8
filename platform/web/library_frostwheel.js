// The page's side of the game's web backend (platform/web), linked into frostwheel.js. The
// functions are called from C++; what the page itself does lives in web/page.js and reaches
// these through Module.frostwheel* hooks the page sets.
mergeInto(LibraryManager.library, {
  // SDL's audio calls two helpers that only emscripten's own SDL port would otherwise pull in.
  fw_js_link_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  fw_js_link_helpers: function () {},

  fw_js_screen_width: function () {
    var r = window.devicePixelRatio || 1;
    return Math.round(Math.max(screen.width, screen.height) * r);
  },
  fw_js_screen_height: function () {
    var r = window.devicePixelRatio || 1;
    return Math.round(Math.min(screen.width, screen.height) * r);
  },
  fw_js_device_pixel_ratio: function () { return window.devicePixelRatio || 1; },

  fw_js_phone_kind__deps: ['$stringToNewUTF8'],
  fw_js_phone_kind: function () {
    var ua = navigator.userAgent || '';
    var kind = '';
    if (/Android/i.test(ua)) kind = 'android';
    else if (/iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 1)) kind = 'ios';
    return stringToNewUTF8(kind);
  },

  // Played by touch: the primary pointer is a finger (a phone or a tablet), not a mouse. A laptop
  // with a touch screen keeps its mouse as the primary pointer and is laid out as a desktop.
  fw_js_touch_device: function () {
    try {
      if (window.matchMedia) return window.matchMedia('(pointer: coarse)').matches ? 1 : 0;
    } catch (e) {}
    return (navigator.maxTouchPoints || 0) > 0 ? 1 : 0;
  },

  fw_js_page_folder__deps: ['$stringToNewUTF8'],
  fw_js_page_folder: function () {
    var folder = '';
    try {
      var u = new URL('.', location.href);
      if (u.protocol === 'http:' || u.protocol === 'https:') folder = u.href.replace(/\/+$/, '');
    } catch (e) {}
    return stringToNewUTF8(folder);
  },

  fw_js_page_asks: function (option) {
    try { return new URLSearchParams(location.search).has(UTF8ToString(option)) ? 1 : 0; } catch (e) { return 0; }
  },

  // A whole number the page's address gives for an option ("?seed=7"), or -1.
  fw_js_page_number: function (option) {
    try {
      var v = new URLSearchParams(location.search).get(UTF8ToString(option));
      return v !== null && /^[0-9]{1,15}$/.test(v) ? Number(v) : -1;
    } catch (e) { return -1; }
  },

  fw_js_online: function () { return navigator.onLine === false ? 0 : 1; },

  // Only addresses the game checked arrive here: http and https, or a store address on a
  // phone of the store's own kind.
  fw_js_open_tab: function (url) { window.open(UTF8ToString(url), '_blank', 'noopener'); },
  fw_js_open_store: function (url) { window.open(UTF8ToString(url), '_self'); },

  fw_js_keep_awake: function (on) {
    if (typeof Module.frostwheelKeepAwake === 'function') Module.frostwheelKeepAwake(!!on);
  },
  fw_js_started: function () {
    if (typeof Module.frostwheelStarted === 'function') Module.frostwheelStarted();
  },
  fw_js_ended: function () {
    if (typeof Module.frostwheelEnded === 'function') Module.frostwheelEnded();
  },
  // The game is between races (from the title on, no race or replay running) or no longer.
  fw_js_between_races: function (between) {
    if (typeof Module.frostwheelBetweenRaces === 'function') Module.frostwheelBetweenRaces(!!between);
  },

  // The data folder is the browser's IndexedDB, read in before the game loads.
  fw_js_mount_idbfs: function (folder) {
    var path = UTF8ToString(folder);
    try {
      FS.mkdirTree(path);
      FS.mount(IDBFS, {}, path);
    } catch (e) {
      console.warn('frostwheel: the browser\'s storage cannot be mounted (' + e + '); progress lasts for this visit only');
      setTimeout(function () { Module._fw_web_storage_ready(0); }, 0);
      return;
    }
    FS.syncfs(true, function (err) {
      if (err) console.warn('frostwheel: the browser\'s storage cannot be read (' + err + '); progress lasts for this visit only');
      Module._fw_web_storage_ready(err ? 0 : 1);
    });
  },

  // Writes the folder back to IndexedDB; the outcome comes back through _fw_web_synced.
  fw_js_sync_idbfs__deps: ['$stringToNewUTF8'],
  fw_js_sync_idbfs: function () {
    FS.syncfs(false, function (err) {
      var why = err ? (String(err.message || err.name || err.code || err.errno || err) || 'unknown error') : '';
      var text = stringToNewUTF8(why);
      Module._fw_web_synced(why ? 0 : 1, text);
      _free(text);
    });
  },
});
