// Photographs the page for the README: the reference ball watched over two
// bounces and pinned, then relaunched with half its spin, 3,500 steps on:
// the ghost of the pinned reference run on its way back, beside the ball
// that walks.
//
// Usage: node web/panel/make-pinned-screenshot.mjs [PAGE.html] [OUTPUT.png]
//        (default: build-web/quindarvex.html and docs/panel-pinned.png)
// Needs Debian's Chromium and the npm packages (npm ci).
import { photograph } from '../photograph.mjs';

const stepsAfterRelaunch = 3500;

// The reference run, held after two bounces, pinned.
await photograph({
  picture: 'docs/panel-pinned.png',
  viewport: { width: 1920, height: 1080 },
  suffix: '#steps=5000',
  async prepare(tab) {
    await tab.click('#panel-pin');
    // Half the spin, from the canvas's menu; the frame drawn as it closes
    // takes no step.
    await tab.evaluate(() => window.quindarvex.setStepsPerFrame(0));
    const item = async (label) => {
      const handle = await tab.waitForFunction((text) =>
        [...document.querySelectorAll('div[role=menuitem]')]
          .find((e) => e.textContent === text && e.getBoundingClientRect().width > 0),
      { timeout: 10_000 }, label);
      return handle.asElement();
    };
    const canvas = await tab.$('#scene');
    const box = await canvas.boundingBox();
    await tab.mouse.click(box.x + 375, box.y + 300, { button: 'right' });
    await (await item('Change_Theta_o')).hover();
    await (await item('decrease  50%')).click();
    // One step a frame, so that the charts sample every step.
    await tab.evaluate((n) => {
      window.quindarvex.setStepsPerFrame(1);
      for (let i = 0; i < n; ++i) window.quindarvex.debug.frame();
    }, stepsAfterRelaunch);
    await tab.evaluate(() => window.quindarvexPanel.drawCharts());
  },
});
