#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The web page in a real browser, as a player meets it.

Opens build-web/zarkoven.html from file:// in headless Chromium with
"?seed=7 -nointro", reads the screen from its #screen element and plays: the
banner, full screen by a double click and F11, the main menu after the sweep
(its tones scheduled in Web Audio after the key), a touch button moving the
cursor, a won battle, the shop, SALVAR, a page reload, ABRIR restoring the
hero, "Baixar ZARKOVEN.SAV", an invalid file uploaded and refused, the native
game's save dropped on the page and loaded, SAIR and "Jogar de novo", and
-nosound opening no audio at all. The native game plays the same keys with the
same seed in tmux first: its screens at each step and its save must be the
page's (the play time aside). Only the 16 palette colours may be on the
canvas, at every scale and pixel density.

Usage: web_play.py PAGE NATIVE-BINARY
Exits 77 (skipped) when Chromium, its driver, Selenium or the page is missing,
except under CI, where that is a failure.
"""

import base64
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
TIMEOUT = 30
PALETTE = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF}
MENU_ENTRIES = ["STATUS  ", "LUTAR   ", "SHOP    ", "ITEM    ", "SALVAR  ", "ABRIR   ",
                "SAIR    "]


class Failure(Exception):
    pass


def missing(what):
    if os.environ.get("CI") == "true":
        print(f"FAIL: {what}", file=sys.stderr)
        sys.exit(1)
    print(f"SKIP: {what}")
    sys.exit(SKIP)


class Player:
    """What both games share: a screen of 25 rows to read and keys to press."""

    def screen(self):
        raise NotImplementedError

    def key(self, name):
        raise NotImplementedError

    def wait_for(self, *texts, limit=TIMEOUT):
        """Waits until the screen shows one of the texts; returns it."""
        end = time.monotonic() + limit
        while True:
            shown = self.screen()
            for text in texts:
                if text in shown:
                    return text
            if time.monotonic() > end:
                raise Failure(f"timed out waiting for {texts}:\n{shown}")
            time.sleep(0.05)

    def wait_gone(self, text, limit=TIMEOUT):
        end = time.monotonic() + limit
        while text in self.screen():
            if time.monotonic() > end:
                raise Failure(f"timed out waiting for this to go: {text}\n{self.screen()}")
            time.sleep(0.05)

    def rows(self):
        return [row.rstrip() for row in self.screen().split("\n")]

    def menu_to(self, entry):
        shown = self.screen()
        current = next((i for i, e in enumerate(MENU_ENTRIES) if f"│► {e}│" in shown), None)
        if current is None:
            raise Failure(f"no main-menu cursor:\n{shown}")
        while not MENU_ENTRIES[current].startswith(entry):
            current = (current + 1) % len(MENU_ENTRIES)
            self.key("Down")
            self.wait_for(f"│► {MENU_ENTRIES[current]}│")

    def fight(self):
        """ATAQUE until the battle is won, a key for each closing message."""
        for _ in range(20):
            self.key("Enter")
            self.wait_gone("│► ATAQUE  │")
            end = self.wait_for("│► ATAQUE  │", "│ MORREU             │", "│ A ESPERANÇA DE     │")
            if end == "│ A ESPERANÇA DE     │":
                raise Failure("seed 7 should win its first battle")
            if end == "│ MORREU             │":
                self.key("Enter")
                self.wait_for("│ PTS DE EXPERIENCIA │")
                self.key("Enter")
                if self.wait_for("│ VYRA AVANÇOU       │", "│ TALVEKS            │") != "│ TALVEKS            │":
                    self.key("Enter")
                    self.wait_for("│ TALVEKS            │")
                self.key("Enter")
                self.wait_for("│► LUTAR   │")
                return
        raise Failure("the battle did not end in 20 turns")

    def status(self):
        """The status screen, its play time masked, and back to the menu."""
        self.menu_to("STATUS")
        self.key("Enter")
        self.wait_for("│ TEMPO TOTAL DE JOGO")
        rows = self.rows()
        self.key("Enter")
        self.wait_gone("│ TEMPO TOTAL DE JOGO")
        return [re.sub(r"\d\d:[0-5]\d:[0-5]\d", "hh:mm:ss", r) for r in rows]

    def play_to_save(self, checkpoints, move_down=None):
        """From the start prompt: the battle, the shop and SALVAR; the screens
        at each step into `checkpoints`."""
        self.key("Enter")
        self.wait_for("│  SAIR    │")
        checkpoints["menu"] = self.rows()
        (move_down or (lambda: self.key("Down")))()
        self.wait_for("│► LUTAR   │")
        self.key("Enter")
        self.wait_for("│► ATAQUE  │")
        checkpoints["battle"] = self.rows()
        self.fight()
        checkpoints["after battle"] = self.rows()
        self.menu_to("SHOP")
        self.key("Enter")
        self.wait_for("│► ARMAS      │")
        checkpoints["shop"] = self.rows()
        self.key("Enter")
        self.wait_for("│ QUAL ARMA VOCE     │")
        checkpoints["weapons"] = self.rows()
        self.key("Escape")
        self.wait_gone("│ QUAL ARMA VOCE     │")
        self.key("Escape")
        self.wait_for("│► STATUS  │")
        self.menu_to("SALVAR")
        self.key("Enter")
        self.wait_for("│ DESEJA SALVAR      │")
        self.key("Enter")
        self.wait_for("│ JOGO SALVO EM      │")
        checkpoints["saved"] = self.rows()
        self.key("Enter")
        self.wait_for("│► SALVAR  │")


class Terminal(Player):
    """The native game in tmux, 80x25."""

    KEYS = {"Enter": "Enter", "Down": "Down", "Up": "Up", "Escape": "Escape"}

    def __init__(self, binary, directory):
        self.socket = f"zk-web-{os.getpid()}"
        command = (f"cd {directory} && TERM=tmux-256color ZARKOVEN_AUDIO=none ZARKOVEN_SEED=7 "
                   f"{binary} -nosound -nointro; echo EXIT=$?; sleep 600")
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d",
                        "-s", "game", "-x", "80", "-y", "25", command], check=True)

    def screen(self):
        return subprocess.run(["tmux", "-L", self.socket, "capture-pane", "-t", "game", "-p"],
                              capture_output=True, text=True).stdout

    def rows(self):
        return super().rows()[:25]

    def key(self, name):
        subprocess.run(["tmux", "-L", self.socket, "send-keys", "-t", "game", self.KEYS[name]],
                       check=True)

    def stop(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


class Browser(Player):
    def __init__(self, driver):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        self.driver = driver
        self.chain = ActionChains
        self.keys = {"Enter": Keys.ENTER, "Down": Keys.DOWN, "Up": Keys.UP, "Escape": Keys.ESCAPE,
                     "Tab": Keys.TAB, "F11": Keys.F11}

    def screen(self):
        return self.driver.execute_script("return document.getElementById('screen').textContent")

    def key(self, name):
        self.chain(self.driver).send_keys(self.keys[name]).perform()

    def type_character(self, character):
        """A key press that types the character, as a keyboard layout or an
        input method sends it."""
        for kind in ("keyDown", "keyUp"):
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "key": character, "text": character if kind == "keyDown" else ""})

    def by_id(self, name):
        return self.driver.find_element("id", name)

    def note(self):
        return self.by_id("note").text

    def strange_colours(self):
        """The canvas's colours outside the palette, and its backing and CSS sizes."""
        found = self.driver.execute_script("""
            const canvas = document.getElementById('picture');
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            const seen = new Set();
            for (let i = 0; i < data.length; i += 4)
              seen.add(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
            const box = canvas.getBoundingClientRect();
            return [Array.from(seen), canvas.width, canvas.height, box.width, box.height];
        """)
        colours, width, height, css_width, css_height = found
        return sorted(set(colours) - PALETTE), (width, height), (css_width, css_height)

    def expect_palette_only(self, where):
        strange, size, _ = self.strange_colours()
        if strange:
            raise Failure(f"{where}: colours outside the palette: "
                          f"{', '.join(f'{c:06X}' for c in strange[:5])}")
        if size[0] % 640 or size[1] % 400 or size[0] // 640 != size[1] // 400:
            raise Failure(f"{where}: the canvas is {size}, no whole multiple of 640x400")


