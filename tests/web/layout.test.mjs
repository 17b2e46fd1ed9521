// The page's layout on every device of the table in devices.mjs: every
// control inside the page, reachable and clear of the others; the canvas
// square, its ball drawn as the desktop draws it; no text cut off; and
// nothing moved when Run turns into Pause.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { launchBrowser } from './browser.mjs';
import { desktopFrames } from './desktop.mjs';
import { controls, openDevice, profiles } from './devices.mjs';
import { isBall } from './pictures.mjs';

// The box of the ball's pixels in a picture.
function ballBox(image) {
  let left = Infinity, right = -Infinity, top = Infinity, bottom = -Infinity;
  for (let y = 0; y < image.height; ++y) {
    for (let x = 0; x < image.width; ++x) {
      if (!isBall(image, y * image.width + x)) continue;
      left = Math.min(left, x); right = Math.max(right, x);
      top = Math.min(top, y); bottom = Math.max(bottom, y);
    }
  }
  assert.ok(right >= left, 'no ball in the picture');
  return { width: right - left + 1, height: bottom - top + 1 };
}

// Text that the page cuts off: every text node shown, with its box, that
// reaches beyond the page's width or beyond an ancestor that clips it; and
// every select too narrow for the option it shows.
function clippedText(page) {
  return page.tab.evaluate(() => {
    const out = [];
    const pageWidth = document.documentElement.clientWidth;
    const hiddenByStyle = (el) => {
      for (let e = el; e; e = e.parentElement) {
        const s = getComputedStyle(e);
        if (e.hidden || s.display === 'none' || s.visibility === 'hidden' ||
            e.classList.contains('visually-hidden') ||
            (e.id === 'scene-text' && !e.classList.contains('shown'))) return true;
      }
      return false;
    };
    const walker = document.createTreeWalker(document.getElementById('program'),
                                             NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.textContent.trim() === '' || hiddenByStyle(node.parentElement)) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const r = range.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) continue;
      const what = JSON.stringify(node.textContent.trim().slice(0, 40));
      if (r.left < -0.5 || r.right > pageWidth + 0.5) {
        out.push(`${what} at ${r.left.toFixed(1)}..${r.right.toFixed(1)} beyond the page's ${pageWidth}`);
        continue;
      }
      for (let e = node.parentElement; e && e !== document.body; e = e.parentElement) {
        const s = getComputedStyle(e);
        const b = e.getBoundingClientRect();
        const clipsX = s.overflowX !== 'visible';
        const clipsY = s.overflowY === 'hidden' || s.overflowY === 'clip';
        if ((clipsX && (r.left < b.left - 0.5 || r.right > b.right + 0.5)) ||
            (clipsY && (r.top < b.top - 0.5 || r.bottom > b.bottom + 0.5))) {
          out.push(`${what} cut off by <${e.tagName.toLowerCase()} id="${e.id}" class="${e.className}">`);
          break;
        }
      }
    }
    for (const select of document.querySelectorAll('#program select')) {
      const probe = document.createElement('span');
      probe.style.font = getComputedStyle(select).font;
      probe.style.whiteSpace = 'pre';
      probe.textContent = select.selectedOptions[0].textContent;
      document.body.append(probe);
      const needed = probe.getBoundingClientRect().width;
      probe.remove();
      // Room for the text and the select's arrow.
      if (needed + 24 > select.clientWidth) {
        out.push(`the select #${select.id} shows ${needed.toFixed(0)} px of text in ${select.clientWidth}`);
      }
    }
    return out;
  });
}

// Each control scrolled into view, and what the pointer meets at its
// middle: the control itself (or, for a check box's label, what it holds).
function unreachable(page) {
  return page.tab.evaluate(() => {
    const out = [];
    const selector = '#scene, #scene-menu, #panel button, #panel select, ' +
                     '#panel input, #panel label.check';
    for (const el of document.querySelectorAll(selector)) {
      if (el.closest('[hidden]')) continue;
      el.scrollIntoView({ block: 'center', inline: 'center' });
      const r = el.getBoundingClientRect();
      const x = r.left + r.width / 2, y = r.top + r.height / 2;
      const hit = document.elementFromPoint(x, y);
      const inside = x >= 0 && y >= 0 && x < innerWidth && y < innerHeight;
      if (!inside || hit === null || !(el.contains(hit) || hit.contains(el) &&
                                       hit.tagName === 'LABEL')) {
        out.push(`${el.id || el.textContent.trim()} at (${x.toFixed(0)}, ${y.toFixed(0)}) ` +
                 `meets ${hit ? hit.tagName + '#' + hit.id : 'nothing'}`);
      }
    }
    scrollTo(0, 0);
    return out;
  });
}

