// Puts the web page together: the page template, its style, the glyph data,
// the page's scripts and the Emscripten module (with its WebAssembly inside),
// then the teaching panel's script, its charting library and its own module,
// go into one self-contained HTML file that needs no server and nothing
// from the network. The inline scripts and style are allowed by their
// SHA-256 hashes in the page's content security policy.
//
// Usage: node web/build_page.js MODULE_JS OUTPUT_HTML PANEL_MODULE_JS
"use strict";

const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

const [moduleFile, outputFile, panelModuleFile] = process.argv.slice(2);
if (!moduleFile || !outputFile || !panelModuleFile) {
  console.error("usage: node build_page.js MODULE_JS OUTPUT_HTML PANEL_MODULE_JS");
  process.exit(2);
}

const here = __dirname;
const read = (name) => fs.readFileSync(path.join(here, name), "utf8");

// Script text may not close its element early.
function inlineSafe(text, what) {
  if (/<\/script/i.test(text) || /<!--/.test(text)) {
    throw new Error(`${what} contains text that would end its script`);
  }
  return text;
}

const hash = (text) =>
  "'sha256-" + crypto.createHash("sha256").update(text, "utf8").digest("base64") + "'";

// The charting library, from the repository's npm packages.
const uplotDir = path.join(here, "..", "node_modules", "uplot", "dist");
const readUplot = (name) => fs.readFileSync(path.join(uplotDir, name), "utf8");

const style = [read("page.css"), readUplot("uPlot.min.css"),
               read("panel/panel.css")].join("\n");
const moduleScript = inlineSafe(fs.readFileSync(moduleFile, "utf8"), moduleFile);
const pageScript = inlineSafe(
  ["fonts/glyphs.js", "renderer.js", "menus.js", "page.js"]
    .map((name) => `// ---- ${name}\n${read(name)}`)
    .join("\n"),
  "the page's scripts");

const panelModuleScript = inlineSafe(fs.readFileSync(panelModuleFile, "utf8"),
                                     panelModuleFile);
const panelScript = inlineSafe(
  `// ---- uPlot.iife.min.js\n${readUplot("uPlot.iife.min.js")}\n` +
  `// ---- panel/panel.js\n${read("panel/panel.js")}`,
  "the panel's scripts");

const csp = [
  "default-src 'none'",
  `script-src ${hash(moduleScript)} ${hash(pageScript)} ` +
    `${hash(panelModuleScript)} ${hash(panelScript)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "img-src 'none'",
  // The module reads its WebAssembly from a data: URL inside itself.
  "connect-src data:",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");

const parts = {
  CSP: csp, STYLE: style, MODULE: moduleScript, PAGE: pageScript,
  PANEL_MODULE: panelModuleScript, PANEL: panelScript,
};
const template = read("page.html");
for (const key of Object.keys(parts)) {
  if (!template.includes(`@${key}@`)) throw new Error(`page.html has no @${key}@`);
}
// One pass over the template alone, by function: nothing inside an inserted
// script is taken for a placeholder, and no "$" for a replacement pattern.
const page = template.replace(/@(CSP|STYLE|MODULE|PAGE|PANEL_MODULE|PANEL)@/g,
                              (_, key) => parts[key]);
fs.writeFileSync(outputFile, page);
console.log(`wrote ${outputFile} (${Buffer.byteLength(page)} bytes)`);
