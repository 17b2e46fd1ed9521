// What the panel exports for a lab report, in every language of the page:
// each chart's picture, on white, its legend whole and in its series'
// colours; and the CSV for a spreadsheet, read back as a spreadsheet of
// that language reads it, which holds the trace tool's numbers.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, openPage } from './browser.mjs';
import { decodePng } from './pictures.mjs';
import { download, frames, panel, traceOutput } from './panel_fixture.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser?.close());

// Each language's marks, and one of its header's labels.
const languages = [
  { tag: 'en', decimal: '.', separator: ',', ballX: 'ball_x (m)' },
  { tag: 'de', decimal: ',', separator: ';', ballX: 'Ballposition x (m)' },
  { tag: 'fr', decimal: ',', separator: ';', ballX: 'position de la balle x (m)' },
  { tag: 'es', decimal: ',', separator: ';', ballX: 'posición de la pelota x (m)' },
];

async function speak(page, tag) {
  await page.tab.select('#panel-language', tag);
  await page.tab.evaluate(() => window.quindarvexPanel.refresh());
}

// ---- pictures

const hex = (text) => [1, 3, 5].map((i) => parseInt(text.slice(i, i + 2), 16));
// A colour of alpha `a` over white.
const overWhite = (rgb, a) => rgb.map((c) => Math.round(a * c + (1 - a) * 255));
const white = [255, 255, 255];
// Each chart's legend entries, in order, by the colour of their swatch on
// white: the screen's white series are black on paper.
const legendColours = {
  path: [hex('#ff8000'), overWhite([90, 190, 255], 0.8), [0, 0, 0]],
  x: [hex('#ff8000')],
  takeOff: [hex('#40c0ff'), hex('#ff60a0')],
  energy: ['#40c0ff', '#ff60a0', '#a0ff60', '#ffd040', '#c080ff'].map(hex).concat([[0, 0, 0]]),
};

const pixel = (picture, x, y) => {
  const at = (y * picture.width + x) * 3;
  return [picture.data[at], picture.data[at + 1], picture.data[at + 2]];
};
const near = (a, b) => a.every((c, k) => Math.abs(c - b[k]) <= 2);
// Text and lines: darker than the grid's light grey.
const ink = (rgb) => Math.max(...rgb) < 160;

// The first box of `width` by `height` pixels all of colour `rgb`, by rows
// then columns: a swatch, which no line or point of a chart fills.
function findBox(picture, rgb, width, height) {
  for (let y = 0; y + height <= picture.height; ++y) {
    for (let x = 0; x + width <= picture.width; ++x) {
      let all = true;
      for (let dy = 0; dy < height && all; ++dy) {
        for (let dx = 0; dx < width && all; ++dx) all = near(pixel(picture, x + dx, y + dy), rgb);
      }
      if (all) return { x, y, width, height };
    }
  }
  return null;
}

// The columns of ink on the rows of `box`, and above and below it by half
// a line, from its right edge to `end`.
function inkColumns(picture, box, end, scale) {
  const columns = [];
  const top = Math.max(0, box.y - Math.round(8 * scale));
  const bottom = Math.min(picture.height, box.y + box.height + Math.round(8 * scale));
  for (let x = box.x + box.width + 1; x < end; ++x) {
    for (let y = top; y < bottom; ++y) {
      if (ink(pixel(picture, x, y))) {
        columns.push(x);
        break;
      }
    }
  }
  return columns;
}

test('each chart\'s picture is on white, its legend whole and in its series\' colours', async () => {
  const page = await openPage(browser);
  await frames(page, 1300);  // past the first bounce: every chart has data
  try {
    for (const { tag } of languages) {
      await speak(page, tag);
      for (const [name, colours] of Object.entries(legendColours)) {
        const what = `${tag}: ${name}`;
        const url = await page.tab.evaluate((n) => window.quindarvexPanel.chartPicture(n), name);
        const picture = decodePng(Buffer.from(url.replace(/^data:image\/png;base64,/, ''),
                                              'base64'));
        const scale = picture.width / 500;  // the chart's width in CSS pixels
        let whites = 0;
        for (let y = 0; y < picture.height; ++y) {
          for (let x = 0; x < picture.width; ++x) whites += near(pixel(picture, x, y), white);
        }
        assert.ok(whites > 0.6 * picture.width * picture.height, `${what}: a white ground`);
        for (const [x, y] of [[0, 0], [picture.width - 1, picture.height - 1]]) {
          assert.deepEqual(pixel(picture, x, y), white, `${what}: its corner ${x}, ${y}`);
        }
        // Each swatch in its colour, in the legend's order, row by row.
        const swatches = colours.map((rgb, i) => {
          const box = findBox(picture, rgb, Math.round(12 * scale), Math.round(4 * scale));
          assert.ok(box, `${what}: the swatch of entry ${i + 1} in ${rgb}`);
          return box;
        });
        for (let i = 1; i < swatches.length; ++i) {
          const [a, b] = [swatches[i - 1], swatches[i]];
          assert.ok(b.y > a.y + a.height || (Math.abs(b.y - a.y) <= 1 && b.x > a.x),
                    `${what}: entry ${i + 1} after entry ${i}`);
        }
        // Each entry's label after its swatch, and ended inside the
        // picture: no ink at its last columns on the entry's rows, nor on
        // its last rows.
        const margin = Math.round(3 * scale);
        swatches.forEach((box, i) => {
          const next = swatches[i + 1];
          const sameRow = next && Math.abs(next.y - box.y) <= 1;
          const end = sameRow ? next.x : picture.width;
          const columns = inkColumns(picture, box, end, scale);
          assert.ok(columns.length > 0, `${what}: the label of entry ${i + 1}`);
          if (!sameRow) {
            assert.ok(columns.at(-1) < picture.width - margin,
                      `${what}: the label of entry ${i + 1} ends at ${columns.at(-1)} of ` +
                      `${picture.width}`);
          }
        });
        for (let y = picture.height - margin; y < picture.height; ++y) {
          for (let x = 0; x < picture.width; ++x) {
            assert.ok(!ink(pixel(picture, x, y)), `${what}: ink at its bottom edge, ${x}, ${y}`);
          }
        }
      }
    }
  } finally {
    await page.close();
  }
});

