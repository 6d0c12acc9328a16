// SPDX-License-Identifier: GPL-2.0-or-later
// Checks run inside the page by both browser tests (web_play.py over
// Selenium, web_engine.js over puppeteer), written once. Each harness
// evaluates this text followed by a call of the probe it wants.

// How many pixels of the canvas, as the changed cells left it, differ from
// the picture drawn whole: a changed cell the page failed to put shows.
function differingFromWhole() {
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d');
  const kept = context.getImageData(0, 0, canvas.width, canvas.height).data;
  Module._zarkovenRepaint();
  const whole = context.getImageData(0, 0, canvas.width, canvas.height).data;
  let differing = 0;
  for (let i = 0; i < kept.length; i += 4) {
    if (kept[i] !== whole[i] || kept[i + 1] !== whole[i + 1] || kept[i + 2] !== whole[i + 2])
      ++differing;
  }
  return differing;
}

// Hands the game's narrator a line, as the game library does: interrupting
// what is being told or queued after it.
function narrate(line, interrupt) {
  const size = Module.lengthBytesUTF8(line) + 1;
  const at = Module._malloc(size);
  Module.stringToUTF8(line, at, size);
  Module._zarkovenNarrate(at, interrupt ? 1 : 0);
  Module._free(at);
}
