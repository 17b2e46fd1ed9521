// What the page's scripts share with the rest of the page by name: the
// module's script's promise of the module, the surfaces that the tests
// reach, and the module that build_page.js makes of the language tables.

declare const quindarvexModuleLoaded: Promise<any>;

interface Window {
  quindarvex: any;
  quindarvexPanel: any;
  quindarvexCore: typeof import("./core.js");
  quindarvexText: typeof import("./panel/text.js");
}

declare module "quindarvex:languages" {
  const tables: { [tag: string]: { [key: string]: string } };
  export default tables;
}
