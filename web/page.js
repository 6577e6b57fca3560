// The page around the browser game: the canvas's size, the loading screen, the player's data in
// IndexedDB (mounted at /data before main runs), audio started by the first input, and a clear
// message when the browser cannot run the game or the game stops.
'use strict';

(function() {
// The game's view is 9:16; its art is drawn for 1080 x 1920, so no more pixels than that are
// worth rendering however dense the screen.
const VIEW_WIDTH = 9;
const VIEW_HEIGHT = 16;
const MAX_BACKING_HEIGHT = 1920;
const DATA_DIR = '/data';

const canvas = document.getElementById('canvas');
const loading = document.getElementById('loading');
const progress = document.getElementById('progress');
const statusLine = document.getElementById('status');
const failure = document.getElementById('failure');
const failureText = document.getElementById('failure-text');
const notice = document.getElementById('notice');

let failed = false;
let started = false;

function fail(text) {
    if (failed) return;
    failed = true;
    loading.hidden = true;
    failureText.textContent = text;
    failure.hidden = false;
    canvas.style.visibility = 'hidden';
}

function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
    setTimeout(() => {
        notice.hidden = true;
    }, 8000);
}

// ---- the canvas: 9:16, centred, as large as the window allows -------------------------------
function layout() {
    const width = window.innerWidth;
    const height = window.innerHeight;
    let cssWidth = Math.min(width, (height * VIEW_WIDTH) / VIEW_HEIGHT);
    cssWidth = Math.max(1, Math.floor(cssWidth));
    const cssHeight = Math.max(1, Math.floor((cssWidth * VIEW_HEIGHT) / VIEW_WIDTH));
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    canvas.style.left = Math.floor((width - cssWidth) / 2) + 'px';
    canvas.style.top = Math.floor((height - cssHeight) / 2) + 'px';
}
// The page's handler runs before SDL's (registered later, when the game makes its window), so
// SDL reads the new CSS size and sizes the canvas's pixels from it.
window.addEventListener('resize', layout);
layout();

// SDL sizes the canvas's pixels as its CSS size times devicePixelRatio: the ratio it reads is
// capped so that the canvas never holds more pixels than the art has.
const ratio = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(window), 'devicePixelRatio');
if (ratio && ratio.get && ratio.configurable !== false) {
    Object.defineProperty(window, 'devicePixelRatio', {
        configurable: true,
        get() {
            const real = ratio.get.call(window) || 1;
            const cssHeight = parseFloat(canvas.style.height) || window.innerHeight;
            return Math.max(1, Math.min(real, MAX_BACKING_HEIGHT / cssHeight));
        },
    });
}

// ---- touch and mouse: the page itself never scrolls, zooms or opens a menu ------------------
const stop = (event) => event.preventDefault();
document.addEventListener('contextmenu', stop);
document.addEventListener('touchmove', stop, {passive: false});
document.addEventListener('gesturestart', stop);
document.addEventListener('dblclick', stop);

// ---- audio: browsers start every AudioContext suspended until the player acts ---------------
const audioContexts = [];
for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Original = window[name];
    if (typeof Original !== 'function') continue;
    window[name] = new Proxy(Original, {
        construct(target, args, newTarget) {
            const context = Reflect.construct(target, args, newTarget);
            audioContexts.push(context);
            return context;
        },
    });
}
function resumeAudio() {
    for (const context of audioContexts) {
        if (context.state === 'suspended') context.resume().catch(() => {});
    }
}
// Kept for every input: a context the game makes later starts on the next touch.
for (const type of ['pointerdown', 'touchstart', 'keydown', 'mousedown']) {
    window.addEventListener(type, resumeAudio, {capture: true, passive: true});
}

// ---- the player's data: IndexedDB behind /data ---------------------------------------------
let dataMounted = false;
let syncing = false;
let syncAgain = false;

// What the game has just written reaches IndexedDB in a transaction begun at once, in the same
// turn of the page as the write: a tab closed right after it still commits what was queued. FS.syncfs
// alone would first read back what IndexedDB holds and only then start writing, which a closed tab
// never reaches. The records are the ones FS.syncfs itself keeps (path, time, mode, contents), so
// its own pass afterwards finds these files unchanged and sees to the rest (removals, folders).
const written = new Map();  // path -> modification time of what was last put into IndexedDB
// The store is put every time: two of its writes within one millisecond share a modification time.
const STORE_FILE = DATA_DIR + '/prefs.db';

function changedFiles(FS, folder, out) {
    for (const name of FS.readdir(folder)) {
        if (name === '.' || name === '..') continue;
        const path = folder + '/' + name;
        const stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
            changedFiles(FS, path, out);
        } else if (FS.isFile(stat.mode) && (path === STORE_FILE || written.get(path) !== stat.mtime.getTime())) {
            out.push([path, stat.mtime.getTime()]);
        }
    }
    return out;
}

function writeChangedNow() {
    const FS = Module.FS;
    const IDBFS = FS.filesystems.IDBFS;
    const db = IDBFS && IDBFS.dbs && IDBFS.dbs[DATA_DIR];
    if (!db) return false;
    let files;
    try {
        files = changedFiles(FS, DATA_DIR, []);
    } catch (error) {
        console.error('numivo: could not list the data to save:', error);
        return false;
    }
    if (files.length === 0) return true;
    let transaction;
    try {
        transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    } catch (error) {
        console.error('numivo: could not start saving to IndexedDB:', error);
        return false;
    }
    const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    for (const [path, time] of files) {
        IDBFS.loadLocalEntry(path, (error, entry) => {
            if (error) return;
            IDBFS.storeRemoteEntry(store, path, entry, () => {});
            written.set(path, time);
        });
    }
    transaction.onerror = () => {
        console.error('numivo: could not save to IndexedDB:', transaction.error);
        for (const [path] of files) written.delete(path);
    };
    return true;
}

