// Photographs the page on a school's screen for the README: a browser
// window of WIDTHxHEIGHT CSS pixels, the ball high in its first flight
// (frame 300) with the HUD, the panel beside the picture. With
// "parameters", the panel's first column is scrolled to the parameters,
// which are then seen with the charts beside them.
//
// Usage: node web/make-screen-screenshot.mjs WIDTHxHEIGHT [parameters]
//          [PAGE.html] [OUTPUT.png]
//        (default: build-web/quindarvex.html and docs/page-WIDTHxHEIGHT.png)
// Needs Debian's Chromium and the npm packages (npm ci).
import { firstFlight, photograph, twoFrames } from './photograph.mjs';

const size = process.argv.splice(2, 1)[0] ?? '';
const [width, height] = size.split('x').map(Number);
if (!(width > 0 && height > 0)) {
  console.error('usage: node make-screen-screenshot.mjs WIDTHxHEIGHT [parameters] ' +
                '[PAGE.html] [OUTPUT.png]');
  process.exit(2);
}
const parameters = process.argv[2] === 'parameters' && process.argv.splice(2, 1).length > 0;

await photograph({
  picture: `docs/page-${size}.png`,
  viewport: { width, height },
  args: ['--hide-scrollbars'],
  async prepare(tab) {
    await firstFlight(tab);
    await tab.evaluate(() => window.quindarvexPanel.refresh());
    if (parameters) {
      await tab.evaluate(() => document.getElementById('panel-params')
                                   .scrollIntoView({ block: 'start' }));
    }
    await twoFrames(tab);
  },
});
