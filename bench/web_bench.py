#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The web page's figures for make bench, measured in headless Chromium.

Prints one line per figure: what, result, goal and note, separated by tabs.
Chromium is driven over the DevTools protocol on a pipe (--remote-debugging-
pipe), which also carries its trace. The times of the page are taken inside
it (performance.now()), so that the protocol's own round trips do not count;
the tasks and the frames come from the browser's trace. Each figure beside a
peer measures a minimal canvas page that the bench writes itself in the same
run, the two taken in turns.

Usage: web_bench.py PAGE
"""

import gzip
import json
import os
import queue
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

LOADS = 15
MOVES = 30
IDLE_SECONDS = 5
SETTLE_SECONDS = 1
TIMEOUT = 30
FRAME_BUDGET_MS = 50

# Stamps the moments the measurements need: the banner and its frame, each
# key, each picture put into a canvas, each frame and its end, the memory.
PROBE = """
window.probe = {banner: 0, bannerFrame: 0, keys: [], puts: [], frames: [], frameEnds: [],
                timers: 0, animationFrames: 0, memory: [], sounds: []};
(() => {
  const after = new MessageChannel();
  after.port1.onmessage = () => probe.frameEnds.push(performance.now());
  // Whether the page's script runs in a frame, before its painting: what it
  // changes there is painted by that frame.
  const frameOver = new MessageChannel();
  frameOver.port1.onmessage = () => { probe.inFrame = false; };
  const originalFrame = window.requestAnimationFrame;
  window.requestAnimationFrame = function(callback) {
    probe.animationFrames++;
    return originalFrame.call(this, time => {
      if (!probe.inFrame) {
        probe.inFrame = true;
        frameOver.port2.postMessage(0);
      }
      callback(time);
    });
  };
  // Every frame while the probe watches, and when it ended (a task after it).
  probe.watchFrames = function(on) {
    probe.watching = on;
    const tick = time => {
      if (!probe.watching) return;
      probe.frames.push(time);
      after.port2.postMessage(0);
      originalFrame.call(window, tick);
    };
    if (on) originalFrame.call(window, tick);
  };
  for (const name of ['setTimeout', 'setInterval']) {
    const original = window[name];
    window[name] = function() { probe.timers++; return original.apply(this, arguments); };
  }
  const stamp = function(original) {
    return function() {
      const result = original.apply(this, arguments);
      if (this.canvas && this.canvas.isConnected) {
        probe.puts.push([performance.now(), arguments[arguments.length - 4] || 0,
                         arguments[arguments.length - 3] || 0]);
      }
      return result;
    };
  };
  const context = CanvasRenderingContext2D.prototype;
  context.drawImage = stamp(context.drawImage);
  context.putImageData = stamp(context.putImageData);
  context.fillText = stamp(context.fillText);
  window.addEventListener('keydown', () => probe.keys.push(performance.now()), true);
  // The game's memory, whether it makes it or the module exports it.
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = function(source, imports) {
    for (const module of Object.values(imports || {})) {
      for (const value of Object.values(module)) {
        if (value instanceof WebAssembly.Memory) probe.memory.push(value);
      }
    }
    return instantiate.apply(this, arguments).then(result => {
      const instance = result.instance || result;
      for (const value of Object.values(instance.exports)) {
        if (value instanceof WebAssembly.Memory) probe.memory.push(value);
      }
      return result;
    });
  };
  // Each sound scheduled: when, where it starts on the page's clock (its
  // first sound after the silence before it, the output latency in), and
  // its pitch, from the square wave's sign changes.
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function(when) {
    const stamp = this.context.getOutputTimestamp();
    const samples = this.buffer.getChannelData(0);
    let first = -1, sounding = 0, changes = 0, sign = 0;
    for (let i = 0; i < samples.length; ++i) {
      if (samples[i] === 0) continue;
      if (first < 0) first = i;
      ++sounding;
      const now = samples[i] > 0 ? 1 : -1;
      if (sign && now !== sign) ++changes;
      sign = now;
    }
    const rate = this.buffer.sampleRate;
    probe.sounds.push({called: performance.now(),
                       at: stamp.performanceTime + (when - stamp.contextTime + Math.max(first, 0) / rate) * 1000,
                       pitch: sounding ? changes / 2 / (sounding / rate) : 0});
    return start.apply(this, arguments);
  };
  new MutationObserver(() => {
    const screen = document.getElementById('screen');
    if (!probe.banner && screen && screen.textContent.includes('Pressione qualquer tecla')) {
      probe.banner = performance.now();
      const painted = () => {
        after.port1.onmessage = () => {
          probe.bannerFrame = performance.now();
          after.port1.onmessage = () => probe.frameEnds.push(performance.now());
        };
        after.port2.postMessage(0);
      };
      if (probe.inFrame) painted(); else originalFrame.call(window, painted);
    }
  }).observe(document, {childList: true, subtree: true, characterData: true});
})();
"""

# The peers: the least a page must do to show the same banner, and to move a
# cursor of two cells, on a canvas of the same size.
PEER = """<!DOCTYPE html>
<html lang="pt-BR"><head><meta charset="utf-8"><title>peer</title>
<style>html, body { margin: 0; background: #000; overflow: hidden; }</style></head>
<body><canvas id="picture" width="1280" height="800"></canvas><pre id="screen"
style="position:absolute;width:1px;height:1px;overflow:hidden"></pre>
<script>
const lines = %s;
const canvas = document.getElementById('picture');
const context = canvas.getContext('2d', {alpha: false});
context.font = '32px monospace';
context.textBaseline = 'top';
function cell(row, column, text) {
  context.fillStyle = '#000';
  context.fillRect(column * 16, row * 32, 16 * text.length, 32);
  context.fillStyle = '#FFF';
  context.fillText(text, column * 16, row * 32);
}
lines.forEach((line, row) => cell(row, 0, line));
document.getElementById('screen').textContent = lines.join('\\n');
let cursor = 1;
window.addEventListener('keydown', e => {
  if (e.key !== 'ArrowDown') return;
  cell(cursor, 1, ' ');
  cursor = cursor %% 7 + 1;
  cell(cursor, 1, '\\u25BA');
  e.preventDefault();
});
</script></body></html>
"""


class Browser:
    """Headless Chromium over the DevTools protocol on a pipe."""

    def __init__(self, profile):
        to_browser, self._out = os.pipe()
        self._in, from_browser = os.pipe()

        def fds():
            # The protocol's pipe is the browser's descriptors 3 and 4.
            high_in, high_out = os.dup(to_browser), os.dup(from_browser)
            os.dup2(high_in, 3)
            os.dup2(high_out, 4)

        arguments = [shutil.which("chromium"), "--headless=new", "--remote-debugging-pipe",
                     "--window-size=1400,1000", f"--user-data-dir={profile}", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--autoplay-policy=no-user-gesture-required",
                     "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(arguments, preexec_fn=fds, pass_fds=(3, 4),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser)
        os.close(from_browser)
        self._next = 0
        self._answers = {}
        self._answered = threading.Condition()
        self.events = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        page = next(t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page")
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"],
                                 flatten=True)["sessionId"]
        for domain in ("Page", "Runtime"):
            self.call(f"{domain}.enable", session=True)

    def _read(self):
        pending = b""
        while True:
            chunk = os.read(self._in, 1 << 20)
            if not chunk:
                break
            pending += chunk
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                answer = json.loads(message)
                if "id" in answer:
                    with self._answered:
                        self._answers[answer["id"]] = answer
                        self._answered.notify_all()
                else:
                    self.events.put(answer)

    def call(self, method, session=False, **params):
        with self._answered:
            self._next += 1
            number = self._next
        message = {"id": number, "method": method, "params": params}
        if session:
            message["sessionId"] = self.session
        os.write(self._out, json.dumps(message).encode() + b"\0")
        with self._answered:
            if not self._answered.wait_for(lambda: number in self._answers, TIMEOUT):
                raise RuntimeError(f"no answer to {method}")
            answer = self._answers.pop(number)
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error']}")
        return answer["result"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def open(self, url):
        self.evaluate("window.probe && probe.watchFrames(false)")
        self.call("Page.navigate", session=True, url=url)

    def key(self, name):
        codes = {"Enter": 13, "ArrowDown": 40}
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", session=True, type=kind, key=name,
                      windowsVirtualKeyCode=codes[name], code=name,
                      text="\r" if name == "Enter" and kind == "rawKeyDown" else "")
        if name == "Enter":
            self.call("Input.dispatchKeyEvent", session=True, type="char", key=name, text="\r")

    def wait_until(self, expression, what):
        end = time.monotonic() + TIMEOUT
        while not self.evaluate(expression):
            if time.monotonic() > end:
                raise RuntimeError(f"timed out waiting for {what}")
            time.sleep(0.01)

    def trace(self, action):
        """The trace events of the browser while `action` runs."""
        while not self.events.empty():
            self.events.get_nowait()
        self.call("Tracing.start", transferMode="ReportEvents", traceConfig={
            "includedCategories": ["toplevel", "disabled-by-default-devtools.timeline.frame",
                                   "blink.user_timing", "devtools.timeline", "blink"],
            "recordMode": "recordContinuously"})
        action()
        self.call("Tracing.end")
        events = []
        end = time.monotonic() + TIMEOUT
        while time.monotonic() < end:
            event = self.events.get(timeout=TIMEOUT)
            if event.get("method") == "Tracing.dataCollected":
                events += event["params"]["value"]
            elif event.get("method") == "Tracing.tracingComplete":
                return events
        raise RuntimeError("the trace did not complete")

    def close(self):
        try:
            self.call("Browser.close")
        except RuntimeError:
            pass
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def row(what, result, goal="", note=""):
    print("\t".join((what, result, goal, note)), flush=True)


def screen_has(text):
    return f"document.getElementById('screen').textContent.includes({json.dumps(text)})"


def ms(values):
    return f"{statistics.median(values):.2f} ms median of {len(values)} (max {max(values):.2f})"


def idle_task_seconds(browser):
    """The main thread's task time over IDLE_SECONDS, in seconds."""
    browser.call("Performance.enable", session=True, timeDomain="threadTicks")

    def task():
        values = browser.call("Performance.getMetrics", session=True)["metrics"]
        return next(m["value"] for m in values if m["name"] == "TaskDuration")

    before = task()
    time.sleep(IDLE_SECONDS)
    return task() - before


def loads(browser, url, peer_url):
    """Load to the banner's first frame, the game and its peer in turns."""
    game, peer, ratios = [], [], []
    for _ in range(LOADS):
        taken = []
        for address in (url, peer_url):
            browser.open(address)
            browser.wait_until("window.probe && probe.bannerFrame > 0", "the banner")
            taken.append(browser.evaluate("probe.bannerFrame"))
        game.append(taken[0])
        peer.append(taken[1])
        ratios.append(taken[0] / taken[1])
    return game, peer, ratios


def key_latencies(browser, cursor_texts):
    """Down at the menu: from the key to the picture in the canvas, and to
    the end of the frame that paints it, in ms."""
    to_picture, to_frame = [], []
    for move in range(MOVES):
        browser.evaluate("probe.keys = []; probe.puts = []; probe.frames = []; probe.frameEnds = [];"
                         "probe.watchFrames(true)")
        browser.key("ArrowDown")
        if cursor_texts:
            browser.wait_until(screen_has(cursor_texts[(move + 1) % len(cursor_texts)]),
                               "the cursor")
        browser.wait_until("probe.puts.length > 0 && probe.frameEnds.length > 0 && "
                           "probe.frames[probe.frames.length - 1] > probe.puts[probe.puts.length "
                           "- 1][0] && probe.frameEnds.length >= probe.frames.length", "the frame")
        key, puts, frames, ends = browser.evaluate(
            "probe.watchFrames(false); [probe.keys[0], probe.puts, probe.frames, probe.frameEnds]")
        last = puts[-1][0]
        shown = next(i for i, f in enumerate(frames) if f > last)
        to_picture.append(last - key)
        # The frame's own work: from its start to the task after it.
        to_frame.append((last - key) + (ends[shown] - frames[shown]))
    return to_picture, to_frame


def battle_turn(browser):
    """One ATAQUE turn of seed 7 with sound, traced: the renderer's main-thread
    tasks, its frames (the times it painted, page clock) and the frames drawn,
    the pictures put into the canvas and the sounds."""
    browser.evaluate("probe.puts = []; probe.sounds = [];")

    def turn():
        browser.evaluate("performance.mark('zarkoven-bench'); window.benchMark = performance.now()")
        browser.key("Enter")
        browser.wait_until(f"!{screen_has('│► ATAQUE  │')}", "the turn")
        browser.wait_until(screen_has("│► ATAQUE  │") + f" || {screen_has('MORREU')}",
                           "the next command")

    events = browser.trace(turn)
    puts, sounds, mark = browser.evaluate("[probe.puts, probe.sounds, benchMark]")
    stamp = next(e for e in events if e.get("name") == "zarkoven-bench")
    renderer = stamp["pid"]
    # Trace time (us) to the page's clock (ms).
    offset = stamp["ts"] / 1000 - mark

    def on_page(e):
        return e["ts"] / 1000 - offset

    main = {e["tid"] for e in events if e.get("pid") == renderer and
            e.get("name") == "thread_name" and e["args"].get("name") == "CrRendererMain"}
    on_main = [e for e in events if e.get("pid") == renderer and e.get("tid") in main]
    tasks = [e["dur"] / 1000 for e in on_main
             if e.get("ph") == "X" and e.get("name") == "ThreadControllerImpl::RunTask"]
    # A frame takes the canvas as it then is.
    paints = sorted(on_page(e) for e in on_main
                    if e.get("name") == "Canvas2DResourceProvider::ProduceCanvasResource")
    drawn = sorted(on_page(e) for e in events
                   if e.get("pid") == renderer and e.get("name") == "DrawFrame")
    dropped = sum(1 for e in events if e.get("pid") == renderer and e.get("name") == "DroppedFrame")
    return tasks, paints, drawn, dropped, [p[0] for p in puts], sounds


def beam_figures(paints, sounds):
    """The beam's growth: its tones before the flash's first, the time they
    take and the frames that took the canvas meanwhile."""
    beam = []
    for sound in sounds:
        if 0 < sound["pitch"] < 100:
            break
        beam.append(sound)
    if len(beam) < 2:
        return 0, 0
    start, end = beam[0]["called"], beam[-1]["called"]
    return end - start, sum(1 for p in paints if start < p <= end)


def flash_figures(paints, drawn, puts, sounds):
    """The monster's flash: the seven low tones after the beam, each after its
    picture; which pictures a frame painted before the next replaced them, and
    how far each tone starts from the drawing of the frame that shows it."""
    low = [s for s in sounds if 0 < s["pitch"] < 100][:7]
    pictures = []
    for sound in low:
        before = [p for p in puts if p <= sound["called"]]
        pictures.append(before[-1] if before else float("nan"))
    shown, offsets = [], []
    for i, picture in enumerate(pictures):
        until = pictures[i + 1] if i + 1 < len(pictures) else float("inf")
        painted = [p for p in paints if picture < p < until]
        shown.append(len(painted))
        later = [d for d in drawn if painted and d > painted[0]]
        if later:
            offsets.append(low[i]["at"] - later[0])
    return shown, offsets


def main():
    page = os.path.abspath(sys.argv[1])
    size = os.path.getsize(page)
    with open(page, "rb") as f:
        packed = len(gzip.compress(f.read(), 9))
    row("Web page: size of the one file", f"{size / 1000:.0f} KB ({size} bytes; {packed / 1000:.0f} "
        "KB gzip -9)", "<= 400 KB", "build-web/zarkoven.html, the WebAssembly, the font and the "
        "script inside it.")

    scratch = tempfile.mkdtemp(prefix="zarkoven_web_bench_")
    browser = Browser(os.path.join(scratch, "profile"))
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument", session=True, source=PROBE)
        url = "file://" + page + "?-nosound%20-nointro"
        browser.open(url)
        browser.wait_until("window.probe && probe.bannerFrame > 0", "the banner")
        banner = browser.evaluate("document.getElementById('screen').textContent").split("\n")
        peer = os.path.join(scratch, "peer.html")
        with open(peer, "w") as f:
            f.write(PEER % json.dumps(banner))
        game, peers, ratios = loads(browser, url, "file://" + peer)
        row("Web page: load to the banner", f"{statistics.median(game):.0f} ms median of {LOADS} "
            f"(min {min(game):.0f}, max {max(game):.0f}); peer {statistics.median(peers):.0f} ms: "
            f"{statistics.median(ratios):.2f}x the peer", "<= 2x the peer",
            "From the navigation's start (file://, -nosound -nointro) to the end of the first "
            "frame after #screen shows the start prompt, the WebAssembly compiled from the page "
            "itself. The peer, a page that draws the same 25 lines on a canvas of the same size "
            "with fillText and sets the same text, is loaded in turn with the game; the ratio is "
            "the median of the rounds' own.")

        browser.open(url)
        browser.wait_until("window.probe && probe.bannerFrame > 0", "the banner")
        memory = browser.evaluate("probe.memory.map(m => m.buffer.byteLength)")
        browser.key("Enter")
        browser.wait_until(screen_has("│► STATUS  │"), "the main menu")
        # The start-up's leftovers (a garbage collection) are over by then.
        time.sleep(SETTLE_SECONDS)
        browser.evaluate("probe.timers = 0; probe.animationFrames = 0; probe.puts = [];")
        task = idle_task_seconds(browser)
        counts = browser.evaluate("[probe.timers, probe.animationFrames, probe.puts.length]")
        empty = os.path.join(scratch, "empty.html")
        with open(empty, "w") as f:
            f.write("<!DOCTYPE html><title>empty</title>")
        browser.open("file://" + empty)
        time.sleep(SETTLE_SECONDS)
        idle_peer = idle_task_seconds(browser)
        row("Web page: main thread while the menu waits 5 s for a key",
            f"{100 * task / IDLE_SECONDS:.4f} % of a core ({task * 1e6:.0f} us of tasks in "
            f"{IDLE_SECONDS} s); {counts[0]} timers, {counts[1]} animation frames, {counts[2]} "
            f"pictures drawn; peer: an empty page {idle_peer * 1e6:.0f} us", "0",
            "Chrome's TaskDuration metric (DevTools protocol, Performance.getMetrics) of the "
            "page's main thread, from 1 s after the menu shows; timers and frames counted by "
            "wrapping the page's setTimeout, setInterval and requestAnimationFrame. The peer, an "
            "empty page measured the same way, shows what the measuring itself costs.")

        browser.open(url)
        browser.wait_until("window.probe && probe.bannerFrame > 0", "the banner")
        browser.key("Enter")
        browser.wait_until(screen_has("│► STATUS  │"), "the main menu")
        cursor = [f"│► {entry:8}│" for entry in
                  ("STATUS", "LUTAR", "SHOP", "ITEM", "SALVAR", "ABRIR", "SAIR")]
        picture, frame = key_latencies(browser, cursor)
        browser.open("file://" + peer)
        browser.wait_until("window.probe && probe.bannerFrame > 0", "the peer")
        peer_picture, peer_frame = key_latencies(browser, None)
        row("Web page: key press to changed picture",
            f"{ms(picture)} to the picture in the canvas, peer {statistics.median(peer_picture):.2f}"
            f" ms; {statistics.median(frame):.2f} ms (max {max(frame):.2f}) with the frame that "
            f"paints it, peer {statistics.median(peer_frame):.2f} ms: "
            f"{statistics.median(frame) / statistics.median(peer_frame):.2f}x the peer",
            "< 0.5 ms to the picture",
            "Down at the main menu: the main thread's work from the keydown event to the new "
            "picture in the canvas (the last putImageData or drawImage), then with the work of "
            "the next animation frame, from its start to the task after it, when that frame has "
            "been painted; the wait for the frame itself is left out. The page's clock counts "
            "tenths of a millisecond. The peer: a canvas of the same size that draws the two "
            "cells with fillText.")

        browser.open("file://" + page + "?seed=7%20-nointro")
        browser.wait_until("window.probe && probe.bannerFrame > 0", "the banner")
        browser.key("Enter")
        browser.wait_until(screen_has("│  SAIR    │"), "the main menu")
        browser.key("ArrowDown")
        browser.wait_until(screen_has("│► LUTAR   │"), "LUTAR")
        browser.key("Enter")
        browser.wait_until(screen_has("│► ATAQUE  │"), "the battle")
        tasks, paints, drawn, dropped, puts, sounds = battle_turn(browser)
        shown, offsets = flash_figures(paints, drawn, puts, sounds)
        beam_time, beam_frames = beam_figures(paints, sounds)
        memory_after = browser.evaluate("probe.memory.map(m => m.buffer.byteLength)")
        row("Web page: one ATAQUE turn with sound (seed 7)",
            f"longest task {max(tasks):.1f} ms of {len(tasks)}; {len(paints)} frames painted, "
            f"{len(drawn)} drawn, {dropped} dropped; the beam's growth {beam_time:.0f} ms in "
            f"{beam_frames} frames ({beam_time / (1000 / 60):.0f} at 60 Hz); flash pictures painted "
            f"{sum(1 for s in shown if s)} of {len(shown)} (frames each: "
            f"{', '.join(map(str, shown))}); tone after picture "
            f"{', '.join(f'{o:+.0f}' for o in offsets) or 'none painted'} ms",
            f"no task > {FRAME_BUDGET_MS} ms; 7 of 7 painted",
            "From Enter at the command menu to the next command menu, traced by Chromium "
            "(Tracing over the DevTools protocol): the renderer's main-thread tasks "
            "(ThreadControllerImpl::RunTask), the frames that took the canvas's picture "
            "(Canvas2DResourceProvider::ProduceCanvasResource) and the compositor drew (DrawFrame) "
            "or dropped (DroppedFrame). The flash's seven pictures are the last "
            "ones put into the canvas before each of its seven low tones was scheduled; a picture "
            "counts as painted when a frame took the canvas before the next picture, and its tone is timed "
            "from its scheduled start on the page's clock (AudioContext.getOutputTimestamp) "
            "against the drawing of the frame that showed the picture. The beam's growth runs from its "
            "first tone to its last (80 tones of 0.15 ticks, one column each).")
        row("Web page: WebAssembly memory",
            f"initial {memory[0] / 1048576:.2f} MiB; {memory_after[0] / 1048576:.2f} MiB after "
            "the start, the menu and a battle turn" if memory else "no memory seen",
            "<= 4 MiB initial",
            "The byteLength of the page's WebAssembly.Memory when the banner shows and after the "
            "battle turn above (it grows only if the game ever needs more).")
    finally:
        browser.close()
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