// Writes what changed in /data to IndexedDB at once, then has FS.syncfs bring IndexedDB level with
// /data; a call while FS.syncfs runs makes one more pass after it.
function persist() {
    if (!dataMounted || !window.Module || !Module.FS) return;
    writeChangedNow();
    if (syncing) {
        syncAgain = true;
        return;
    }
    syncing = true;
    Module.FS.syncfs(false, (error) => {
        syncing = false;
        if (error) console.error('numivo: could not save to IndexedDB:', error);
        if (syncAgain) {
            syncAgain = false;
            persist();
        }
    });
}
window.addEventListener('pagehide', persist);
document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') persist();
});

// IndexedDB keeps the player's progress. Without it (private windows of some browsers, storage
// switched off) the game still runs, with a warning that nothing will be kept. The check runs
// while the game downloads; main waits for it and for the saved files (a run dependency).
const indexedDbAllowed = new Promise((resolve) => {
    function without(reason) {
        console.warn('numivo: no IndexedDB:', reason);
        showNotice(
            'This browser does not let the page keep data (IndexedDB is unavailable): ' +
            'you can play, but your progress will not be kept.');
        resolve(false);
    }
    let request;
    try {
        request = window.indexedDB && window.indexedDB.open('numivo-check');
    } catch (e) {
        without(e);
        return;
    }
    if (!request) {
        without('not offered');
        return;
    }
    // The trial database is only opened to see that the browser allows it, then removed.
    request.onsuccess = () => {
        request.result.close();
        try {
            window.indexedDB.deleteDatabase('numivo-check');
        } catch (e) {
            // left for the next visit to reuse
        }
        resolve(true);
    };
    request.onerror = () => without(request.error);
});

function mountData() {
    const FS = Module.FS;
    try {
        FS.mkdir(DATA_DIR);
    } catch (e) {
        // already there
    }
    Module.addRunDependency('numivo-data');
    indexedDbAllowed.then((allowed) => {
        if (!allowed) {
            Module.removeRunDependency('numivo-data');
            return;
        }
        FS.mount(FS.filesystems.IDBFS, {}, DATA_DIR);
        FS.syncfs(true, (error) => {
            if (error) {
                console.error('numivo: could not read the saved data:', error);
                showNotice('Your saved progress could not be read; this game will not be kept.');
            } else {
                dataMounted = true;
                // What was just read back from IndexedDB is there already.
                try {
                    changedFiles(FS, DATA_DIR, []).forEach(([path, time]) => written.set(path, time));
                } catch (e) {
                    // nothing read: everything counts as new
                }
            }
            Module.removeRunDependency('numivo-data');
        });
    });
}

// ---- the loading screen ----------------------------------------------------------------------
let dependencies = 0;
function setStatus(text) {
    if (failed || started) return;
    const match = /\(([\d.]+)\/([\d.]+)\)/.exec(text || '');
    if (match) {
        const share = Math.min(1, Number(match[1]) / Math.max(1, Number(match[2])));
        progress.style.width = (share * 90).toFixed(1) + '%';
        statusLine.textContent = 'Loading\u2026 ' + Math.round(share * 100) + '%';
    } else if (text) {
        statusLine.textContent = text.replace(/\.\.\.$/, '\u2026');
    }
}
function monitorRunDependencies(left) {
    dependencies = Math.max(dependencies, left);
    if (left === 0) {
        progress.style.width = '95%';
        statusLine.textContent = 'Starting\u2026';
    }
}

// The loading screen stays until the game has shown its first picture.
function waitForFirstPicture() {
    if (failed) return;
    if (window.numivoTimes && window.numivoTimes.firstPicture !== undefined) {
        started = true;
        progress.style.width = '100%';
        loading.hidden = true;
        return;
    }
    requestAnimationFrame(waitForFirstPicture);
}

// numivo.js (loaded by index.html after this file, deferred) reads this object.
window.Module = {
    canvas,
    preRun: [mountData],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus,
    monitorRunDependencies,
    // When the wasm is compiled, the files are in and the saved data loaded: main runs next.
    // (window.numivoPageTimes is the page's own moment, beside the game's numivoTimes.)
    onRuntimeInitialized: () => {
        window.numivoPageTimes = {runtimeReady: performance.now()};
        waitForFirstPicture();
    },
    onAbort: (what) => fail(
        /fetch|download|404/i.test(String(what)) ?
            'A file of the game could not be downloaded. Check the connection, then reload the page.' :
            'The game stopped with an error (' + (what || 'abort') +
                '). Reload the page to play again; your saved progress is kept.'),
    numivoPersist: persist,
};

// A script of the page that cannot be loaded (its error reaches the window only while capturing).
window.addEventListener('error', (event) => {
    const target = event.target;
    if (target && target !== window && target.tagName === 'SCRIPT') {
        fail(
            'The game could not be loaded (' + target.getAttribute('src') +
            ' is missing). Reload the page to try again.');
    }
}, true);
window.addEventListener('error', (event) => {
    if (!started) fail('The game could not start: ' + (event.message || 'unknown error') + '.');
});

// ---- what the browser must offer -------------------------------------------------------------
if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail(
        'This browser cannot run Numivo: it needs WebAssembly. Try a current Chrome, Firefox, Safari or Edge.');
}
})();