function overlaps(boxes) {
  const out = [];
  for (let i = 0; i < boxes.length; ++i) {
    for (let j = i + 1; j < boxes.length; ++j) {
      const a = boxes[i], b = boxes[j];
      // A check box inside its own label.
      if (a.tag === 'label' || b.tag === 'label') {
        const [label, other] = a.tag === 'label' ? [a, b] : [b, a];
        if (other.type === 'checkbox' && other.left >= label.left - 0.5 &&
            other.left + other.width <= label.left + label.width + 0.5) continue;
      }
      const w = Math.min(a.left + a.width, b.left + b.width) - Math.max(a.left, b.left);
      const h = Math.min(a.top + a.height, b.top + b.height) - Math.max(a.top, b.top);
      if (w > 0.5 && h > 0.5) out.push(`${a.name} and ${b.name}`);
    }
  }
  return out;
}

let browser;
let desktop;
before(async () => {
  [browser, desktop] = await Promise.all([
    launchBrowser(), desktopFrames(['frames=1', 'shot=first'])]);
});
after(() => browser?.close());

describe('the layout on every device', () => {
  for (const profile of profiles) {
    test(profile.label, async () => {
      const page = await openDevice(browser, profile);
      try {
        const pageBox = await page.tab.evaluate(() => ({
          width: document.documentElement.clientWidth,
          scrollWidth: document.documentElement.scrollWidth,
          height: document.documentElement.scrollHeight,
        }));
        assert.ok(pageBox.scrollWidth <= pageBox.width,
                  `the page is ${pageBox.scrollWidth} px wide in ${pageBox.width}`);
        const boxes = await controls(page);
        // Across, inside the page; down, wherever scrolling brings it
        // (below).
        for (const b of boxes) {
          assert.ok(b.left >= -0.5 && b.left + b.width <= pageBox.width + 0.5 && b.top >= -0.5,
                    `${b.name} lies outside the page: ${JSON.stringify(b)}`);
        }
        assert.deepEqual(overlaps(boxes), [], 'controls that overlap');
        assert.deepEqual(await unreachable(page), [], 'controls out of reach');

        // The canvas: square, and the ball as the desktop draws it.
        const r = await page.canvasRect();
        assert.ok(Math.abs(r.bufferWidth - r.bufferHeight) <= 1,
                  `a drawing buffer of ${r.bufferWidth}x${r.bufferHeight}`);
        const fits = profile.width >= 758 && profile.height >= 758;
        if (fits) assert.deepEqual([r.width, r.height], [750, 750], 'the canvas where 750 fits');
        const mine = ballBox(await page.canvasPicture());
        const theirs = ballBox(desktop.shots.first.picture);
        const ratio = (b) => b.width / b.height;
        // One pixel more or less of each, in either picture.
        const slack = (b) => ratio(b) * (1 / b.width + 1 / b.height);
        assert.ok(Math.abs(ratio(mine) - ratio(theirs)) <= slack(mine) + slack(theirs),
                  `the ball is ${mine.width}x${mine.height}, the desktop's ` +
                  `${theirs.width}x${theirs.height}`);

        // Text: nothing cut off. The canvas's own text counts where the
        // canvas is the desktop's window; elsewhere its lines beside it,
        // which must then be shown.
        const shown = await page.tab.evaluate(
            () => document.getElementById('scene-text').classList.contains('shown'));
        if (!shown) {
          assert.ok(r.width >= 750 && r.height >= 750 && r.bufferWidth >= 750,
                    'the canvas\'s text is not given beside a small canvas');
        }
        assert.deepEqual(await clippedText(page), [], 'text cut off');

        // A projector's figures and charts grow with its screen: twice the
        // desktop's on a 4K screen.
        const sizes = await page.tab.evaluate(() => ({
          figure: document.querySelector('[data-readout=vx]').getBoundingClientRect().height,
          chart: document.querySelector('#panel-chart-path').getBoundingClientRect().width,
        }));
        if (profile.width >= 3200) {
          assert.ok(sizes.figure >= 60 && sizes.chart >= 900,
                    `figures and charts on a projector: ${JSON.stringify(sizes)}`);
        } else if (profile.width >= 1300) {
          assert.ok(sizes.figure < 40 && sizes.chart <= 520,
                    `figures and charts on a desktop: ${JSON.stringify(sizes)}`);
        }

        // Run and Pause: nothing moves.
        const positions = async () => (await controls(page))
            .map((b) => `${b.name} ${b.left.toFixed(1)},${b.top.toFixed(1)} ` +
                        `${b.width.toFixed(1)}x${b.height.toFixed(1)}`);
        const atRest = await positions();
        await page.tab.evaluate(() => document.getElementById('panel-run').click());
        await page.waitForState((s) => s.running && s.frames > 5, 'Run');
        assert.equal(await page.tab.evaluate(
            () => document.getElementById('panel-run').firstChild.textContent), 'Pause');
        assert.deepEqual(await positions(), atRest, 'moved when Run became Pause');
        await page.tab.evaluate(() => document.getElementById('panel-run').click());
        await page.waitForState((s) => !s.running, 'Pause');
        assert.deepEqual(await positions(), atRest, 'moved when Pause became Run');
      } finally {
        await page.close();
      }
    });
  }
});
