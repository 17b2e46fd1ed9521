// The devices that a class brings, as the browser tests emulate them: the
// screen's size in CSS pixels, its pixel ratio, and whether it is a touch
// screen (a phone's or a tablet's browser, which also reports itself as
// mobile). Phones and tablets are tried upright and lying, at pixel ratios
// 1 and 2; the others at 1 unless they say. openPage(browser, { device })
// opens the page on one.

const phones = [
  { name: 'phone 360x640', width: 360, height: 640, touch: true },
  { name: 'phone 390x844', width: 390, height: 844, touch: true },
  { name: 'phone lying 640x360', width: 640, height: 360, touch: true },
  { name: 'phone lying 844x390', width: 844, height: 390, touch: true },
];
const tablets = [
  { name: 'tablet upright 768x1024', width: 768, height: 1024, touch: true },
  { name: 'tablet lying 1024x768', width: 1024, height: 768, touch: true },
];
// A projector of 1920 by 1080 at the browser's zoom of 150 % shows the page
// as a window of 1280 by 720 at a pixel ratio of 1.5.
const desktops = [
  { name: 'laptop 1280x720', width: 1280, height: 720, touch: false },
  { name: 'projector 1920x1080 at 150 %', width: 1280, height: 720, touch: false, ratio: 1.5 },
  { name: 'Chromebook 1280x800', width: 1280, height: 800, touch: false },
  { name: 'laptop 1366x768', width: 1366, height: 768, touch: false },
  { name: 'desktop 1920x1080', width: 1920, height: 1080, touch: false },
  { name: 'projector 3840x2160', width: 3840, height: 2160, touch: false },
];

export const phone = { ...phones[1], ratio: 2 };
export const uprightTablet = { ...tablets[0], ratio: 2 };

// Every profile at every pixel ratio it is tried at.
export const profiles = [
  ...[...phones, ...tablets].flatMap((p) => [1, 2].map((ratio) => ({ ...p, ratio }))),
  ...desktops.map((p) => ({ ratio: 1, ...p })),
].map((p) => ({ ...p, label: `${p.name} at ratio ${p.ratio}` }));

export function viewportOf(profile) {
  return {
    width: profile.width, height: profile.height,
    deviceScaleFactor: profile.ratio,
    hasTouch: profile.touch, isMobile: profile.touch,
  };
}

// The page's controls (the canvas, the menu button and the panel's), each
// with its box in the page's coordinates.
export const controlSelector = '#scene, #scene-menu, #panel button, #panel select, ' +
                                '#panel input, #panel label.check';
export function controls(page) {
  return page.tab.evaluate((selector) => {
    const out = [];
    for (const el of document.querySelectorAll(selector)) {
      const r = el.getBoundingClientRect();
      const style = getComputedStyle(el);
      if (style.display === 'none' || el.closest('[hidden]')) continue;
      const name = el.id || (el.tagName.toLowerCase() + ':' + el.textContent.trim());
      out.push({ name, tag: el.tagName.toLowerCase(), type: el.type || '',
                 left: r.left + scrollX, top: r.top + scrollY,
                 width: r.width, height: r.height });
    }
    return out;
  }, controlSelector);
}

// The text of the canvas's lines as the page gives them beside it.
export function sceneText(page) {
  return page.tab.evaluate(() => [...document.querySelectorAll('#scene-text li')]
                                     .map((li) => li.textContent));
}
