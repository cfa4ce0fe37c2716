// The page's side of the game: its options from the address, its log to the console, its store kept
// in the browser, the browser's back as the back key, sound after the first touch, the canvas fitted
// to the screen. Runs before the game starts (and does nothing in the game's worker threads).
if (typeof document !== 'undefined') (function () {
  'use strict';

  // index.html?demo&seed=7 runs as --demo --seed 7; no options is the normal game.
  function argumentsFrom(search) {
    var args = [];
    var query = search.charAt(0) === '?' ? search.substring(1) : search;
    query.split('&').forEach(function (part) {
      if (!part) return;
      var eq = part.indexOf('=');
      var name = decodeURIComponent((eq < 0 ? part : part.substring(0, eq)).replace(/\+/g, ' '));
      if (!name) return;
      args.push('--' + name.replace(/^-+/, ''));
      if (eq >= 0) args.push(decodeURIComponent(part.substring(eq + 1).replace(/\+/g, ' ')));
    });
    return args;
  }
  Module['arguments'] = argumentsFrom(window.location.search);

  // One console line per log entry, as on standard error; errors and warnings marked as such.
  Module['print'] = function (line) { console.log(line); };
  Module['printErr'] = function (line) {
    if (line.lastIndexOf('error: ', 0) === 0) console.error(line);
    else if (line.lastIndexOf('warning: ', 0) === 0) console.warn(line);
    else console.log(line);
  };

  var canvas = document.getElementById('canvas');
  Module['canvas'] = canvas;
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    console.error('error: page: the drawing context was lost; reload the page');
  });

  // The canvas keeps the game's shape (16:9), as large as the screen allows, in the middle; the game
  // draws at that size in the screen's own pixels. Registered before the game's own listener, so it
  // finds the new size when the window changes.
  var kAspect = 16 / 9;
  function fit() {
    var w = window.innerWidth, h = window.innerHeight;
    var cw = Math.min(w, Math.round(h * kAspect));
    var ch = Math.min(h, Math.round(cw / kAspect));
    canvas.style.width = cw + 'px';
    canvas.style.height = ch + 'px';
    canvas.style.left = Math.floor((w - cw) / 2) + 'px';
    canvas.style.top = Math.floor((h - ch) / 2) + 'px';
  }
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);
  fit();

  // No page gestures on the game: no scrolling, no pinch or double-tap zoom, no long-press menu.
  ['touchstart', 'touchmove', 'touchend', 'gesturestart', 'dblclick', 'contextmenu'].forEach(function (type) {
    document.addEventListener(type, function (e) { if (e.cancelable) e.preventDefault(); }, { passive: false });
  });

  // The first touch: full screen (landscape where the device allows it) and the sound, which the
  // browser keeps silent until the player has touched the page.
  var touched = false;
  function firstTouch() {
    var ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
    if (touched) return;
    touched = true;
    var root = document.documentElement;
    var standalone = window.matchMedia && window.matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
    if (!standalone && !document.fullscreenElement && root.requestFullscreen) {
      root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
        if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
      }).catch(function () {});
    }
  }
  ['pointerup', 'touchend', 'keydown'].forEach(function (type) {
    window.addEventListener(type, firstTouch, true);
  });

  // The browser's back (its button, a back gesture) is the game's back key: the page keeps one entry
  // of its own in the history to take the step back from.
  function back() {
    var down = new KeyboardEvent('keydown', { key: 'SoftRight', code: '', bubbles: true });
    var up = new KeyboardEvent('keyup', { key: 'SoftRight', code: '', bubbles: true });
    window.dispatchEvent(down);
    window.dispatchEvent(up);
  }
  history.replaceState({ hammerhouse: 'start' }, '');
  history.pushState({ hammerhouse: 'game' }, '');
  window.addEventListener('popstate', function () {
    history.pushState({ hammerhouse: 'game' }, '');
    back();
  });

  // The game ended (the demo is over, or the player left from the home screen): the page leaves too,
  // as the app would close on the phone; the demo's page stays for whoever reads its log.
  Module['onGameEnded'] = function (code) {
    document.title = 'Hammerhouse (ended: ' + code + ')';
    if (Module['arguments'].length === 0 && code === 0) history.go(-2);
  };

  // The store and the house photos live in the per-user data folder, which is kept in the browser's
  // IndexedDB: read back before the game starts, written back after every frame that changed it.
  // Each write-back is one IndexedDB transaction, so a tab closed in the middle of one keeps the one
  // before: at most the last change is lost.
  var kData = '/home/web_user/.local/share/Hammerhouse';
  var syncing = false, again = false, scheduled = false, persistent = false;
  function syncNow() {
    scheduled = false;
    if (!persistent) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('error: page: the store could not be kept in the browser: ' + err);
      if (again) { again = false; syncNow(); }
    });
  }
  function changed(path) {
    if (!persistent || !path || path.lastIndexOf(kData, 0) !== 0) return;
    if (!scheduled) { scheduled = true; setTimeout(syncNow, 0); }  // after the frame's writes are done
  }
  document.addEventListener('visibilitychange', function () { if (document.hidden) syncNow(); });
  window.addEventListener('pagehide', syncNow);

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdirTree(kData);
    if (typeof indexedDB === 'undefined') {
      console.warn('warning: page: this browser keeps nothing (no IndexedDB); the game forgets on reload');
      return;
    }
    FS.mount(IDBFS, {}, kData);
    addRunDependency('hammerhouse-store');
    FS.syncfs(true, function (err) {
      if (err) console.warn('warning: page: nothing kept could be read back (' + err + '); starting afresh');
      persistent = !err;
      var d = FS.trackingDelegate;
      d['onWriteToFile'] = d['onDeletePath'] = d['onMakeDirectory'] = changed;
      d['onMovePath'] = function (from, to) { changed(from); changed(to); };
      removeRunDependency('hammerhouse-store');
    });
  });

  // Ask the browser to keep the store even when space runs short.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});

  // Installable and playable offline: the service worker keeps every file of the game.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('warning: page: no offline copy (' + e + ')');
    });
  }

  // Loading: a bar on the page until the game shows its first frame.
  var bar = document.getElementById('progress');
  Module['setStatus'] = function (text) {
    var m = /\((\d+(\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (bar && m) bar.style.width = (100 * parseFloat(m[1]) / parseFloat(m[3])).toFixed(1) + '%';
  };
  Module['onRuntimeInitialized'] = function () {
    var loading = document.getElementById('loading');
    if (loading) loading.remove();
  };
})();
