// The page around the game: the loading bar, the canvas fitted to the window, the page's
// lifecycle (shown, focused, landscape) as the game's activate and deactivate, the browser's back
// as the game's back key, sound and full screen unlocked by the first tap, the wake lock, the
// network's comings and goings, and the rides: the kept best rides to download, and a ride file
// picked or dropped on the page to watch. The game itself is frostwheel.js / .wasm / .data.
(function () {
  "use strict";
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var fill = document.getElementById("loading-fill");
  var loadingText = document.getElementById("loading-text");
  var turn = document.getElementById("turn");
  var started = false;
  var ended = false;
  var aborted = false;

  function show(el, on) { el.classList.toggle("hidden", !on); }

  function message(title, text) {
    document.getElementById("message-title").textContent = title;
    document.getElementById("message-text").textContent = text;
    show(document.getElementById("message"), true);
    show(loading, false);
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    message("Frostwheel cannot run here", "This browser does not run WebAssembly. Any current browser does: " +
            "Chrome, Firefox, Safari or Edge.");
    return;
  }

  // A phone held upright: the game waits behind a "turn your phone" screen.
  var touchDevice = (navigator.maxTouchPoints || 0) > 0 || "ontouchstart" in window;
  function portrait() { return touchDevice && window.innerHeight > window.innerWidth; }

  // The drawn frame scaled uniformly into the window, centred; SDL maps the pointer through the
  // canvas's box, so it lands where it was aimed.
  function fit() {
    if (!started || !canvas.width || !canvas.height) return;
    var w = window.innerWidth, h = window.innerHeight;
    var scale = Math.min(w / canvas.width, h / canvas.height);
    canvas.style.width = Math.floor(canvas.width * scale) + "px";
    canvas.style.height = Math.floor(canvas.height * scale) + "px";
  }
  // SDL sets the canvas's size on resizes of its own; the fit follows at the next frame.
  function refit() { requestAnimationFrame(fit); }

  var focused = true;
  var active = true;
  function lifecycle() {
    var blocked = portrait();
    show(turn, started && blocked);
    var now = !document.hidden && focused && !blocked;
    if (!started || now === active) return;
    active = now;
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio) {
      if (!now && audio.state === "running") audio.suspend();
      else if (now && audio.state === "suspended" && unlocked) audio.resume();
    }
    Module._fw_web_visibility(now ? 1 : 0);
    if (now) wakeLock();
  }
  document.addEventListener("visibilitychange", lifecycle);
  window.addEventListener("blur", function () { focused = false; lifecycle(); });
  window.addEventListener("focus", function () { focused = true; lifecycle(); });
  window.addEventListener("resize", function () { refit(); lifecycle(); });
  window.addEventListener("orientationchange", function () { refit(); lifecycle(); });

  // Browsers start sound only after a gesture, granted at a touch's end (not its start), a
  // click or a key. The tap also reaches the game as the tap it is.
  var unlocked = false;
  var fullScreenAsked = false;
  function gesture(e) {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === "suspended" && active) {
      audio.resume().then(function () { unlocked = true; }, function () {});
    } else if (audio) {
      unlocked = true;
    }
    // A phone's first tap also takes the page full screen, on its side, where the browser lets it.
    if (!fullScreenAsked && e.type === "touchend" && touchDevice) {
      fullScreenAsked = true;
      var root = document.documentElement;
      var ask = root.requestFullscreen || root.webkitRequestFullscreen;
      if (ask) {
        try {
          var p = ask.call(root, { navigationUI: "hide" });
          if (p && p.then) p.then(function () {
            if (screen.orientation && screen.orientation.lock) screen.orientation.lock("landscape").catch(function () {});
          }, function () {});
        } catch (err) {}
      }
    }
  }

  // Rides. The control shows between races only, when the game says so; it holds a panel of the
  // levels whose best ride is kept, each a download of the ride file as the data folder keeps it,
  // and a picker of a ride file to watch. Nothing in it keeps the focus, so the game's keys stay
  // the game's, and it takes only the touches that land on it.
  var DATA_FOLDER = "/data";
  // The largest ride file the game reads (app/shared/RideFiles.h): a bigger one is not read in.
  var RIDE_FILE_LIMIT = 256 * 1024;
  var rides = document.getElementById("rides");
  var ridesButton = document.getElementById("rides-button");
  var ridesPanel = document.getElementById("rides-panel");
  var ridesLevels = document.getElementById("rides-levels");
  var ridesNone = document.getElementById("rides-none");
  var ridesFile = document.getElementById("rides-file");
  var notice = document.getElementById("notice");
  var dropCover = document.getElementById("drop");

  function rideFileName(level) { return "FrostwheelRide" + level + ".fwr"; }

  function rideState() {
    try { return JSON.parse(Module.UTF8ToString(Module._fw_web_ride_state())); } catch (e) { return null; }
  }

  // A short notice that goes away on its own; a newer one replaces it.
  var noticeTimer = 0;
  function say(text) {
    notice.textContent = text;
    show(notice, true);
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { show(notice, false); }, 6000);
  }

  function letGoOfFocus() {
    var el = document.activeElement;
    if (el && el !== document.body && rides.contains(el)) el.blur();
  }

  function openPanel(open) {
    if (open) listKeptRides();
    show(ridesPanel, open);
    ridesButton.setAttribute("aria-expanded", open ? "true" : "false");
    letGoOfFocus();
  }

  function listKeptRides() {
    var state = rideState();
    var levels = state && state.keptRides ? state.keptRides : [];
    ridesLevels.textContent = "";
    levels.forEach(function (level) {
      var b = document.createElement("button");
      b.type = "button";
      b.className = "rides-level";
      b.dataset.level = String(level);
      b.textContent = String(level);
      b.title = rideFileName(level);
      b.setAttribute("aria-label", "Download the best ride of level " + level + " (" + rideFileName(level) + ")");
      ridesLevels.appendChild(b);
    });
    show(ridesNone, levels.length === 0);
  }

  // The kept ride file as the data folder holds it, handed to the browser as a download.
  function downloadRide(level) {
    var bytes;
    try {
      bytes = Module.FS.readFile(DATA_FOLDER + "/" + rideFileName(level));
    } catch (e) {
      say("The best ride of level " + level + " is no longer kept.");
      listKeptRides();
      return;
    }
    var url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    var a = document.createElement("a");
    a.href = url;
    a.download = rideFileName(level);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  // A ride file from outside: played in the game, or the game's reason for not playing it said
  // in the notice (and on the game's own screen) and warned on the console, as the desktop's
  // "frostwheel: FILE: reason".
  function watchRide(file) {
    if (!started || ended || aborted) return;
    var refuse = function (why) {
      console.warn("frostwheel: " + file.name + ": " + why);
      say("Ride not played: " + why);
    };
    if (file.size > RIDE_FILE_LIMIT) return refuse("the file is larger than any ride (" + file.size + " bytes)");
    file.arrayBuffer().then(function (buffer) {
      if (ended || aborted) return;
      var bytes = new Uint8Array(buffer);
      var at = Module._malloc(Math.max(1, bytes.length));
      var why;
      try {
        Module.HEAPU8.set(bytes, at);
        why = Module.UTF8ToString(Module._fw_web_watch_ride(at, bytes.length));
      } finally {
        Module._free(at);
      }
      if (why) refuse(why);
      else openPanel(false);
    }, function () { refuse("the file cannot be read"); });
  }

  // Pressed with a mouse, the control's buttons do not take the focus from the game.
  rides.addEventListener("mousedown", function (e) { e.preventDefault(); });
  ridesButton.addEventListener("click", function () { openPanel(ridesPanel.classList.contains("hidden")); });
  ridesLevels.addEventListener("click", function (e) {
    var b = e.target.closest ? e.target.closest(".rides-level") : null;
    if (!b) return;
    downloadRide(Number(b.dataset.level));
    openPanel(false);
  });
  ridesFile.addEventListener("change", function () {
    var file = ridesFile.files && ridesFile.files[0];
    ridesFile.value = "";
    letGoOfFocus();
    if (file) watchRide(file);
  });
  // A touch or a click anywhere else closes the panel, and still reaches the game.
  document.addEventListener("pointerdown", function (e) {
    if (!ridesPanel.classList.contains("hidden") && !rides.contains(e.target)) openPanel(false);
  }, true);

  // A file dragged onto the page is the page's to take (the browser would otherwise leave the
  // game to show it): the first ride file among those dropped plays.
  function carriesFiles(e) {
    var types = e.dataTransfer && e.dataTransfer.types;
    return !!types && Array.prototype.indexOf.call(types, "Files") >= 0;
  }
  var dragDepth = 0;
  window.addEventListener("dragenter", function (e) {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    ++dragDepth;
    show(dropCover, started && !ended && !aborted);
  });
  window.addEventListener("dragover", function (e) {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = started && !ended && !aborted ? "copy" : "none";
  });
  window.addEventListener("dragleave", function (e) {
    if (!carriesFiles(e)) return;
    if (--dragDepth <= 0) { dragDepth = 0; show(dropCover, false); }
  });
  window.addEventListener("drop", function (e) {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    dragDepth = 0;
    show(dropCover, false);
    var files = Array.prototype.slice.call(e.dataTransfer.files || []);
    var file = files.filter(function (f) { return /\.fwr$/i.test(f.name); })[0] || files[0];
    if (file) watchRide(file);
  });

  // The whole page takes touches as the game's (no scrolling, no zooming): a listener that may
  // cancel them, over all of it, keeps every touch cancelable where the canvas's own may lag.
  document.addEventListener("touchstart", function () {}, { passive: false });
  document.addEventListener("touchmove", function (e) { e.preventDefault(); }, { passive: false });

  ["touchend", "mouseup", "keydown", "click"].forEach(function (type) {
    window.addEventListener(type, gesture, true);
  });

  // The browser's back is the game's back key: the page keeps one history entry of its own in
  // front and puts it back each time it is left, unless the game has ended.
  function holdHistory() { history.pushState({ frostwheel: true }, ""); }
  window.addEventListener("popstate", function () {
    if (!started || ended) return;
    holdHistory();
    Module._fw_web_back();
  });

  window.addEventListener("online", function () { if (started) Module._fw_web_online(1); });
  window.addEventListener("offline", function () { if (started) Module._fw_web_online(0); });

  // The screen stays awake while the game asks, re-asked each time the page is shown.
  var wantAwake = false, lock = null;
  function wakeLock() {
    if (!wantAwake || lock || document.hidden || !navigator.wakeLock) return;
    navigator.wakeLock.request("screen").then(function (l) {
      lock = l;
      l.addEventListener("release", function () { lock = null; });
    }, function () {});
  }

  // The name field: shown while the game asks for text. Its keys stop here, so the game's own
  // key handling (on the window) never sees them; its text goes to the game on every change.
  var entry = document.getElementById("entry");
  var entryField = document.getElementById("entry-field");
  var entryClose = document.getElementById("entry-close");
  var typed = null;  // the game's listener while the field is shown
  function entryReport(kind) { if (typed) typed(kind, kind === 0 ? entryField.value : ""); }
  entryField.addEventListener("input", function () { entryReport(0); });
  ["keydown", "keyup", "keypress"].forEach(function (type) {
    entryField.addEventListener(type, function (e) {
      e.stopPropagation();
      if (type !== "keydown" || e.isComposing) return;
      if (e.key === "Enter") { e.preventDefault(); entryReport(1); }
      else if (e.key === "Escape") { e.preventDefault(); entryReport(2); }
    });
  });
  entryClose.addEventListener("click", function () { entryReport(2); });
  function showTextField(current, maxChars, listener) {
    typed = listener;
    entryField.maxLength = Math.max(1, maxChars);
    entryField.value = current;
    show(entry, true);
    entryField.focus();
    entryField.setSelectionRange(current.length, current.length);
  }
  function hideTextField() {
    typed = null;
    entryField.blur();
    show(entry, false);
    canvas.focus();
  }

  window.Module = {
    canvas: canvas,
    // The game's own reports ("frostwheel: ...") are warnings; anything else on its error stream
    // is an error.
    print: function (text) { console.log(text); },
    printErr: function (text) {
      if (/^frostwheel: /.test(text)) console.warn(text);
      else console.error(text);
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) {
        fill.style.width = Math.min(100, (100 * Number(m[1])) / Number(m[2])) + "%";
        loadingText.textContent = "Loading… " + Math.round(Number(m[2]) / 1048576 * 10) / 10 + " MB";
      }
    },
    frostwheelStarted: function () {
      started = true;
      show(loading, false);
      fit();
      holdHistory();
      active = true;
      lifecycle();
    },
    // The game is between races (the rides may be offered) or no longer.
    frostwheelBetweenRaces: function (between) {
      show(rides, between && !ended && !aborted);
      if (!between) openPanel(false);
    },
    frostwheelShowTextField: showTextField,
    frostwheelHideTextField: hideTextField,
    frostwheelKeepAwake: function (on) {
      wantAwake = on;
      if (on) wakeLock();
      else if (lock) { lock.release(); lock = null; }
    },
    // The exit was confirmed: a page cannot close its tab, so it stops, says so, and goes back
    // to where the player came from when there is such a page.
    frostwheelEnded: function () {
      ended = true;
      show(rides, false);
      message("Thanks for playing", "Frostwheel has ended. Reload the page to play again.");
      if (history.length > 2) history.go(-2);
    },
    onAbort: function () {
      aborted = true;
      show(rides, false);
      message("Frostwheel stopped", "Something went wrong. Reload the page to try again.");
    },
  };

  var script = document.createElement("script");
  script.src = "frostwheel.js";
  script.onerror = function () { message("Frostwheel cannot load", "The game's files did not arrive. Reload to try again."); };
  document.body.appendChild(script);
})();
