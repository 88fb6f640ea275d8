// The page around the game: the loading bar, the canvas fitted to the window, the page's
// lifecycle (shown, focused, landscape) as the game's activate and deactivate, the browser's back
// as the game's back key, sound and full screen unlocked by the first tap, the wake lock, and the
// network's comings and goings. The game itself is frostwheel.js / .wasm / .data.
(function () {
  "use strict";
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var fill = document.getElementById("loading-fill");
  var loadingText = document.getElementById("loading-text");
  var turn = document.getElementById("turn");
  var started = false;
  var ended = false;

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
    frostwheelKeepAwake: function (on) {
      wantAwake = on;
      if (on) wakeLock();
      else if (lock) { lock.release(); lock = null; }
    },
    // The exit was confirmed: a page cannot close its tab, so it stops, says so, and goes back
    // to where the player came from when there is such a page.
    frostwheelEnded: function () {
      ended = true;
      message("Thanks for playing", "Frostwheel has ended. Reload the page to play again.");
      if (history.length > 2) history.go(-2);
    },
    onAbort: function () { message("Frostwheel stopped", "Something went wrong. Reload the page to try again."); },
  };

  var script = document.createElement("script");
  script.src = "frostwheel.js";
  script.onerror = function () { message("Frostwheel cannot load", "The game's files did not arrive. Reload to try again."); };
  document.body.appendChild(script);
})();
