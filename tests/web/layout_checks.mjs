import { controlSelector } from './devices.mjs';

// What a page's layout must never do, checked in the page as it stands:
// text cut off or a word broken across lines, a control out of reach of
// the pointer, controls that overlap one another.

// Text that the page cuts off: every text node shown, with its box, that
// reaches beyond the page's width or beyond an ancestor that clips it; and
// every select too narrow for the option it shows.
export function clippedText(page) {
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
      if (hiddenByStyle(select)) continue;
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
export function unreachable(page) {
  return page.tab.evaluate((selector) => {
    const out = [];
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
  }, controlSelector);
}

export function overlaps(boxes) {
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

// Words that the page breaks across two lines, as it may in a column too
// narrow for them ("Rechent|akt"); a break at a hyphen or a slash is a
// word's own.
export function brokenWords(page) {
  return page.tab.evaluate(() => {
    const out = [];
    const walker = document.createTreeWalker(document.getElementById('program'),
                                             NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const parent = node.parentElement;
      if (parent.closest('[hidden], .visually-hidden, select, script, style') ||
          parent.closest('#scene-text:not(.shown)')) continue;
      if (getComputedStyle(parent).display === 'none') continue;
      for (const m of node.textContent.matchAll(/[^\s\-\u2010\u2011/]+/g)) {
        const range = document.createRange();
        range.setStart(node, m.index);
        range.setEnd(node, m.index + m[0].length);
        const tops = new Set([...range.getClientRects()]
                                 .filter((r) => r.width > 0 && r.height > 0)
                                 .map((r) => Math.round(r.top)));
        if (tops.size > 1) out.push(`"${m[0]}" in <${parent.tagName.toLowerCase()} id="${parent.id}">`);
      }
    }
    return out;
  });
}

// What the class needs in view together as the page opens, before any
// scrolling: the picture, Run, Step, Relaunch, the pace, the ball's live
// values and a chart. Each one that lies beyond the browser's window, or
// the page scrolled, is named.
export function essentialsOutOfView(page) {
  return page.tab.evaluate(() => {
    const essentials = {
      picture: '#scene', run: '#panel-run', step: '#panel-step', relaunch: '#panel-relaunch',
      pace: '#panel-pace', 'live values': '#panel .values > .readouts', chart: '#panel .chart',
    };
    const out = [];
    if (scrollX !== 0 || scrollY !== 0) out.push(`the page scrolled to ${scrollX}, ${scrollY}`);
    const width = document.documentElement.clientWidth;
    const height = document.documentElement.clientHeight;
    for (const [name, selector] of Object.entries(essentials)) {
      const el = document.querySelector(selector);
      const r = el.getBoundingClientRect();
      // Inside the window, and shown there: not covered by anything else.
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + Math.min(r.height / 2, 10));
      if (r.left < -0.5 || r.top < -0.5 || r.right > width + 0.5 || r.bottom > height + 0.5 ||
          r.width === 0 || !(hit && (el.contains(hit) || hit.contains(el)))) {
        out.push(`${name} at ${r.left.toFixed(0)},${r.top.toFixed(0)} ` +
                 `${r.width.toFixed(0)}x${r.height.toFixed(0)} in ${width}x${height}`);
      }
    }
    return out;
  });
}

// Names that lie over their values: in each row of the live values, and
// in each parameter's head, every line of the name's text against the box
// of each other part of its row (figure, unit, percentage).
export function namesOverValues(page) {
  return page.tab.evaluate(() => {
    const out = [];
    const rows = [...document.querySelectorAll('#panel .row')]
        .map((row) => [row.querySelector('.name'), row.querySelectorAll('dd > *')]);
    rows.push(...[...document.querySelectorAll('#panel .param-head')]
        .map((head) => [head.querySelector('.param-name'),
                        head.querySelectorAll(':scope > :not(.param-name)')]));
    for (const [name, parts] of rows) {
      if (!name || name.closest('[hidden]')) continue;
      const range = document.createRange();
      range.selectNodeContents(name);
      const lines = [...range.getClientRects()].filter((r) => r.width > 0);
      for (const part of parts) {
        const b = part.getBoundingClientRect();
        if (b.width === 0 || getComputedStyle(part).display === 'none') continue;
        const over = lines.some((r) => Math.min(r.right, b.right) - Math.max(r.left, b.left) > 0.5 &&
                                       Math.min(r.bottom, b.bottom) - Math.max(r.top, b.top) > 0.5);
        if (over) out.push(`"${name.textContent.trim()}" over "${part.textContent.trim()}"`);
      }
    }
    return out;
  });
}
