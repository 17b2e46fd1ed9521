// Photographs the page on a phone for the README: 390 by 844 CSS pixels, a
// touch screen, the ball high in its first flight (frame 300), the HUD's
// lines as text below the square picture, then the panel's first controls.
//
// Usage: node web/make-phone-screenshot.mjs [PAGE.html] [OUTPUT.png]
//        (default: build-web/quindarvex.html and docs/phone.png)
// Needs Debian's Chromium and the npm packages (npm ci).
import { firstFlight, photograph, twoFrames } from './photograph.mjs';

await photograph({
  picture: 'docs/phone.png',
  viewport: { width: 390, height: 844, hasTouch: true, isMobile: true },
  args: ['--hide-scrollbars'],
  pointer: null,
  async prepare(tab) {
    await firstFlight(tab);
    await twoFrames(tab);
  },
});