// ---- the CSV for a spreadsheet

// RFC 4180's fields, split at `separator`, quoted ones unquoted.
function readCsv(text, separator) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') {
        field += '"';
        ++i;
      } else if (c === '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === separator) {
      row.push(field);
      field = '';
    } else if (c === '\n') {
      row.push(field);
      rows.push(row);
      row = [];
      field = '';
    } else {
      field += c;
    }
  }
  assert.equal(field + row.join(''), '', 'the CSV ends with its last line');
  return rows;
}

// A cell as a spreadsheet with the decimal mark `decimal` reads it; an
// empty one (the real ball's before it sets off) stays empty.
const cellNumber = (cell, decimal) => {
  if (cell === '') return '';
  assert.match(cell, decimal === ',' ? /^[-0-9,e+]+$/ : /^[-0-9.e+]+$/, `the cell ${cell}`);
  return Number(decimal === ',' ? cell.replace(',', '.') : cell);
};

// The runs written: one with a choice, a bounce and a contact after it;
// one with a steel ball beside, past its first bounce.
const runs = [
  { what: 'a choice', make: async (page) => {
    await frames(page, 97);
    await page.choose(['Change_Theta_o', 'decrease  50%']);
    await frames(page, 1250);
  } },
  { what: 'a real ball', make: async (page) => {
    await frames(page, 100);
    await page.tab.click('#panel-real-toggle');
    await page.tab.select('#panel-real-material', '2');
    await page.tab.click('#panel-real');
    await panel.click(page, 'panel-relaunch');
    await frames(page, 2360);
  } },
];

test('the CSV for a spreadsheet in each language holds the trace tool\'s numbers', async () => {
  for (const run of runs) {
    const page = await openPage(browser);
    try {
      await run.make(page);
      for (const derived of [false, true]) {
        await panel.setCheck(page, 'panel-derived', derived);
        await page.tab.evaluate(() => window.quindarvexPanel.refresh());
        const command = await panel.command(page);
        assert.equal(command.includes(' --derived'), derived, command);
        assert.equal(command.includes(':real='), run.what === 'a real ball', command);
        const tool = readCsv(traceOutput(command).toString('utf8'), ',');
        for (const { tag, decimal, separator, ballX } of languages) {
          const what = `${run.what}, ${tag}${derived ? ', derived' : ''}`;
          await speak(page, tag);
          const bytes = await download(page, {
            file: 'quindarvex-run-spreadsheet.csv',
            start: () => page.tab.click('#panel-spreadsheet') });
          assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], `${what}: UTF-8's mark`);
          const [header, ...rows] = readCsv(bytes.subarray(3).toString('utf8'), separator);
          assert.equal(header.length, tool[0].length, `${what}: a label a column`);
          assert.equal(header[tool[0].indexOf('ball_x')], ballX, `${what}: ball_x's label`);
          for (const label of header) {
            assert.match(label, /\S \(.+\)$/, `${what}: the unit of "${label}"`);
          }
          assert.equal(new Set(header).size, header.length, `${what}: a label once`);
          assert.equal(rows.length, tool.length - 1, `${what}: the rows`);
          rows.forEach((row, i) => {
            assert.deepEqual(row.map((cell) => cellNumber(cell, decimal)),
                             tool[i + 1].map((cell) => cellNumber(cell, '.')),
                             `${what}: row ${i + 1}`);
          });
        }
      }
      // The tool's own CSV is still the tool's, byte for byte.
      assert.ok((await download(page)).equals(traceOutput(await panel.command(page))));
    } finally {
      await page.close();
    }
  }
});
