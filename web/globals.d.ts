// What the page's scripts share with the rest of the page by name: the
// module's script's promise of the module, the surfaces that the tests
// reach, the module that build_page.js makes of the language tables, and
// the one that it makes of the CSV's worker script.

declare const quindarvexModuleLoaded: Promise<any>;
// The module compiled by the page (null in a worker, or where the browser
// has no base64 reader), the options that start the module from it, and
// the module's own start.
declare const quindarvexWasmModule: WebAssembly.Module | null;
declare function quindarvexCompiledModule(compiled: WebAssembly.Module): object;
declare function createQuindarvexModule(options: object): Promise<any>;

interface Window {
  quindarvex: any;
  quindarvexPanel: any;
  quindarvexCore: typeof import("./core.js");
  quindarvexText: typeof import("./panel/text.js");
  // The tests' hold on the CSV's workers (csv_workers.js).
  quindarvexCsvTest?: { workers?: number, fail?: number, fromSteps?: number,
                        written?: { workers: number, failed: string | null } };
}

declare module "quindarvex:languages" {
  const tables: { [tag: string]: { [key: string]: string } };
  export default tables;
}

declare module "quindarvex:csv-worker" {
  const script: string;
  export default script;
}
