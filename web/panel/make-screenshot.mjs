// Photographs the page with its teaching panel for the README: the
// reference ball in its first contact with the floor, watched in slow motion
// (one step every 20 frames), seven steps after the impact, when the floor's
// grip holds nearly all of the energy along it.
//
// Usage: node web/panel/make-screenshot.mjs [PAGE.html] [OUTPUT.png]
//        (default: build-web/quindarvex.html and docs/panel-contact.png)
// Needs Debian's Chromium and the npm packages (npm ci).
import { expectStep, photograph } from '../photograph.mjs';

const impactStep = 2331;
const shownStep = impactStep + 7;

// The link of the reference run up to its first impact step, and on from
// there in slow motion until the step to show.
await photograph({
  picture: 'docs/panel-contact.png',
  viewport: { width: 1920, height: 1080 },
  suffix: `#steps=${shownStep - 1}`,
  async prepare(tab) {
    await tab.select('#panel-pace', '1/20');
    await tab.click('#panel-bounce');
    await tab.click('#panel-run');
    await expectStep(tab, shownStep);
  },
});
