// SPDX-License-Identifier: GPL-2.0-or-later
// The web page played in one browser engine, the same play in each: the
// banner, the main menu and its cursor, a won battle, the canvas as its
// changed cells left it against the canvas drawn whole, a file that is no
// save refused, SALVAR, a reload and ABRIR, and the narration's live region.
// puppeteer-core drives Chromium over the DevTools protocol and Firefox over
// WebDriver BiDi, with no driver of its own.
//
// Usage: node web_engine.js ENGINE EXECUTABLE PAGE MODULES
//   ENGINE chromium or firefox; MODULES the directory whose node_modules
//   holds puppeteer-core

'use strict';
const path = require('path');
const fs = require('fs');

const probes = fs.readFileSync(path.join(__dirname, 'page_probes.js'), 'utf8');

const TIMEOUT = 30000;
const PALETTE = new Set([0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500,
                         0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF,
                         0xFFFF55, 0xFFFFFF]);

class Failure extends Error {}

function expect(condition, message) {
  if (!condition) throw new Failure(message);
}

async function main() {
  const [engine, executable, pagePath, modules] = process.argv.slice(2);
  const puppeteer = require(path.resolve(modules, 'node_modules', 'puppeteer-core'));
  const root = process.getuid && process.getuid() === 0;
  const options = engine === 'firefox'
      ? {browser: 'firefox', executablePath: executable, headless: true}
      : {browser: 'chrome', executablePath: executable, headless: true,
         args: ['--disable-background-networking', '--disable-component-update', '--no-first-run',
                '--disable-sync', ...(root ? ['--no-sandbox'] : [])]};
  const browser = await puppeteer.launch({...options, protocolTimeout: TIMEOUT});
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));
    await page.setViewport({width: 1400, height: 1000});
    const url = 'file://' + path.resolve(pagePath) + '?seed=7%20-nointro';

    const screen = () => page.evaluate(() => document.getElementById('screen').textContent);
    const waitFor = async (...texts) => {
      try {
        const handle = await page.waitForFunction(
            texts => texts.find(t => document.getElementById('screen').textContent.includes(t)),
            {timeout: TIMEOUT, polling: 50}, texts);
        return handle.jsonValue();
      } catch (error) {
        throw new Failure(`timed out waiting for ${texts.join(' or ')}:\n${await screen()}`);
      }
    };
    const waitGone = async text => {
      await page.waitForFunction(
          text => !document.getElementById('screen').textContent.includes(text),
          {timeout: TIMEOUT, polling: 50}, text);
    };
    const key = name => page.keyboard.press(name);
    const entries = ['STATUS  ', 'LUTAR   ', 'SHOP    ', 'ITEM    ', 'SALVAR  ', 'ABRIR   ',
                     'SAIR    '];
    const menuTo = async entry => {
      const shown = await screen();
      let current = entries.findIndex(e => shown.includes(`│► ${e}│`));
      expect(current >= 0, `no main-menu cursor:\n${shown}`);
      while (!entries[current].startsWith(entry)) {
        current = (current + 1) % entries.length;
        await key('ArrowDown');
        await waitFor(`│► ${entries[current]}│`);
      }
    };
    const drawnWhole = async where => {
      const differing = await page.evaluate(`${probes}\ndifferingFromWhole();`);
      expect(differing === 0, `${where}: ${differing} pixels differ from the picture drawn whole`);
    };

    // The banner, in the canvas's colours.
    await page.goto(url);
    await waitFor('Pressione qualquer tecla para iniciar');
    const rows = (await screen()).split('\n');
    expect(rows.length === 25, `#screen holds ${rows.length} rows`);
    expect(rows[1] === 'ZARKOVEN! Simulador de Batalhas do Miraldeon 1 - V1.4',
           `the banner's title is ${rows[1]}`);
    const colours = await page.evaluate(() => {
      const canvas = document.getElementById('picture');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      const seen = new Set();
      for (let i = 0; i < data.length; i += 4) seen.add(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
      return [...seen];
    });
    expect(colours.every(c => PALETTE.has(c)) && colours.includes(0xAAAAAA),
           `the banner's colours are ${colours.map(c => c.toString(16))}`);

    // The menu, its cursor, and a battle won.
    await key('Enter');
    await waitFor('│  SAIR    │');
    await key('ArrowDown');
    await waitFor('│► LUTAR   │');
    await key('ArrowUp');
    await waitFor('│► STATUS  │');
    await key('ArrowDown');
    await waitFor('│► LUTAR   │');
    await key('Enter');
    await waitFor('│► ATAQUE  │');
    let won = false;
    for (let turn = 0; turn < 20 && !won; ++turn) {
      await key('Enter');
      await waitGone('│► ATAQUE  │');
      const end = await waitFor('│► ATAQUE  │', '│ MORREU             │', '│ A ESPERANÇA DE     │');
      expect(end !== '│ A ESPERANÇA DE     │', 'seed 7 should win its first battle');
      await drawnWhole('after a turn');
      if (end === '│ MORREU             │') {
        await key('Enter');
        await waitFor('│ PTS DE EXPERIENCIA │');
        await key('Enter');
        if (await waitFor('│ VYRA AVANÇOU       │', '│ TALVEKS            │') !== '│ TALVEKS            │') {
          await key('Enter');
          await waitFor('│ TALVEKS            │');
        }
        await key('Enter');
        await waitFor('│► LUTAR   │');
        won = true;
      }
    }
    expect(won, 'the battle did not end in 20 turns');

    // A dropped file that is no save leaves the storage as it was.
    await page.evaluate(() => {
      const carried = new DataTransfer();
      carried.items.add(new File([new Uint8Array(43)], 'foto.png'));
      document.getElementById('picture').dispatchEvent(
          new DragEvent('drop', {dataTransfer: carried, bubbles: true, cancelable: true}));
    });
    await page.waitForFunction(() => document.getElementById('note').textContent.includes('foto.png'),
                               {timeout: TIMEOUT, polling: 50});
    const note = await page.evaluate(() => document.getElementById('note').textContent);
    expect(note.includes('não foi carregado'), `the note says ${note}`);
    expect(await page.evaluate(() => localStorage.getItem('ZARKOVEN.SAV')) === null,
           'the refused file was stored');

    // SALVAR, a reload, ABRIR.
    await menuTo('SALVAR');
    await key('Enter');
    await waitFor('│ DESEJA SALVAR      │');
    await key('Enter');
    await waitFor('│ JOGO SALVO EM      │');
    await key('Enter');
    await waitFor('│► SALVAR  │');
    const stored = await page.evaluate(() => localStorage.getItem('ZARKOVEN.SAV'));
    expect(stored && stored.length === 56, `the stored save is ${stored}`);
    await page.reload();
    await waitFor('Pressione qualquer tecla para iniciar');
    await key('Enter');
    await waitFor('│  SAIR    │');
    await menuTo('ABRIR');
    await key('Enter');
    await waitFor('│ DESEJA ABRIR       │');
    await key('Enter');
    await waitFor('│ JOGO CARREGADO     │');
    const hp = (await screen()).split('\n').filter(r => r.startsWith('│ HP'));
    expect(hp[0] === '│ HP    15 │                │ COM SUCESSO.       │',
           `the loaded HeroBox shows ${hp}`);
    await key('Enter');
    await waitFor('│► ABRIR   │');
    await drawnWhole('after ABRIR');

    // The live region: an interrupting line replaces, a queued one follows.
    const told = await page.evaluate(`${probes}\n(() => {
      const region = document.getElementById('narration');
      narrate('ABRIR, 6 de 7', true);
      narrate('JOGO CARREGADO COM SUCESSO.', false);
      const both = Array.from(region.children, p => p.textContent);
      narrate('SAIR, 7 de 7', true);
      return [both, Array.from(region.children, p => p.textContent),
              region.getAttribute('aria-live'),
              document.getElementById('screen').closest('[aria-live]') === null];
    })();`);
    expect(JSON.stringify(told) === JSON.stringify(
               [['ABRIR, 6 de 7', 'JOGO CARREGADO COM SUCESSO.'], ['SAIR, 7 de 7'], 'polite', true]),
           `the live region held ${JSON.stringify(told)}`);
    expect(errors.length === 0, `the page threw: ${errors.join('; ')}`);
  } finally {
    await browser.close();
  }
}

main().then(() => console.log('ok'), error => {
  console.error(`FAIL: ${error instanceof Failure ? error.message : error.stack}`);
  process.exit(1);
});
