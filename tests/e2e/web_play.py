#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The web page in a real browser, as a player meets it.

Opens build-web/zarkoven.html from file:// in headless Chromium with
"?seed=7 -nointro", reads the screen from its #screen element and plays: the
banner, full screen by a double click and F11, the main menu after the sweep
(its tones scheduled in Web Audio after the key), a touch button moving the
cursor, a won battle, the shop, SALVAR, the sound suspended after silence and
resumed by the next tune, a page reload, ABRIR restoring the hero, "Baixar
ZARKOVEN.SAV", files that are no save refused before they replace anything
(a photo dropped, a file of the wrong length, another version's save, a hero
no game could reach), the native game's save dropped on the page and loaded,
a value far too long in the save's storage key and a full storage without a
save, the keys back on the game however the file chooser ends, the narration's
live region and the page's accessibility tree, a gamepad (a stand-in
navigator.getGamepads), a small window and two phones, pixel densities of 1.5,
2 and 2.625, SAIR and "Jogar de novo", and -nosound opening no audio at all.
The native game plays the same keys with the same seed in tmux first: its
screens at each step and its save must be the page's (the play time aside).
At whole multiples only the 16 palette colours may be on the screen, at every
pixel density: the screenshots say so, not only the canvas.

Usage: web_play.py PAGE NATIVE-BINARY
Exits 77 (skipped) when Chromium, its driver, Selenium or the page is missing,
except under CI, where that is a failure.
"""

import base64
import gzip
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "page_probes.js"),
          encoding="utf-8") as probes:
    PROBES = probes.read()
TIMEOUT = 30
PALETTE = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF}
# A held pad direction's first repeat comes this long after the press.
PAD_REPEAT_DELAY = 0.5
MENU_ENTRIES = ["STATUS  ", "LUTAR   ", "SHOP    ", "ITEM    ", "SALVAR  ", "ABRIR   ",
                "SAIR    "]


class Failure(Exception):
    pass


def console_font(path):
    """The glyphs of the PSF console font the page carries, by the characters
    its Unicode table gives them: {character: 16 rows of 8 dots}."""
    with (gzip.open if path.endswith(".gz") else open)(path, "rb") as f:
        data = f.read()
    glyphs = {}
    if data[:2] == b"\x36\x04":
        count, size = (512 if data[2] & 1 else 256), data[3]
        rows = [data[4 + g * size:4 + (g + 1) * size] for g in range(count)]
        table, at, glyph, sequence = data[4 + count * size:], 0, 0, False
        while at + 1 < len(table) and glyph < count:
            code = table[at] | table[at + 1] << 8
            at += 2
            if code == 0xFFFF:
                glyph, sequence = glyph + 1, False
            elif code == 0xFFFE:
                sequence = True
            elif not sequence:
                glyphs.setdefault(chr(code), rows[glyph])
        return glyphs
    header, flags = int.from_bytes(data[8:12], "little"), int.from_bytes(data[12:16], "little")
    count, size = int.from_bytes(data[16:20], "little"), int.from_bytes(data[20:24], "little")
    rows = [data[header + g * size:header + (g + 1) * size] for g in range(count)]
    if not flags & 1:
        return {}
    for glyph, entry in enumerate(data[header + count * size:].split(b"\xff")[:count]):
        for character in entry.split(b"\xfe")[0].decode("utf-8", "replace"):
            glyphs.setdefault(character, rows[glyph])
    return glyphs


FONT = console_font(os.environ.get("ZARKOVEN_CONSOLE_FONT",
                                   "/usr/share/consolefonts/default8x16.psf.gz"))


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

    def drawn_whole(self, where):
        """Where a player draws only what changed, that it drew it all."""

    def ask_to_load(self):
        """ABRIR from the main menu, answered SIM."""
        self.menu_to("ABRIR")
        self.key("Enter")
        self.wait_for("│ DESEJA ABRIR       │")
        self.key("Enter")

    def load_save(self):
        """ABRIR answered SIM, the save loaded, back at the main menu."""
        self.ask_to_load()
        self.wait_for("│ JOGO CARREGADO     │")
        self.key("Enter")
        self.wait_for("│► ABRIR   │")

    def fight(self):
        """ATAQUE until the battle is won, a key for each closing message."""
        for _ in range(20):
            self.key("Enter")
            self.wait_gone("│► ATAQUE  │")
            if self.after_turn():
                return
        raise Failure("the battle did not end in 20 turns")

    def after_turn(self):
        """Waits for the turn's end; a won battle is closed, a message at a
        time, back to the main menu. True when the battle is over."""
        end = self.wait_for("│► ATAQUE  │", "│ MORREU             │", "│ A ESPERANÇA DE     │")
        self.drawn_whole("after a turn")
        if end == "│ A ESPERANÇA DE     │":
            raise Failure("seed 7 should win its first battle")
        if end != "│ MORREU             │":
            return False
        self.key("Enter")
        self.wait_for("│ PTS DE EXPERIENCIA │")
        self.key("Enter")
        if self.wait_for("│ VYRA AVANÇOU       │", "│ TALVEKS            │") != "│ TALVEKS            │":
            self.key("Enter")
            self.wait_for("│ TALVEKS            │")
        self.key("Enter")
        self.wait_for("│► LUTAR   │")
        return True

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
        self.drawn_whole("the saved message")
        self.key("Enter")
        self.wait_for("│► SALVAR  │")


class Terminal(Player):
    """The native game in tmux, 80x25, in a UTF-8 locale whatever the test's."""

    KEYS = {"Enter": "Enter", "Down": "Down", "Up": "Up", "Escape": "Escape"}
    ENVIRONMENT = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")

    def __init__(self, binary, directory):
        self.socket = f"zk-web-{os.getpid()}"
        command = (f"cd {directory} && TERM=tmux-256color ZARKOVEN_AUDIO=none ZARKOVEN_SEED=7 "
                   f"{binary} -nosound -nointro; echo EXIT=$?; sleep 600")
        self.tmux("new-session", "-d", "-s", "game", "-x", "80", "-y", "25", command)

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *arguments],
                              check=True, capture_output=True, env=self.ENVIRONMENT,
                              encoding="utf-8").stdout

    def screen(self):
        return self.tmux("capture-pane", "-t", "game", "-p")

    def rows(self):
        return super().rows()[:25]

    def key(self, name):
        self.tmux("send-keys", "-t", "game", self.KEYS[name])

    def stop(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True,
                       env=self.ENVIRONMENT)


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

    def run(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def cdp(self, command, **parameters):
        return self.driver.execute_cdp_cmd(command, parameters)

    def until(self, check, what, limit=TIMEOUT):
        """Waits until check() is true; returns its value."""
        end = time.monotonic() + limit
        while True:
            value = check()
            if value:
                return value
            if time.monotonic() > end:
                raise Failure(f"timed out waiting for {what}")
            time.sleep(0.05)

    def type_character(self, character):
        """A key press that types the character, as a keyboard layout or an
        input method sends it."""
        for kind in ("keyDown", "keyUp"):
            self.cdp("Input.dispatchKeyEvent", type=kind, key=character,
                     text=character if kind == "keyDown" else "")

    def by_id(self, name):
        return self.driver.find_element("id", name)

    def note(self):
        return self.by_id("note").text

    def stored(self):
        return self.run("return localStorage.getItem('ZARKOVEN.SAV')")

    def frames(self):
        """Returns after two of the browser's frames: what a resize or a new
        density sets off has run."""
        self.driver.execute_async_script(
            "requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")

    def canvas_box(self):
        """The canvas's backing size, and its place on the screen in CSS pixels."""
        return self.run("""
            const canvas = document.getElementById('picture');
            const box = canvas.getBoundingClientRect();
            return [canvas.width, canvas.height, box.left, box.top, box.width, box.height];
        """)

    def strange_colours(self):
        """The colours outside the palette where the screen shows the canvas,
        as the browser painted them (a screenshot in the screen's own pixels),
        their share of the canvas's pixels, and the canvas's backing size."""
        shot = self.cdp("Page.captureScreenshot", format="png")["data"]
        found = self.driver.execute_async_script("""
            const [shot, palette, done] = arguments;
            const canvas = document.getElementById('picture');
            const box = canvas.getBoundingClientRect();
            const ratio = window.devicePixelRatio;
            const image = new Image();
            image.onload = () => {
              const copy = document.createElement('canvas');
              copy.width = image.width;
              copy.height = image.height;
              const context = copy.getContext('2d');
              context.drawImage(image, 0, 0);
              const x = Math.round(box.left * ratio), y = Math.round(box.top * ratio);
              const width = Math.round(box.width * ratio), height = Math.round(box.height * ratio);
              const data = context.getImageData(x, y, width, height).data;
              const known = new Set(palette);
              const strange = new Map();
              let count = 0;
              for (let i = 0; i < data.length; i += 4) {
                const colour = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
                if (known.has(colour)) continue;
                ++count;
                strange.set(colour, (strange.get(colour) || 0) + 1);
              }
              done([Array.from(strange.keys()).slice(0, 5), count / (width * height),
                    canvas.width, canvas.height]);
            };
            image.src = 'data:image/png;base64,' + shot;
        """, shot, sorted(PALETTE))
        strange, share, width, height = found
        return strange, share, (width, height)

    def expect_palette_only(self, where):
        strange, share, size = self.strange_colours()
        if strange:
            raise Failure(f"{where}: {100 * share:.2f} % of the picture's pixels outside the "
                          f"palette: {', '.join(f'{c:06X}' for c in strange)}")
        if size[0] % 640 or size[1] % 400 or size[0] // 640 != size[1] // 400:
            raise Failure(f"{where}: the canvas is {size}, no whole multiple of 640x400")

    def shows_text(self, where):
        """Every cell of the canvas is its character of #screen in the console
        font, in two colours: the picture is the screen the page tells."""
        rows = [row.ljust(80)[:80] for row in self.rows()]
        dots = []
        for row in rows:
            for character in row:
                dots.extend(FONT.get(character, [-1] * 16))
        wrong = self.run("""
            const dots = arguments[0];
            const canvas = document.getElementById('picture');
            const m = canvas.width / 640;
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width,
                                                              canvas.height).data;
            const wrong = [];
            for (let cell = 0; cell < 2000; ++cell) {
              const row = Math.floor(cell / 80), column = cell % 80;
              if (dots[cell * 16] < 0) continue;
              const seen = [null, null];
              let bad = false;
              for (let y = 0; y < 16; ++y) {
                for (let x = 0; x < 8; ++x) {
                  const at = (((row * 16 + y) * m) * canvas.width + (column * 8 + x) * m) * 4;
                  const colour = data[at] << 16 | data[at + 1] << 8 | data[at + 2];
                  const lit = (dots[cell * 16 + y] >> (7 - x)) & 1;
                  if (seen[lit] === null) seen[lit] = colour;
                  else if (seen[lit] !== colour) bad = true;
                }
              }
              if (bad || (seen[0] !== null && seen[0] === seen[1])) wrong.push([row + 1, column + 1]);
            }
            return [wrong.length].concat(wrong.slice(0, 5));
        """, dots)
        if wrong[0]:
            raise Failure(f"{where}: {wrong[0]} cells of the canvas are not their character of "
                          f"the screen's text, first at rows and columns {wrong[1:]}")

    def stays(self, what, frames=30):
        """The screen stays as it is over `frames` of the browser's frames."""
        screens = self.driver.execute_async_script("""
            const [count, done] = arguments;
            const seen = new Set();
            let left = count;
            const look = () => {
              seen.add(document.getElementById('screen').textContent);
              if (--left > 0) requestAnimationFrame(look); else done(seen.size);
            };
            requestAnimationFrame(look);
        """, frames)
        expect(screens == 1, f"{what}: the screen went on changing")

    def drawn_whole(self, where):
        """The canvas as the changed cells left it is the canvas drawn whole:
        no changed cell was missed; and it shows the screen's text."""
        self.shows_text(where)
        differing = self.run(PROBES + "\nreturn differingFromWhole();")
        if differing:
            raise Failure(f"{where}: {differing} pixels of the canvas differ from the picture "
                          "drawn whole")

    def accessibility(self):
        """The page's accessibility tree: each node that is not ignored, with
        its role, name and properties."""
        nodes = []
        for node in self.cdp("Accessibility.getFullAXTree")["nodes"]:
            if node.get("ignored"):
                continue
            nodes.append({"role": node["role"].get("value"),
                          "name": node.get("name", {}).get("value", ""),
                          "properties": {p["name"]: p["value"].get("value")
                                         for p in node.get("properties", [])}})
        return nodes


def expect(condition, message):
    if not condition:
        raise Failure(message)


def expect_same(what, native, web):
    if native != web:
        diff = "\n".join(f"{i + 1:2}: native |{n}|\n    web    |{w}|"
                         for i, (n, w) in enumerate(zip(native, web)) if n != w)
        raise Failure(f"the page's {what} differs from the native game's:\n{diff}")


# Before every document: each sound the page schedules and the audio contexts
# it opens, and a stand-in gamepad the test connects, presses and unplugs.
BEFORE_EVERY_PAGE = """
    window.sounds = [];
    window.audioContexts = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function(when) {
      sounds.push([Math.round(when * this.buffer.sampleRate), this.buffer.length,
                   this.buffer.sampleRate]);
      return start.apply(this, arguments);
    };
    const Context = window.AudioContext;
    window.AudioContext = function() {
      const context = new Context();
      audioContexts.push(context);
      return context;
    };
    window.padReads = 0;
    window.fakePad = {id: 'Stand-in pad (STANDARD GAMEPAD)', index: 0, connected: false,
                      mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
                      buttons: Array.from({length: 17}, () => ({pressed: false, touched: false,
                                                                value: 0}))};
    // A second pad, plugged in beside the first only where a test says so.
    window.otherPad = Object.assign(structuredClone(fakePad), {index: 1});
    Object.defineProperty(Navigator.prototype, 'getGamepads', {configurable: true, value() {
      padReads++;
      return [fakePad.connected ? fakePad : null, otherPad.connected ? otherPad : null, null, null];
    }});
    const plug = (pad, name) => {
      pad.connected = name === 'gamepadconnected';
      const event = new Event(name);
      event.gamepad = pad;
      window.dispatchEvent(event);
    };
    window.padEvent = name => plug(fakePad, name);
    window.otherPadEvent = name => plug(otherPad, name);
    window.padButton = (index, down) => {
      fakePad.buttons[index] = {pressed: down, touched: down, value: down ? 1 : 0};
      fakePad.timestamp++;
    };
"""

# What is shown where a save is refused, and where ABRIR shows it.
REFUSED_NOTE = "não foi carregado"
KEPT_NOTE = "O jogo salvo neste navegador ficou como estava."


def check_banner(web, driver):
    """The banner as the window prints it, the page's accessibility, full screen."""
    web.wait_for("Pressione qualquer tecla para iniciar")
    rows = web.rows()
    expect(len(rows) == 25, f"#screen holds {len(rows)} rows, not 25")
    expect(rows[:3] == ["", "ZARKOVEN! Simulador de Batalhas do Miraldeon 1 - V1.4", "─" * 53],
           f"the banner starts with {rows[:3]}")
    expect(rows[9:12] == ["-> Pulando a introduçao.", "",
                          "Pressione qualquer tecla para iniciar (ou ESC para sair)..."],
           f"the options and the prompt are {rows[9:12]}")
    web.expect_palette_only("the banner")
    web.shows_text("the banner")

    # For a screen reader: one polite live region for the narration, the
    # screen's text there to read but not announced at every change, the
    # canvas named, every control reachable and named.
    nodes = web.accessibility()
    live = [n for n in nodes if n["properties"].get("live") not in (None, "off")]
    expect([(n["role"], n["properties"]["live"]) for n in live] ==
           [("log", "polite"), ("status", "polite")],
           f"the live regions are {[(n['role'], n['name'], n['properties']) for n in live]}")
    expect(live[0]["name"] == "Narração do jogo", f"the narration's region is {live[0]['name']!r}")
    images = [n for n in nodes if n["role"] == "image"]
    expect(len(images) == 1 and images[0]["name"].startswith("Tela do jogo ZARKOVEN") and
           images[0]["properties"].get("focusable"), f"the canvas is {images}")
    texts = [n["name"] for n in nodes if n["role"] == "StaticText"]
    expect("Pressione qualquer tecla para iniciar (ou ESC para sair)...\n" in texts,
           "the screen's text is not in the accessibility tree")
    expect(any(n["role"] == "region" and n["name"] == "Texto da tela" for n in nodes),
           "no region holds the screen's text")
    buttons = [n for n in nodes if n["role"] == "button"]
    expect([n["name"] for n in buttons] == ["Baixar ZARKOVEN.SAV", "Carregar ZARKOVEN.SAV"],
           f"the controls are {[(n['name'], n['properties']) for n in buttons]}")
    expect(all(n["properties"].get("focusable") for n in buttons), "a control is not focusable")

    # A double click and F11 switch full screen; F11 is no key of the game.
    for want, switch in ((True, lambda: web.chain(driver).double_click(web.by_id("picture"))
                          .perform()), (False, lambda: web.key("F11"))):
        switch()
        web.until(lambda: driver.execute_script("return !!document.fullscreenElement") == want,
                  f"full screen {want}")
    expect("Pressione qualquer tecla para iniciar" in web.screen(), "F11 answered the prompt")


def check_narration(web):
    """The live region as the game library will feed it: an interrupting line
    replaces what it holds, a queued one follows, and it keeps a few lines."""
    told = web.run(PROBES + """
          const held = () => Array.from(document.getElementById('narration').children,
                                      p => p.textContent);
        const seen = [];
        narrate('LUTAR, 2 de 7', true);
        seen.push(held());
        narrate('VYRA ATACA', false);
        narrate('DANO: 12', false);
        seen.push(held());
        narrate('SHOP, 3 de 7', true);
        seen.push(held());
        for (let i = 1; i <= 9; ++i) narrate('GOLPE ' + i, false);
        seen.push(held());
        return seen;
    """)
    expect(told == [["LUTAR, 2 de 7"], ["LUTAR, 2 de 7", "VYRA ATACA", "DANO: 12"],
                    ["SHOP, 3 de 7"], ["GOLPE 6", "GOLPE 7", "GOLPE 8", "GOLPE 9"]],
           f"the live region held {told}")
    nodes = web.accessibility()
    region = [n for n in nodes if n["role"] == "log"]
    expect(region and region[0]["properties"].get("relevant") == "additions text",
           f"the narration's region is {region}")


def check_sizes(web, driver):
    """The whole picture on the screen in a small window and on phones, the
    buttons below it and large enough for a finger; whole device pixels."""
    for width, height, ratio, mobile in ((600, 400, 1, False), (412, 915, 2.625, True),
                                         (360, 640, 3, True), (915, 412, 2.625, True)):
        web.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height,
                deviceScaleFactor=ratio, mobile=mobile)
        web.cdp("Emulation.setTouchEmulationEnabled", enabled=mobile, maxTouchPoints=1)

        web.until(lambda: web.run("return innerWidth") == width, f"a window {width} wide")
        web.frames()
        _, _, left, top, shown_width, shown_height = web.canvas_box()
        where = f"at {width}x{height} (density {ratio})"
        expect(left >= 0 and top >= 0 and left + shown_width <= width + 0.01 and
               top + shown_height <= height + 0.01,
               f"{where} the picture is at {left},{top}, {shown_width}x{shown_height}")
        expect(abs(shown_width / shown_height - 1.6) < 0.01,
               f"{where} the picture is {shown_width}x{shown_height}")
        # The layout counts in 64ths of a CSS pixel.
        for edge in (left * ratio, top * ratio):
            expect(abs(edge - round(edge)) <= ratio / 64,
                   f"{where} the picture starts between pixels: {left}, {top}")
        expect(abs(left - (width - shown_width) / 2) <= 1,
               f"{where} the picture is not centred: at {left}, {shown_width} wide")
        web.shows_text(where)
        buttons = web.run("""
            return Array.from(document.querySelectorAll('button, label'))
                .filter(b => b.offsetParent !== null)
                .map(b => { const r = b.getBoundingClientRect();
                            return [b.textContent, r.top, r.bottom, r.width, r.height]; });
        """)
        for text, button_top, bottom, button_width, button_height in buttons:
            expect(button_top >= top + shown_height - 0.01 and bottom <= height + 0.01,
                   f"{where} the button {text} is at {button_top}-{bottom}, the picture ends "
                   f"at {top + shown_height}")
            expect(button_width >= 44 and button_height >= 44,
                   f"{where} the button {text} is {button_width}x{button_height}")
        if mobile:
            expect(len(buttons) >= 6, f"{where} the touch buttons are missing: {buttons}")
            if width < height:
                expect(shown_width >= width - 1, f"{where} the picture is {shown_width} wide")
            # Larger than its whole multiple, its dots repeated, never blended.
            strange, share, _ = web.strange_colours()
            expect(not strange, f"{where} {100 * share:.2f} % of the picture's pixels are "
                   f"outside the palette")
        else:
            # A window smaller than the picture shows it smaller, whole.
            expect(shown_width < 640, f"{where} the picture is {shown_width} wide")
    web.cdp("Emulation.setTouchEmulationEnabled", enabled=False)
    # Whole multiples at every density: every dot a square of the screen's
    # own pixels, the canvas's backing store that many of them.
    for ratio in (1.5, 2, 2.625, 1):
        # Headless Chromium tells a page of a new density only by a resize
        # (no media query change): a row less first.
        for height in (999, 1000):
            web.cdp("Emulation.setDeviceMetricsOverride", width=1400, height=height,
                    deviceScaleFactor=ratio, mobile=False)
            web.until(lambda: web.run("return innerHeight") == height, f"{height} rows")

        def whole():
            backing_width, _, _, _, shown_width, _ = web.canvas_box()
            return abs(backing_width - shown_width * ratio) < 0.5 and backing_width >= 1280
        web.until(lambda: web.run("return devicePixelRatio") == ratio, f"density {ratio}")
        web.frames()
        expect(whole(), f"at density {ratio} the canvas is {web.canvas_box()}")
        web.expect_palette_only(f"density {ratio}")
        web.shows_text(f"density {ratio}")
    web.cdp("Emulation.clearDeviceMetricsOverride")


