// Photographs the web page in headless Chromium for the README: the ball
// high in its flight with the HUD below it, and the pop-up menu open on
// "Change_Vyo". Drives the browser over its DevTools pipe, so it needs
// nothing but node and Chromium.
//
// Usage: node web/make-screenshot.js PAGE.html OUTPUT.png
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const path = require("path");

const [pageFile, outputFile] = process.argv.slice(2);
if (!pageFile || !outputFile) {
  console.error("usage: node make-screenshot.js PAGE.html OUTPUT.png");
  process.exit(2);
}
const chromium = process.env.CHROMIUM || "chromium";
// The page alone, as in the window: without the teaching panel.
const url = "file://" + path.resolve(pageFile) + "?panel=off";
const deadline = setTimeout(() => {
  console.error("make-screenshot: no picture within 60 s");
  process.exit(1);
}, 60000);

const browser = spawn(chromium, [
  "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
  "--no-sandbox", "--no-first-run", "--remote-debugging-pipe",
  "--window-size=1000,800", "about:blank",
], { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
const toBrowser = browser.stdio[3];
const fromBrowser = browser.stdio[4];

let nextId = 1;
const pending = new Map();
let buffered = "";
fromBrowser.on("data", (chunk) => {
  buffered += chunk.toString("utf8");
  let end;
  while ((end = buffered.indexOf("\0")) >= 0) {
    const message = JSON.parse(buffered.slice(0, end));
    buffered = buffered.slice(end + 1);
    const waiter = pending.get(message.id);
    if (waiter) {
      pending.delete(message.id);
      if (message.error) waiter.reject(new Error(message.error.message));
      else waiter.resolve(message.result);
    }
  }
});

function send(method, params = {}, sessionId = undefined) {
  const id = nextId++;
  toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + "\0");
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

async function main() {
  const { targetId } = await send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await send("Target.attachToTarget",
                                   { targetId, flatten: true });
  const page = (method, params) => send(method, params, sessionId);
  const evaluate = async (expression) => {
    const r = await page("Runtime.evaluate",
                         { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(r.exceptionDetails.text);
    return r.result.value;
  };
  await page("Emulation.setDeviceMetricsOverride",
             { width: 1000, height: 800, deviceScaleFactor: 1, mobile: false });
  await page("Page.navigate", { url });
  while (!(await evaluate("!!(window.quindarvex)"))) {
    await new Promise((r) => setTimeout(r, 100));
  }
  await evaluate("window.quindarvex.ready");
  // Two keys start the animation; a third stops it once the ball is high.
  await evaluate(`new Promise((resolve) => {
    const canvas = document.getElementById("scene");
    const key = () => canvas.dispatchEvent(
      new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    key(); key();
    const stop = window.quindarvex.onFrame((s) => {
      if (s.ball_phase === 1 && s.ball_y > 60 && s.ball_x > 2.5) {
        stop(); key(); resolve();
      }
    });
  })`);
  // The menu, as the right button opens it, with one submenu open.
  await evaluate(`(() => {
    const canvas = document.getElementById("scene");
    canvas.dispatchEvent(new MouseEvent("contextmenu",
      { bubbles: true, cancelable: true, clientX: 360, clientY: 150 }));
    const item = [...document.querySelectorAll(".menu [role=menuitem]")]
      .find((e) => e.textContent === "Change_Vyo");
    item.dispatchEvent(new MouseEvent("mouseenter"));
    const entry = [...document.querySelectorAll(".menu [role=menuitem]")]
      .find((e) => e.textContent === "increase  25%");
    entry.dispatchEvent(new MouseEvent("mouseenter"));
  })()`);
  const shot = await page("Page.captureScreenshot",
    { format: "png", clip: { x: 0, y: 0, width: 800, height: 750, scale: 1 } });
  fs.writeFileSync(outputFile, Buffer.from(shot.data, "base64"));
  console.log("wrote " + outputFile);
}

main().then(() => {
  clearTimeout(deadline);
  browser.kill();
}, (error) => {
  console.error("make-screenshot: " + error.message);
  browser.kill();
  process.exit(1);
});
