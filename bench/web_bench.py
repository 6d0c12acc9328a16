#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The web page's figures for make bench, measured in headless Chromium.

Prints one line per figure: what, result, goal and note, separated by tabs.
The times are taken inside the page (performance.now()), so that the
driver's own round trips do not count: load is the navigation's start, the
banner the moment #screen first shows the start prompt, a key its keydown
event, the changed picture the canvas's putImageData.

Usage: web_bench.py PAGE
"""

import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

LOADS = 5
MOVES = 30
IDLE_SECONDS = 5
SETTLE_SECONDS = 1
TIMEOUT = 30

# Counts what the page asks of the browser's timers and frames, and stamps the
# moments the measurements need.
PROBE = """
window.probe = {timers: 0, frames: 0, banner: 0, keys: [], pictures: []};
for (const name of ['setTimeout', 'setInterval']) {
  const original = window[name];
  window[name] = function() { probe.timers++; return original.apply(this, arguments); };
}
const originalFrame = window.requestAnimationFrame;
window.requestAnimationFrame = function() { probe.frames++; return originalFrame.apply(this, arguments); };
const originalPut = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function() {
  const result = originalPut.apply(this, arguments);
  probe.pictures.push(performance.now());
  return result;
};
window.addEventListener('keydown', () => probe.keys.push(performance.now()), true);
new MutationObserver(() => {
  const screen = document.getElementById('screen');
  if (!probe.banner && screen && screen.textContent.includes('Pressione qualquer tecla'))
    probe.banner = performance.now();
}).observe(document, {childList: true, subtree: true, characterData: true});
"""


def idle_task_seconds(driver):
    """The main thread's task time over IDLE_SECONDS, in seconds."""
    driver.execute_cdp_cmd("Performance.enable", {"timeDomain": "threadTicks"})

    def task():
        values = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return next(m["value"] for m in values if m["name"] == "TaskDuration")

    before = task()
    time.sleep(IDLE_SECONDS)
    return task() - before


def row(what, result, goal="", note=""):
    print("\t".join((what, result, goal, note)), flush=True)


def wait_until(driver, script, what):
    end = time.monotonic() + TIMEOUT
    while not driver.execute_script(script):
        if time.monotonic() > end:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(0.01)


def screen_has(text):
    return f"return document.getElementById('screen').textContent.includes({text!r})"


def main():
    page = os.path.abspath(sys.argv[1])
    size = os.path.getsize(page)
    with open(page, "rb") as f:
        packed = len(gzip.compress(f.read(), 9))
    row("Web page: size of the one file", f"{size / 1000:.0f} KB ({size} bytes; {packed / 1000:.0f} KB "
        "gzip -9)", "<= 400 KB", "build-web/zarkoven.html, the WebAssembly, the font and the "
        "script inside it.")

    scratch = tempfile.mkdtemp(prefix="zarkoven_web_bench_")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for argument in ("--headless=new", "--no-sandbox", "--window-size=1400,1000",
                     f"--user-data-dir={scratch}"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
        url = "file://" + page + "?-nosound%20-nointro"
        loads = []
        for _ in range(LOADS):
            driver.get(url)
            wait_until(driver, "return probe.banner > 0", "the banner")
            loads.append(driver.execute_script("return probe.banner"))
        row("Web page: load to the banner", f"{statistics.median(loads):.0f} ms median of "
            f"{LOADS} (min {min(loads):.0f}, max {max(loads):.0f})", "",
            "From the navigation's start (file://, -nosound -nointro) to the start prompt in "
            "#screen, the WebAssembly compiled from the page itself.")

        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        ActionChains(driver).send_keys(Keys.ENTER).perform()
        wait_until(driver, screen_has("│► STATUS  │"), "the main menu")
        # The start-up's leftovers (a garbage collection) are over by then.
        time.sleep(SETTLE_SECONDS)
        driver.execute_script("probe.timers = 0; probe.frames = 0; probe.pictures = [];")
        task = idle_task_seconds(driver)
        counts = driver.execute_script("return [probe.timers, probe.frames, probe.pictures.length]")
        menu = driver.current_url
        empty = os.path.join(scratch, "empty.html")
        with open(empty, "w") as f:
            f.write("<!DOCTYPE html><title>empty</title>")
        driver.get("file://" + empty)
        time.sleep(SETTLE_SECONDS)
        peer = idle_task_seconds(driver)
        driver.get(menu)
        wait_until(driver, "return probe.banner > 0", "the banner")
        row("Web page: main thread while the menu waits 5 s for a key",
            f"{100 * task / IDLE_SECONDS:.4f} % of a core ({task * 1e6:.0f} us of tasks in "
            f"{IDLE_SECONDS} s); {counts[0]} timers, {counts[1]} animation frames, {counts[2]} "
            f"pictures drawn; peer: an empty page {peer * 1e6:.0f} us", "0",
            "Chrome's TaskDuration metric (DevTools protocol, Performance.getMetrics) of the "
            "page's main thread, from 1 s after the menu shows; timers and frames counted by "
            "wrapping the page's setTimeout, setInterval and requestAnimationFrame. The peer, an "
            "empty page measured the same way, shows what the measuring itself costs.")
        ActionChains(driver).send_keys(Keys.ENTER).perform()
        wait_until(driver, screen_has("│► STATUS  │"), "the main menu")

        latencies = []
        cursor = ["STATUS  ", "LUTAR   ", "SHOP    ", "ITEM    ", "SALVAR  ", "ABRIR   ",
                  "SAIR    "]
        for move in range(MOVES):
            driver.execute_script("probe.keys = []; probe.pictures = [];")
            ActionChains(driver).send_keys(Keys.DOWN).perform()
            wait_until(driver, screen_has(f"│► {cursor[(move + 1) % len(cursor)]}│"), "the cursor")
            key, picture = driver.execute_script("return [probe.keys[0], probe.pictures[0]]")
            latencies.append(picture - key)
        row("Web page: key press to changed picture",
            f"{statistics.median(latencies):.2f} ms median of {MOVES} moves (max "
            f"{max(latencies):.2f} ms)", "< 5 ms",
            "Down at the main menu: from the keydown event to the new picture in the canvas "
            "(putImageData); the browser shows it at its next frame.")
    finally:
        driver.quit()
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