def check_uploads(web, driver, scratch, native_save, saved_status):
    """Files offered as the save are judged as ABRIR judges it, before they
    replace anything: only a save it loads is taken."""
    before = web.stored()
    other_version = b"ZARKOVENV0.9" + native_save[12:]
    unreachable = bytearray(native_save)
    unreachable[12:14] = (99).to_bytes(2, "little")
    photo = bytes.fromhex("89504E470D0A1A0A0000000D49484452") + bytes(2000)
    refused = (("foto.png", photo, "não é um ZARKOVEN.SAV válido"),
               ("longo.SAV", native_save + b"\0", "não é um ZARKOVEN.SAV válido"),
               ("antigo.SAV", other_version, "de outra versão do jogo"),
               ("mexido.SAV", bytes(unreachable), "não é um ZARKOVEN.SAV válido"),
               ("enorme.SAV", native_save * 2000, "não é um ZARKOVEN.SAV válido"))
    for number, (name, data, why) in enumerate(refused):
        path = os.path.join(scratch, name)
        with open(path, "wb") as f:
            f.write(data)
        if number % 2 == 0:
            drop(web, data, name)
        else:
            web.by_id("upload-file").send_keys(path)
        note = web.until(lambda: name in web.note() and web.note(), f"the note on {name}")
        expect(REFUSED_NOTE in note and why in note and KEPT_NOTE in note,
               f"the note on {name} says {note!r}")
        expect(web.stored() == before, f"{name} replaced the save")
    web.load_save()
    expect(web.status() == saved_status, "a refused file changed the saved hero")

    # The native game's save, dropped on the page, loads: the same hero.
    drop(web, native_save, "ZARKOVEN.SAV")
    web.until(lambda: "ZARKOVEN.SAV carregado" in web.note(), "the dropped save taken")
    expect(web.stored() == base64.b64encode(native_save).decode(),
           "the dropped save is not stored as it came")
    web.load_save()
    expect(web.status() == saved_status, "the native save loads another hero")


