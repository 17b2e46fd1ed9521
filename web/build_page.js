// Puts the web page together: the page template, its style, the glyph data,
// the Emscripten module (with its WebAssembly inside), the page's scripts,
// the teaching panel's script and its charting library go into one
// self-contained HTML file that needs no server and nothing from the
// network, with the notices of what it bundles in a comment at its top.
// The scripts are bundled and minified.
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

// The page's scripts are ES modules, bundled from main.js along their
// imports into one script, minified: without comments and blanks, local
// names shortened, a smaller page read sooner. The bundler comes from the
// repository's npm packages, at its pinned version: the same sources give
// the same page.
const esbuild = require("esbuild");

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

// The language tables, English first: it is the one that the others follow.
const languageFiles = fs.readdirSync(path.join(here, "panel", "lang"))
    .filter((name) => /^[A-Za-z][A-Za-z0-9-]*\.js$/.test(name))
    .sort((a, b) => (a === "en.js" ? -1 : b === "en.js" ? 1 : a.localeCompare(b, "en")));
if (languageFiles[0] !== "en.js") throw new Error("web/panel/lang/ has no en.js");

// Two modules that are made here rather than read:
// - "quindarvex:languages", every table of panel/lang/ by the name of its
//   file, so that a language is added by adding its file;
// - "uplot", the charting library's script started on its own by
//   libraries.js's `load`: it sees a `navigator` whose language is a valid
//   tag, and a throw while it starts leaves it null rather than stopping
//   the panel. Its script is run where the module is first needed, with
//   the panel.
// - "quindarvex:csv-worker", the script of the CSV's workers
//   (csv_worker.js bundled), as a string: a worker runs the module's script
//   and then this one (csv_workers.js).
let csvWorkerScript = null;
const madeModules = {
  "quindarvex:csv-worker": () => `export default ${JSON.stringify(csvWorkerScript)};\n`,
  "quindarvex:languages": () =>
    languageFiles.map((name, i) => `import table${i} from "./panel/lang/${name}";\n`).join("") +
    `export default {${languageFiles.map((name, i) =>
      `${JSON.stringify(path.basename(name, ".js"))}: table${i}`).join(", ")}};\n`,
  "uplot": () =>
    `import { load } from "./libraries.js";\n` +
    `export default load("uPlot", (navigator) => {\n${readUplot("uPlot.iife.min.js")}\n` +
    `;return uPlot;\n});\n`,
};
const madeHere = {
  name: "made here",
  setup(build) {
    build.onResolve({ filter: /^(quindarvex:languages|quindarvex:csv-worker|uplot)$/ },
                    (args) => ({ path: args.path, namespace: "made" }));
    build.onLoad({ filter: /.*/, namespace: "made" },
                 (args) => ({ contents: madeModules[args.path](), resolveDir: here }));
  },
};
const minifyOptions = {
  minify: true, charset: "utf8", legalComments: "inline", target: "esnext",
};

async function main() {
  const style = [read("page.css"), readUplot("uPlot.min.css"),
                 read("panel/panel.css")].join("\n");
  // Two scripts, in the order in which the page needs them: the module,
  // whose compilation starts as soon as its script has run; then the page,
  // which draws the first frame, with the texts that it and the panel show,
  // and the teaching panel with its library, whose modules are evaluated
  // only once the page's first frame is on the screen (main.js), so that
  // until then the browser only reads them.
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
  // The page compiles the bytes itself and keeps what it compiled, which it
  // hands to its workers (csv_workers.js): each worker runs this same
  // script, which there starts nothing, and starts the module from it,
  // with the code that the page's module has made fast (quindarvex-
  // CompiledModule).
  const boot = `
function quindarvexCompiledModule(compiled) {
  return { instantiateWasm(imports, receive) {
    const instance = new WebAssembly.Instance(compiled, imports);
    receive(instance, compiled);
    return instance.exports;
  } };
}
const quindarvexWasmModule =
    typeof document !== "undefined" && typeof Uint8Array.fromBase64 === "function"
        ? new WebAssembly.Module(Uint8Array.fromBase64(
              quindarvexWasmUrl().slice(quindarvexWasmUrl().indexOf(",") + 1)))
        : null;
const quindarvexModuleLoaded = typeof document === "undefined" ? null
    : Promise.resolve(createQuindarvexModule(
          quindarvexWasmModule ? quindarvexCompiledModule(quindarvexWasmModule) : {}));
`;
  const moduleScript = inlineSafe((await esbuild.transform(
    [`function quindarvexWasmUrl() { return ${wasmUrls[0]}; }\n`,
     moduleText.replace(wasmUrls[0], () => "quindarvexWasmUrl()"), boot].join("\n"),
    minifyOptions)).code, "the module's script");
  const workerBundle = await esbuild.build({
    ...minifyOptions,
    entryPoints: [path.join(here, "csv_worker.js")], bundle: true, format: "iife",
    banner: { js: "\"use strict\";" }, write: false, logLevel: "warning",
  });
  csvWorkerScript = inlineSafe(workerBundle.outputFiles[0].text, "the CSV's worker script");
  const bundled = await esbuild.build({
    ...minifyOptions,
    entryPoints: [path.join(here, "main.js")], bundle: true, format: "iife",
    banner: { js: "\"use strict\";" }, plugins: [madeHere], write: false,
    logLevel: "warning",
  });
  const pageScript = inlineSafe(bundled.outputFiles[0].text, "the page's scripts");
  // The notices of the bundled parts, in an HTML comment.
  const notices = read("NOTICES");
  if (notices.includes("--")) throw new Error("NOTICES may not hold \"--\"");

  const csp = [
    "default-src 'none'",
    `script-src ${hash(moduleScript)} ${hash(pageScript)} 'wasm-unsafe-eval'`,
    `style-src ${hash(style)}`,
    "img-src 'none'",
    // The module reads its WebAssembly from a data: URL inside itself.
    "connect-src data:",
    // The CSV's workers, whose script the page makes as a Blob.
    "worker-src blob:",
    "base-uri 'none'",
    "form-action 'none'",
  ].join("; ");

  const parts = {
    NOTICES: `<!--\n${notices}-->`, CSP: csp, STYLE: style, MODULE: moduleScript,
    PAGE: pageScript,
  };
  const template = read("page.html");
  for (const key of Object.keys(parts)) {
    if (!template.includes(`@${key}@`)) throw new Error(`page.html has no @${key}@`);
  }
  // One pass over the template alone, by function: nothing inside an inserted
  // script is taken for a placeholder, and no "$" for a replacement pattern.
  const page = template.replace(/@(NOTICES|CSP|STYLE|MODULE|PAGE)@/g,
                                (_, key) => parts[key]);
  fs.writeFileSync(outputFile, page);
  console.log(`wrote ${outputFile} (${Buffer.byteLength(page)} bytes)`);
}

main().catch((error) => {
  console.error(`build_page.js: ${error.message}`);
  process.exit(1);
});
