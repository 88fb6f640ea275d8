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

  // The page's input field for a name (web/page.js): what the player types there comes back
  // through fw_web_text_entry (0 the field's whole text, 1 Enter, 2 closed).
  fw_js_show_text_field__deps: ['$stringToNewUTF8'],
  fw_js_show_text_field: function (current, maxChars) {
    if (typeof Module.frostwheelShowTextField !== 'function') return;
    Module.frostwheelShowTextField(UTF8ToString(current), maxChars, function (kind, text) {
      var at = stringToNewUTF8(text || '');
      Module['_fw_web_text_entry'](kind, at);
      _free(at);
    });
  },
  fw_js_hide_text_field: function () {
    if (typeof Module.frostwheelHideTextField === 'function') Module.frostwheelHideTextField();
  },

  // One request of the records client through the browser's fetch: the method, the headers
  // ("Name: value" lines) and the body bytes as given; any status is an answer. The outcome
  // comes back once through fw_web_answer, never inside this call, unless cancelled first.
  fw_js_send__deps: ['$stringToNewUTF8'],
  fw_js_send: function (token, method, url, headers, body, bodyLength, timeoutMs, maxBytes) {
    var how = UTF8ToString(method), address = UTF8ToString(url), lines = UTF8ToString(headers);
    var bytes = bodyLength > 0 ? HEAPU8.slice(body, body + bodyLength) : null;
    var sends = Module.frostwheelSends || (Module.frostwheelSends = {});
    var control = typeof AbortController === 'function' ? new AbortController() : null;
    var over = false, timer = 0;
    function finish(answered, status, data, retryAfter, error) {
      if (over) return;
      over = true;
      delete sends[token];
      clearTimeout(timer);
      var length = data ? data.length : 0;
      var at = length ? _malloc(length) : 0;
      if (at) HEAPU8.set(data, at);
      var wait = stringToNewUTF8(retryAfter || ''), why = stringToNewUTF8(error || '');
      Module['_fw_web_answer'](token, answered ? 1 : 0, status, at, length, wait, why);
      if (at) _free(at);
      _free(wait);
      _free(why);
    }
    function fail(error) { setTimeout(function () { finish(false, 0, null, '', error); }, 0); }
    sends[token] = function () {
      over = true;
      clearTimeout(timer);
      if (control) control.abort();
    };
    var target;
    try {
      target = new URL(address, location.href);
    } catch (e) {
      fail('refused: not an address');
      return;
    }
    if (target.protocol !== 'http:' && target.protocol !== 'https:') {
      fail('refused: not an http or https address');
      return;
    }
    timer = setTimeout(function () {
      if (control) control.abort();
      finish(false, 0, null, '', 'timed out after ' + timeoutMs + ' ms');
    }, Math.max(1, timeoutMs));
    // A POST or PUT is never followed elsewhere (a redirect would repeat it as a GET).
    var follow = how === 'GET' || how === 'HEAD';
    var init = { method: how, headers: {}, redirect: follow ? 'follow' : 'manual', credentials: 'same-origin',
                 cache: 'no-store' };
    if (control) init.signal = control.signal;
    lines.split('\n').forEach(function (line) {
      var colon = line.indexOf(':');
      if (colon > 0) init.headers[line.slice(0, colon)] = line.slice(colon + 1).trim();
    });
    if (bytes && how !== 'GET' && how !== 'HEAD') init.body = bytes;
    var tooLarge = 'larger than ' + maxBytes + ' bytes';
    fetch(target.href, init).then(function (response) {
      if (over) return;
      var status = response.status, retryAfter = response.headers.get('Retry-After') || '';
      if (Number(response.headers.get('Content-Length')) > maxBytes) {
        if (control) control.abort();
        finish(false, 0, null, '', tooLarge);
        return;
      }
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (buffer) {
          var data = new Uint8Array(buffer);
          if (data.length > maxBytes) finish(false, 0, null, '', tooLarge);
          else finish(true, status, data, retryAfter, '');
        });
      }
      // Read as it arrives, so that a body over the cap is stopped before it is all kept.
      var reader = response.body.getReader(), parts = [], total = 0;
      function more() {
        return reader.read().then(function (piece) {
          if (over) { reader.cancel(); return; }
          if (piece.done) {
            var whole = new Uint8Array(total), at = 0;
            parts.forEach(function (p) { whole.set(p, at); at += p.length; });
            finish(true, status, whole, retryAfter, '');
            return;
          }
          total += piece.value.length;
          if (total > maxBytes) {
            reader.cancel();
            finish(false, 0, null, '', tooLarge);
            return;
          }
          parts.push(piece.value);
          return more();
        });
      }
      return more();
    }).catch(function (e) {
      finish(false, 0, null, '', 'no answer (refused, unreachable, blocked or cut off: ' + ((e && e.name) || 'error') + ')');
    });
  },
  fw_js_cancel_send: function (token) {
    var sends = Module.frostwheelSends;
    var cancel = sends && sends[token];
    if (!cancel) return;
    delete sends[token];
    cancel();
  },
});