def drop(web, data, name):
    web.run("""
        const file = new File([new Uint8Array(arguments[0])], arguments[1]);
        const carried = new DataTransfer();
        carried.items.add(file);
        document.getElementById('picture').dispatchEvent(
            new DragEvent('drop', {dataTransfer: carried, bubbles: true, cancelable: true}));
    """, list(data), name)


def open_save(web):
    """ABRIR, SIM: the message it shows, acknowledged."""
    web.ask_to_load()
    shown = web.wait_for("│ JOGO CARREGADO     │", "│ ARQUIVO INVALIDO   │",
                         "│ CODIGO DO ERRO:", "│ OCORREU UM ERRO AO │")
    while shown != "│► ABRIR   │":
        web.key("Enter")
        shown = web.wait_for("│► ABRIR   │", "│ CODIGO DO ERRO:")
        if shown == "│ CODIGO DO ERRO:":
            raise Failure(f"ABRIR failed:\n{web.screen()}")
    return shown


def check_storage_edges(web, driver):
    """What another page, or a hand in the developer tools, may leave in the
    storage: a value far longer than a save, several times, and a storage
    full to its quota without a save. The game goes on as with a file on a
    disk that is no save."""
    saved = web.stored()
    filled = web.run("""
        // As long a value as the quota takes.
        let size = 1 << 24;
        while (size > 1024) {
          try {
            localStorage.setItem('ZARKOVEN.SAV', 'A'.repeat(size));
            return size;
          } catch (error) {
            size >>= 1;
          }
        }
        return 0;
    """)
    expect(filled >= 1 << 20, f"the storage took only {filled} characters")
    for _ in range(3):
        web.ask_to_load()
        web.wait_for("│ ARQUIVO INVALIDO   │")
        web.key("Enter")
        web.wait_for("│► ABRIR   │")
    # The storage full to the last byte, and no save in it.
    web.run("""
        localStorage.removeItem('ZARKOVEN.SAV');
        let size = 1 << 24, n = 0;
        while (size > 0) {
          try {
            localStorage.setItem('filler' + n++, 'A'.repeat(size));
          } catch (error) {
            size >>= 1;
          }
        }
    """)
    web.ask_to_load()
    shown = web.wait_for("│ ARQUIVO INVALIDO   │", "│ OCORREU UM ERRO AO │")
    expect(shown == "│ ARQUIVO INVALIDO   │",
           f"ABRIR without a save in a full storage shows:\n{web.screen()}")
    web.key("Enter")
    web.wait_for("│► ABRIR   │")
    # SALVAR there is a full disk's error.
    web.menu_to("SALVAR")
    web.key("Enter")
    web.wait_for("│ DESEJA SALVAR      │")
    web.key("Enter")
    web.wait_for("│ OCORREU UM ERRO AO │")
    web.key("Enter")
    web.wait_for("│ CODIGO DO ERRO:    │")
    expect(any("│ 61" in r for r in web.rows()), f"SALVAR in a full storage shows:\n{web.screen()}")
    web.key("Enter")
    web.wait_for("│► SALVAR  │")
    web.run("localStorage.clear(); localStorage.setItem('ZARKOVEN.SAV', arguments[0])", saved)
    errors = [e for e in driver.get_log("browser") if e.get("level") == "SEVERE"]
    expect(not errors, f"the page logged errors: {errors}")