def expect(condition, message):
    if not condition:
        raise Failure(message)


def expect_same(what, native, web):
    if native != web:
        diff = "\n".join(f"{i + 1:2}: native |{n}|\n    web    |{w}|"
                         for i, (n, w) in enumerate(zip(native, web)) if n != w)
        raise Failure(f"the page's {what} differs from the native game's:\n{diff}")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    page, native = (os.path.abspath(p) for p in sys.argv[1:])
    chromium = shutil.which("chromium")
    driver_path = shutil.which("chromedriver")
    if not chromium or not driver_path:
        missing("Chromium and its driver are needed (Debian: chromium chromium-driver)")
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        missing("Selenium is needed (Debian: python3-selenium)")
    if not os.path.isfile(page):
        missing(f"no page at {page} (make web builds it; it needs Debian's emscripten)")
    if not shutil.which("tmux"):
        missing("tmux is needed")

    # A test run stopped from outside still ends the browser and tmux.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda *_: sys.exit(1))
    scratch = tempfile.mkdtemp(prefix="zarkoven_web_")
    terminal = None
    driver = None
    try:
        # The native game first, the same keys and seed.
        native_dir = os.path.join(scratch, "native")
        os.mkdir(native_dir)
        terminal = Terminal(native, native_dir)
        terminal.wait_for("Pressione qualquer tecla para iniciar")
        native_screens = {}
        terminal.play_to_save(native_screens)
        terminal.menu_to("SAIR")
        terminal.key("Enter")
        terminal.wait_for("EXIT=0")
        terminal.stop()
        terminal = None
        with open(os.path.join(native_dir, "ZARKOVEN.SAV"), "rb") as f:
            native_save = f.read()
        expect(len(native_save) == 42, "the native save is not 42 bytes")

        downloads = os.path.join(scratch, "downloads")
        os.mkdir(downloads)
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for argument in ("--headless=new", "--no-sandbox", "--window-size=1400,1000",
                         f"--user-data-dir={os.path.join(scratch, 'profile')}"):
            options.add_argument(argument)
        options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                  "download.prompt_for_download": False})
        driver = webdriver.Chrome(service=Service(driver_path), options=options)
        driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": downloads})
        # Every sound the page schedules, and every audio context it opens.
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.sounds = [];
            window.audioContexts = 0;
            const start = AudioBufferSourceNode.prototype.start;
            AudioBufferSourceNode.prototype.start = function(when) {
              sounds.push([Math.round(when * this.buffer.sampleRate), this.buffer.length,
                           this.buffer.sampleRate]);
              return start.apply(this, arguments);
            };
            const Context = window.AudioContext;
            window.AudioContext = function() { audioContexts++; return new Context(); };
        """})
        web = Browser(driver)
        driver.get("file://" + page + "?seed=7%20-nointro")

        # The banner, printed as the window prints it.
        web.wait_for("Pressione qualquer tecla para iniciar")
        rows = web.rows()
        expect(len(rows) == 25, f"#screen holds {len(rows)} rows, not 25")
        expect(rows[:3] == ["", "ZARKOVEN! Simulador de Batalhas do Miraldeon 1 - V1.4", "─" * 53],
               f"the banner starts with {rows[:3]}")
        expect(rows[9:12] == ["-> Pulando a introduçao.", "",
                              "Pressione qualquer tecla para iniciar (ou ESC para sair)..."],
               f"the options and the prompt are {rows[9:12]}")
        expect(driver.execute_script(
            "return document.getElementById('screen').getAttribute('aria-live')") == "polite",
               "#screen is not a polite live region")
        web.expect_palette_only("the banner")
        # A double click and F11 switch full screen; F11 is no key of the game.
        for want, switch in ((True, lambda: web.chain(driver).double_click(web.by_id("picture"))
                              .perform()), (False, lambda: web.key("F11"))):
            switch()
            end = time.monotonic() + TIMEOUT
            while driver.execute_script("return !!document.fullscreenElement") != want:
                if time.monotonic() > end:
                    raise Failure(f"full screen did not become {want}")
                time.sleep(0.05)
        expect("Pressione qualquer tecla para iniciar" in web.screen(), "F11 answered the prompt")
        # The game's keys are kept from the browser (no scrolling, no
        # shortcuts); Tab still moves the focus to the page's buttons.
        driver.execute_script("""
            window.keptFromBrowser = {};
            window.addEventListener('keydown', e => { keptFromBrowser[e.key] = e.defaultPrevented; });
        """)

        # On a touch screen (a touch on the black around the picture shows
        # the touch buttons), the ▼ button moves the cursor.
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                               {"enabled": True, "maxTouchPoints": 1})
        for kind, points in (("touchStart", [{"x": 5, "y": 5}]), ("touchEnd", [])):
            driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

        def touch_down():
            button = driver.find_element("css selector", "#touch button[data-key='ArrowDown']")
            expect(button.is_displayed(), "no touch buttons on a touch screen")
            expect(button.text == "▼", f"the touch button reads {button.text}")
            button.click()

        web_screens = {}
        web.play_to_save(web_screens, move_down=touch_down)
        web.key("Tab")
        kept = driver.execute_script("return keptFromBrowser")
        expect(kept == {"Enter": True, "ArrowDown": True, "Escape": True, "Tab": False},
               f"kept from the browser: {kept}")
        driver.execute_script("document.activeElement.blur()")
        for name, rows in native_screens.items():
            expect_same(name, rows, web_screens[name])
        # The key at the prompt let the page make sound: the entry sweep's
        # 50 tones, each of one clock tick, one after the other.
        sounds = driver.execute_script("return sounds")
        expect(len(sounds) > 50, f"the page scheduled {len(sounds)} sounds")
        sweep, rate = sounds[:50], sounds[0][2]
        expect(sum(length for _, length, _ in sweep) == round(50 / 18.2 * rate),
               f"the sweep lasts {sum(length for _, length, _ in sweep)} samples at {rate} Hz")
        expect(all(later[0] >= earlier[0] + earlier[1] for earlier, later in zip(sweep, sweep[1:])),
               "the sweep's tones overlap")
        web.expect_palette_only("the main menu")
        stored = driver.execute_script("return localStorage.getItem('ZARKOVEN.SAV')")
        expect(len(stored) == 56, f"the stored save is {stored!r}")
        saved_status = web.status()

        # A reload is a new game; ABRIR brings the saved hero back.
        driver.refresh()
        web.wait_for("Pressione qualquer tecla para iniciar")
        web.key("Enter")
        web.wait_for("│  SAIR    │")
        expect(web.status() != saved_status, "the reloaded page shows the saved hero at once")
        web.menu_to("ABRIR")
        web.key("Enter")
        web.wait_for("│ DESEJA ABRIR       │")
        web.key("Enter")
        web.wait_for("│ JOGO CARREGADO     │")
        hp = [r for r in web.rows() if r.startswith("│ HP")]
        expect(hp == ["│ HP    15 │                │ COM SUCESSO.       │"],
               f"the loaded HeroBox shows {hp}")
        web.key("Enter")
        web.wait_for("│► ABRIR   │")
        expect(web.status() == saved_status, "the loaded status screen differs from the saved one")

        # "Baixar" gives the native game's save, the play time aside.
        web.by_id("download").click()
        target = os.path.join(downloads, "ZARKOVEN.SAV")
        end = time.monotonic() + TIMEOUT
        while not (os.path.isfile(target) and os.path.getsize(target) == 42):
            if time.monotonic() > end:
                raise Failure(f"no 42-byte download: {os.listdir(downloads)}")
            time.sleep(0.05)
        with open(target, "rb") as f:
            downloaded = f.read()
        expect(downloaded[:36] + downloaded[40:] == native_save[:36] + native_save[40:],
               f"the downloaded save {downloaded.hex()} differs from the native "
               f"{native_save.hex()} beyond the play time")

        # A file of the wrong length, uploaded, is refused by ABRIR as invalid.
        crafted = os.path.join(scratch, "crafted.SAV")
        with open(crafted, "wb") as f:
            f.write(native_save + b"\0")
        web.by_id("upload-file").send_keys(crafted)
        end = time.monotonic() + TIMEOUT
        while "carregado" not in web.note():
            if time.monotonic() > end:
                raise Failure(f"the upload was not taken: {web.note()!r}")
            time.sleep(0.05)
        web.menu_to("ABRIR")
        web.key("Enter")
        web.wait_for("│ DESEJA ABRIR       │")
        web.key("Enter")
        web.wait_for("│ ARQUIVO INVALIDO   │")
        web.key("Enter")
        web.wait_for("│► ABRIR   │")
        expect(web.status() == saved_status, "a refused file changed the hero")

        # The native game's save, dropped on the page, loads: the same hero.
        driver.execute_script("""
            const file = new File([new Uint8Array(arguments[0])], 'ZARKOVEN.SAV');
            const carried = new DataTransfer();
            carried.items.add(file);
            document.getElementById('picture').dispatchEvent(
                new DragEvent('drop', {dataTransfer: carried, bubbles: true, cancelable: true}));
        """, list(native_save))
        end = time.monotonic() + TIMEOUT
        while "ZARKOVEN.SAV carregado" not in web.note():
            if time.monotonic() > end:
                raise Failure(f"the dropped file was not taken: {web.note()!r}")
            time.sleep(0.05)
        expect(driver.execute_script("return localStorage.getItem('ZARKOVEN.SAV')") ==
               base64.b64encode(native_save).decode(), "the dropped save is not stored as it came")
        web.menu_to("ABRIR")
        web.key("Enter")
        web.wait_for("│ DESEJA ABRIR       │")
        web.key("Enter")
        web.wait_for("│ JOGO CARREGADO     │")
        web.key("Enter")
        web.wait_for("│► ABRIR   │")
        expect(web.status() == saved_status, "the native save loads another hero")

        # Sharp at twice the pixel density too: every dot a whole square of
        # the screen's pixels, the canvas half as large in CSS pixels.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 1400, "height": 1000, "deviceScaleFactor": 2, "mobile": False})
        end = time.monotonic() + TIMEOUT
        while True:
            strange, size, css = web.strange_colours()
            if size == (css[0] * 2, css[1] * 2) and size[0] > 1280:
                break
            if time.monotonic() > end:
                raise Failure(f"at density 2 the canvas is {size} shown at {css}")
            time.sleep(0.05)
        web.expect_palette_only("density 2")
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

        # SAIR leaves the last screen; "Jogar de novo" starts again.
        web.menu_to("SAIR")
        web.key("Enter")
        again = web.by_id("again")
        end = time.monotonic() + TIMEOUT
        while not again.is_displayed():
            if time.monotonic() > end:
                raise Failure("no \"Jogar de novo\" after SAIR")
            time.sleep(0.05)
        expect(all(r == "" for r in web.rows()), f"SAIR left {web.rows()}")
        expect(again.text == "Jogar de novo", f"the button reads {again.text}")
        again.click()
        web.wait_for("Pressione qualquer tecla para iniciar")
        expect(not again.is_displayed(), "\"Jogar de novo\" stays during the new game")
        web.key("Escape")
        end = time.monotonic() + TIMEOUT
        while not again.is_displayed():
            if time.monotonic() > end:
                raise Failure("Escape at the prompt does not end the game")
            time.sleep(0.05)
        expect("Pressione qualquer tecla para iniciar" in web.screen(),
               "Escape at the prompt took the banner away")
        expect(driver.execute_script("return audioContexts") == 1,
               "the page opened more than one audio context")

        # -nosound: no sound at all, not even an audio context. The symbols at
        # the code page's control codes, typed, are keys no menu knows, as in
        # the terminal: ← (27) answers the prompt instead of ending the
        # program, ♪ (13) and ☺ (1) open nothing.
        driver.get("file://" + page + "?-nosound%20-nointro")
        web.wait_for("-> Som desativado.")
        web.type_character("←")
        web.wait_for("│  SAIR    │")
        web.type_character("♪")
        web.key("Down")
        web.wait_for("│► LUTAR   │")
        web.type_character("☺")
        web.key("Down")
        web.wait_for("│► SHOP    │")
        expect(driver.execute_script("return audioContexts") == 0, "-nosound opened audio")
        errors = [e for e in driver.get_log("browser") if e.get("level") == "SEVERE"]
        expect(not errors, f"the page logged errors: {errors}")
        print("ok")
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        if terminal:
            terminal.stop()
        if driver:
            driver.quit()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
