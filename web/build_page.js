// Puts the web page together: the page template, its style, the glyph data,
// the Emscripten module (with its WebAssembly inside), the page's scripts,
// the teaching panel's script and its charting library go into one
// self-contained HTML file that needs no server and nothing from the
// network, with the notices of what it bundles in a comment at its top.
// The scripts are minified.
// The inline scripts and style are allowed by their SHA-256 hashes in the
// page's content security policy.
//
// Usage: node web/build_page.js MODULE_JS OUTPUT_HTML
"use strict";

const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

const [moduleFile, outputFile] = process.argv.slice(2);
if (!moduleFile || !outputFile) {
  console.error("usage: node build_page.js MODULE_JS OUTPUT_HTML");
  process.exit(2);
}

const here = __dirname;
const read = (name) => fs.readFileSync(path.join(here, name), "utf8");

// The scripts without their comments and blanks and with their local names
// shortened: a smaller page, read sooner. Names at a script's top level
// (which the page's scripts share) and property names stay as they are; so
// do the code's statements, which are not rewritten. The minifier comes from
// the repository's npm packages, at its pinned version: the same sources
// give the same page.
const { minify_sync: minifySync } = require("terser");
function minified(text, what) {
  const result = minifySync(text, {
    compress: false, mangle: true, format: { comments: "some" },
  });
  if (typeof result.code !== "string") throw new Error(`${what} could not be minified`);
  return result.code;
}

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

// A library's script, started on its own by quindarvexLibraries.load: it
// sees a `navigator` whose language is a valid tag, and a throw while it
// starts leaves `name` null rather than stopping the scripts after it.
function startedAlone(name, text) {
  return `const ${name} = quindarvexLibraries.load(${JSON.stringify(name)}, ` +
         `(navigator) => {\n${text}\n;return ${name};\n});`;
}

// The language tables, English first: it is the one that the others follow.
const languageFiles = fs.readdirSync(path.join(here, "panel", "lang"))
    .filter((name) => /^[A-Za-z][A-Za-z0-9-]*\.js$/.test(name))
    .sort((a, b) => (a === "en.js" ? -1 : b === "en.js" ? 1 : a.localeCompare(b, "en")));
if (languageFiles[0] !== "en.js") throw new Error("web/panel/lang/ has no en.js");

const style = [read("page.css"), readUplot("uPlot.min.css"),
               read("panel/panel.css")].join("\n");
// Three scripts, in the order in which the page needs them: the module,
// whose compilation starts as soon as its script has run; the page, which
// draws the first frame, with the texts that it and the panel show; then
// the teaching panel and its library, inside one function that the page
// calls once its first frame is on the screen, so that until then the
// browser only reads it.
const bundle = (files, what) => inlineSafe(minified(
  files.map(([name, text]) => `// ---- ${name}\n${text}`).join("\n"), what), what);
// The module's WebAssembly, which Emscripten writes as a data: URL inside
// its script, is taken out into a function of its own that the module's
// script then calls: the module is handed its bytes decoded by the
// browser's own base64 reader, many times faster than the module's loop
// over the text, and reads them from the URL itself only in a browser that
// has no such reader. (In a function, the URL's text is read only when it
// is called, not while the script is compiled.)
const moduleText = fs.readFileSync(moduleFile, "utf8");
const wasmUrls = moduleText.match(/"data:application\/octet-stream;base64,[A-Za-z0-9+/=]+"/g);
if (wasmUrls === null || wasmUrls.length !== 1) {
  throw new Error(`${moduleFile} has no single data: URL of its WebAssembly`);
}
const boot = `
const quindarvexModuleLoaded = Promise.resolve(createQuindarvexModule(
    typeof Uint8Array.fromBase64 === "function"
        ? { wasmBinary: Uint8Array.fromBase64(
              quindarvexWasmUrl().slice(quindarvexWasmUrl().indexOf(",") + 1)) }
        : {}));
`;
const moduleScript = bundle(
  [["the WebAssembly", `function quindarvexWasmUrl() { return ${wasmUrls[0]}; }\n`],
   [path.basename(moduleFile), moduleText.replace(wasmUrls[0], () => "quindarvexWasmUrl()")],
   ["boot", boot]],
  "the module's script");
const pageScript = bundle(
  [["fonts/glyphs.js", read("fonts/glyphs.js")], ["core.js", read("core.js")],
   ["panel/text.js", read("panel/text.js")],
   ...languageFiles.map((name) => [`panel/lang/${name}`, read(`panel/lang/${name}`)]),
   ["renderer.js", read("renderer.js")], ["menus.js", read("menus.js")],
   ["page.js", read("page.js")],
   ["locale.js", read("locale.js")], ["libraries.js", read("libraries.js")],
   ["main.js", read("main.js")]],
  "the page's scripts");
const panelScript = bundle(
  [["the panel, started by the page", "function quindarvexPanelScript() {\n\"use strict\";\n"],
   ["uPlot.iife.min.js", startedAlone("uPlot", readUplot("uPlot.iife.min.js"))],
   ["panel/dom.js", read("panel/dom.js")],
   ["panel/charts.js", read("panel/charts.js")],
   ["panel/views.js", read("panel/views.js")],
   ["panel/timeline.js", read("panel/timeline.js")],
   ["panel/params.js", read("panel/params.js")],
   ["panel/lessons.js", read("panel/lessons.js")],
   ["panel/panel.js", read("panel/panel.js")],
   ["the panel's end", "return quindarvexPanel;\n}\n"]],
  "the panel's scripts");

// The notices of the bundled parts, in an HTML comment.
const notices = read("NOTICES");
if (notices.includes("--")) throw new Error("NOTICES may not hold \"--\"");

const csp = [
  "default-src 'none'",
  `script-src ${hash(moduleScript)} ${hash(pageScript)} ${hash(panelScript)} ` +
    "'wasm-unsafe-eval'",
  `style-src ${hash(style)}`,
  "img-src 'none'",
  // The module reads its WebAssembly from a data: URL inside itself.
  "connect-src data:",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");

const parts = {
  NOTICES: `<!--\n${notices}-->`, CSP: csp, STYLE: style, MODULE: moduleScript,
  PAGE: pageScript, PANEL: panelScript,
};
const template = read("page.html");
for (const key of Object.keys(parts)) {
  if (!template.includes(`@${key}@`)) throw new Error(`page.html has no @${key}@`);
}
// One pass over the template alone, by function: nothing inside an inserted
// script is taken for a placeholder, and no "$" for a replacement pattern.
const page = template.replace(/@(NOTICES|CSP|STYLE|MODULE|PAGE|PANEL)@/g,
                              (_, key) => parts[key]);
fs.writeFileSync(outputFile, page);
console.log(`wrote ${outputFile} (${Buffer.byteLength(page)} bytes)`);