def check_file_chooser(web):
    """However the file chooser ends, the keys are the game's again."""
    web.cdp("Page.setInterceptFileChooserDialog", enabled=True, cancel=True)
    shown = web.screen()
    current = next(i for i, e in enumerate(MENU_ENTRIES) if f"│► {e}│" in shown)
    web.chain(web.driver).click(web.by_id("upload")).perform()
    web.until(lambda: web.run("return document.activeElement.id") == "picture",
              "the focus back on the picture")
    web.key("Down")
    web.wait_for(f"│► {MENU_ENTRIES[(current + 1) % len(MENU_ENTRIES)]}│")
    web.key("Up")
    web.wait_for(f"│► {MENU_ENTRIES[current]}│")
    web.cdp("Page.setInterceptFileChooserDialog", enabled=False)


def check_gamepad(web):
    """A gamepad of the standard layout plays: the D-pad and the left stick
    move the cursor, a held direction repeats, A chooses, B leaves. Without a
    pad the page never reads one."""
    web.menu_to("STATUS")
    reads = web.run("return padReads")
    web.key("Down")
    web.wait_for("│► LUTAR   │")
    web.key("Up")
    web.wait_for("│► STATUS  │")
    expect(web.run("return padReads") == reads, "the page reads gamepads with none connected")
    web.run("padEvent('gamepadconnected')")

    def read_once_more():
        """Returns once the page has read the pad after the last change."""
        after = web.run("return padReads")
        web.until(lambda: web.run("return padReads") > after + 1, "the pad read")

    def press(index):
        web.run("padButton(arguments[0], true)", index)
        read_once_more()

    def release(index):
        web.run("padButton(arguments[0], false)", index)
        read_once_more()

    press(13)
    web.wait_for("│► LUTAR   │")
    # Held, it repeats as a held key does: on to SALVAR and beyond; let go of,
    # it stops.
    web.wait_for("│► SALVAR  │", "│► ABRIR   │", "│► SAIR    │")
    release(13)
    web.stays("a direction let go of")
    while "│► STATUS  │" not in web.screen():
        shown = web.screen()
        current = next(i for i, e in enumerate(MENU_ENTRIES) if f"│► {e}│" in shown)
        press(12)
        release(12)
        web.wait_for(f"│► {MENU_ENTRIES[current - 1]}│")
    # The stick, pushed down past its line, and back.
    web.run("fakePad.axes[1] = 0.9; fakePad.timestamp++")
    web.wait_for("│► LUTAR   │")
    web.run("fakePad.axes[1] = 0; fakePad.timestamp++")
    read_once_more()
    press(12)
    release(12)
    web.wait_for("│► STATUS  │")
    press(0)
    release(0)
    web.wait_for("│ TEMPO TOTAL DE JOGO")
    press(1)
    release(1)
    web.wait_gone("│ TEMPO TOTAL DE JOGO")
    web.wait_for("│► STATUS  │")
    # Start chooses as A does.
    press(9)
    release(9)
    web.wait_for("│ TEMPO TOTAL DE JOGO")
    press(1)
    release(1)
    web.wait_for("│► STATUS  │")
    # A direction held while the page is hidden, or the pad pulled out, is
    # let go of: it repeats no more.
    press(13)
    web.wait_for("│► LUTAR   │")
    web.run("""
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
        document.dispatchEvent(new Event('visibilitychange'));
    """)
    web.frames()
    web.stays("a direction held as the page was hidden")
    web.run("padButton(13, false)")
    web.run("delete document.hidden; document.dispatchEvent(new Event('visibilitychange'))")
    read_once_more()
    # (The direction may have repeated once before it was let go of.)
    web.menu_to("STATUS")
    press(13)
    web.wait_for("│► LUTAR   │")
    web.run("padEvent('gamepaddisconnected')")
    web.frames()
    web.stays("a direction held as the pad was pulled out")
    web.run("padButton(13, false)")
    web.menu_to("STATUS")
    # Of two pads, the one pulled out lets go of its direction while the
    # other is still read.
    web.run("otherPadEvent('gamepadconnected')")
    web.run("padEvent('gamepadconnected')")
    press(13)
    web.wait_for("│► LUTAR   │")
    web.run("padEvent('gamepaddisconnected')")
    read_once_more()
    web.stays("a direction held on the pad pulled out beside another")
    web.run("padButton(13, false)")
    web.menu_to("STATUS")
    web.run("otherPadEvent('gamepaddisconnected')")
    web.frames()
    reads = web.run("return padReads")
    web.key("Down")
    web.wait_for("│► LUTAR   │")
    web.key("Up")
    web.wait_for("│► STATUS  │")
    expect(web.run("return padReads") == reads, "the page still reads the unplugged pad")


