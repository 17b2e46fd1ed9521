// Photographs the page with its teaching panel for the README's "Teaching
// with it": lesson 2 (half the spin) opened from the lesson picker and run
// on to its second flight, with the parameters of the next launch beside
// it. A window wide enough for the panel's three columns.
//
// Usage: node web/panel/make-explore-screenshot.mjs [PAGE.html] [OUTPUT.png]
//        (default: build-web/quindarvex.html and docs/panel-explore.png)
// Needs Debian's Chromium and the npm packages (npm ci).
import { photograph } from '../photograph.mjs';

// From the lesson's first impact to some way into the second flight.
const stepsOn = 1200;

await photograph({
  picture: 'docs/panel-explore.png',
  viewport: { width: 2480, height: 1320 },
  async prepare(tab) {
    await tab.click('[data-lesson="walk"]');
    await tab.click('#panel-follow');
    // Steps taken one frame at a time, as Step takes them, then the charts.
    await tab.evaluate((n) => {
      for (let i = 0; i < n; ++i) document.getElementById('panel-step').click();
    }, stepsOn);
    await tab.evaluate(() => window.quindarvexPanel.drawCharts());
  },
});
