// Photographs the page with the contact magnified for the README: the
// reference ball at mid-contact of its first bounce (step 2339), the inset,
// the arrows, the trail and the scale shown, watched one step at a time
// from the impact step.
//
// Usage: node web/panel/make-inset-screenshot.mjs [PAGE.html] [OUTPUT.png]
//        (default: build-web/quindarvex.html and docs/panel-inset.png)
// Needs Debian's Chromium and the npm packages (npm ci).
import { expectStep, photograph } from '../photograph.mjs';

const impactStep = 2331;
const shownStep = impactStep + 8;

await photograph({
  picture: 'docs/panel-inset.png',
  viewport: { width: 1920, height: 1080 },
  suffix: `#steps=${impactStep}`,
  async prepare(tab) {
    for (const id of ['panel-inset', 'panel-vectors', 'panel-trail', 'panel-scale']) {
      await tab.click('#' + id);
    }
    for (let n = impactStep; n < shownStep; ++n) await tab.click('#panel-step');
    await expectStep(tab, shownStep);
  },
});