def check_pad_held_through_a_turn(web):
    """A direction held into a timed wait cuts it short as a held key does:
    the page asks the browser to wait no longer than the next repeat. Right,
    which no battle menu takes, is held while A starts a turn; the turn's
    first wait longer than a few frames is one a key cuts short."""
    web.run("padEvent('gamepadconnected')")
    web.menu_to("LUTAR")
    web.key("Enter")
    web.wait_for("│► ATAQUE  │")
    web.run("""
        window.askedWaits = [];
        window.nextInputBeforePad = zarkovenPage.nextInput;
        zarkovenPage.nextInput = seconds => {
          askedWaits.push(seconds);
          return nextInputBeforePad(seconds);
        };
        padButton(15, true);
    """)
    # The page has the direction once the menu waits for its repeat, not
    # for ever.
    web.until(lambda: web.run("return askedWaits.some(s => s >= 0)"), "the held direction read")
    web.run("askedWaits.length = 0; padButton(0, true)")
    web.wait_gone("│► ATAQUE  │")
    web.run("padButton(0, false)")
    web.until(lambda: web.run("return askedWaits.some(s => s > 0.05)"), "a timed wait in the turn")
    # What it asked until now it asked with the direction held: the page
    # reads the release only at its next look at the pad.
    asked = web.run("padButton(15, false); return askedWaits.slice()")
    web.run("zarkovenPage.nextInput = nextInputBeforePad")
    expect(max(asked) <= PAD_REPEAT_DELAY,
           f"with a direction held, the page waited as long as {max(asked)} s: {asked}")
    if not web.after_turn():
        web.fight()
    web.run("padEvent('gamepaddisconnected')")


def check_sound_idles(web):
    """The audio suspended after a few seconds of silence at the menu, and
    resumed, on the timeline, by the next tune."""
    context = "audioContexts[audioContexts.length - 1]"
    web.until(lambda: web.run(f"return {context}.state") == "suspended",
              "the audio suspended at the idle menu", limit=15)
    heard = web.run("return sounds.length")
    web.menu_to("LUTAR")
    web.key("Enter")
    web.wait_for("│► ATAQUE  │")
    web.until(lambda: web.run("return sounds.length") > heard, "the battle tune")
    expect(web.run(f"return {context}.state") == "running", "the battle tune did not resume sound")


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
        arguments = ["--headless=new", "--window-size=1400,1000",
                     f"--user-data-dir={os.path.join(scratch, 'profile')}"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            arguments.append("--no-sandbox")
        for argument in arguments:
            options.add_argument(argument)
        options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                  "download.prompt_for_download": False})
        driver = webdriver.Chrome(service=Service(driver_path), options=options)
        driver.set_script_timeout(TIMEOUT)
        driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": downloads})
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": BEFORE_EVERY_PAGE})
        web = Browser(driver)
        driver.get("file://" + page + "?seed=7%20-nointro")
        # How long each timed wait for a key lasted, and in how many of the
        # browser's frames each wait for a picture to be painted ended.
        driver.execute_script("""
            window.inputWaits = [];
            const nextInput = zarkovenPage.nextInput;
            zarkovenPage.nextInput = seconds => {
              const began = performance.now();
              return nextInput(seconds).then(
                  () => inputWaits.push([seconds, (performance.now() - began) / 1000]));
            };
            window.paintFrames = [];
            let frame = 0;
            const count = () => { ++frame; requestAnimationFrame(count); };
            requestAnimationFrame(count);
            const painted = zarkovenPage.painted;
            zarkovenPage.painted = () => {
              const at = frame;
              return painted().then(() => paintFrames.push(frame - at));
            };
        """)
        check_banner(web, driver)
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
        # A tone that comes while the one before is still playing follows it
        # at once; one the game was late for (a loaded machine) may start
        # later, so only some of them are known to.
        expect(any(later[0] == earlier[0] + earlier[1] for earlier, later in zip(sweep, sweep[1:])),
               f"none of the sweep's tones follows the one before at once: {sweep}")
        # The battle's timed messages lasted their time (a key cuts them short,
        # and none was pressed meanwhile).
        waits = driver.execute_script("return inputWaits")
        timed = [(s, took) for s, took in waits if s > 0.05]
        expect(timed and all(took >= s - 0.002 for s, took in timed),
               f"the timed waits and how long they lasted: {timed}")
        # A picture painted lets the wait after it go on at that frame.
        frames = sorted(driver.execute_script("return paintFrames"))
        expect(frames and frames[len(frames) // 2] <= 2,
               f"the waits for a picture to be painted took these frames: {frames}")
        web.expect_palette_only("the main menu")
        stored = web.stored()
        expect(len(stored) == 56, f"the stored save is {stored!r}")
        saved_status = web.status()
        check_sound_idles(web)

        # A reload is a new game; ABRIR brings the saved hero back.
        driver.refresh()
        web.wait_for("Pressione qualquer tecla para iniciar")
        web.key("Enter")
        web.wait_for("│  SAIR    │")
        expect(web.status() != saved_status, "the reloaded page shows the saved hero at once")
        web.ask_to_load()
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
        web.until(lambda: os.path.isfile(target) and os.path.getsize(target) == 42,
                  f"a 42-byte download in {downloads}")
        with open(target, "rb") as f:
            downloaded = f.read()
        expect(downloaded[:36] + downloaded[40:] == native_save[:36] + native_save[40:],
               f"the downloaded save {downloaded.hex()} differs from the native "
               f"{native_save.hex()} beyond the play time")

        check_uploads(web, driver, scratch, native_save, saved_status)
        check_storage_edges(web, driver)
        check_file_chooser(web)
        check_narration(web)
        check_gamepad(web)
        check_sizes(web, driver)

        # SAIR leaves the last screen; "Jogar de novo" starts again.
        web.menu_to("SAIR")
        web.key("Enter")
        again = web.by_id("again")
        web.until(again.is_displayed, "\"Jogar de novo\" after SAIR")
        expect(all(r == "" for r in web.rows()), f"SAIR left {web.rows()}")
        expect(again.text == "Jogar de novo", f"the button reads {again.text}")
        again.click()
        web.wait_for("Pressione qualquer tecla para iniciar")
        expect(not again.is_displayed(), "\"Jogar de novo\" stays during the new game")
        web.key("Escape")
        web.until(again.is_displayed, "the end after Escape at the prompt")
        expect("Pressione qualquer tecla para iniciar" in web.screen(),
               "Escape at the prompt took the banner away")
        expect(driver.execute_script("return audioContexts.length") == 1,
               "the page opened more than one audio context")

        # The opening's logo in the VGA's yellow.
        driver.get("file://" + page + "?-nosound")
        web.wait_for("Pressione qualquer tecla para iniciar")
        web.key("Enter")
        web.wait_for("PRESSIONE QUALQUER TECLA PARA INICIAR")
        web.frames()
        colours = driver.execute_script("""
            const canvas = document.getElementById('picture');
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width,
                                                              canvas.height).data;
            const seen = new Set();
            for (let i = 0; i < data.length; i += 4) seen.add(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
            return Array.from(seen);
        """)
        expect(0xFFFF55 in colours, f"the logo is not yellow: {[f'{c:06X}' for c in colours]}")

        # -nosound: no sound at all, not even an audio context. The symbols at
        # the code page's control codes, typed, are keys no menu knows, as in
        # the terminal: ← (27) answers the prompt instead of ending the
        # program, ♪ (13) and ☺ (1) open nothing.
        driver.get("file://" + page + "?seed=7%20-nosound%20-nointro")
        web.wait_for("-> Som desativado.")
        web.type_character("←")
        web.wait_for("│  SAIR    │")
        web.type_character("♪")
        web.key("Down")
        web.wait_for("│► LUTAR   │")
        web.type_character("☺")
        web.key("Down")
        web.wait_for("│► SHOP    │")
        expect(driver.execute_script("return audioContexts.length") == 0, "-nosound opened audio")
        # Under -nosound a turn waits in silence where its tones would play,
        # and a key cuts those waits short.
        check_pad_held_through_a_turn(web)

        # The page's usage text lists what the page takes: the seed in its
        # address, and no window of its own.
        driver.get("file://" + page + "?-help")
        web.wait_for("seed=N")
        usage = web.screen()
        expect("-window" not in usage and "-speech" not in usage and "-nointro" in usage,
               f"the page's usage text lists what the page does not take:\n{usage}")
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
