// Writes the types of the records that cross from the WebAssembly module, as
// web/core.js reads them, from the layout table that the module exports
// (web/boundary.h): one interface per record, its fields by name, and the
// table's enumerations and constants. The type check of the page's scripts
// (web/tsconfig.json) takes them from the build folder, so that a field
// read by a wrong name fails it.
//
// Usage: node web/make_records_types.js MODULE_JS OUTPUT_D_TS
"use strict";

const fs = require("fs");

const [moduleFile, outputFile] = process.argv.slice(2);
if (!moduleFile || !outputFile) {
  console.error("usage: node make_records_types.js MODULE_JS OUTPUT_D_TS");
  process.exit(2);
}

// The typed array that core.js reads for each element type.
const arrays = {
  f32: "Float32Array", f64: "Float64Array", i32: "Int32Array",
  u8: "Uint8Array", u16: "Uint16Array", ptr: "Uint32Array",
};
const typeName = (record) =>
  record.replace(/(^|_)([a-z0-9])/g, (_, __, c) => c.toUpperCase()) + "Record";
const key = (name) => (/^[A-Za-z_$][\w$]*$/.test(name) ? name : JSON.stringify(name));

// A field's type: a number, a typed array, nested arrays of typed arrays by
// its dimensions, or a record or an array of them.
function fieldType(f) {
  if (f.type in arrays) {
    if (f.shape.length === 0) return "number";
    return arrays[f.type] + "[]".repeat(f.shape.length - 1);
  }
  return typeName(f.type) + (f.shape.length === 0 ? "" : "[]");
}

Promise.resolve(require(moduleFile)()).then((module) => {
  const layout = JSON.parse(module.UTF8ToString(module._web_layout()));
  const out = [
    "// Made by web/make_records_types.js from the module's layout table.",
    "",
  ];
  for (const [name, record] of Object.entries(layout.records)) {
    out.push(`export interface ${typeName(name)} {`);
    for (const [field, f] of Object.entries(record.fields)) {
      out.push(`  ${key(field)}: ${fieldType(f)};`);
    }
    out.push("}");
  }
  out.push("export interface Records {");
  for (const name of Object.keys(layout.records)) out.push(`  ${key(name)}: ${typeName(name)};`);
  out.push("}");
  const table = (values) =>
    `{ ${Object.keys(values).map((v) => `${key(v)}: number;`).join(" ")} }`;
  out.push("export interface Enums {");
  for (const [name, values] of Object.entries(layout.enums)) out.push(`  ${key(name)}: ${table(values)};`);
  out.push("}");
  out.push(`export interface Constants ${table(layout.constants)}`);
  out.push("export interface RecordLayout {",
           "  size: number;",
           "  fields: { [field: string]: { offset: number; type: string; count: number; " +
             "shape: number[] } };",
           "}");
  out.push("export interface Layout {",
           "  records: { [name: string]: RecordLayout };",
           "  enums: Enums;",
           "  constants: Constants;",
           "}");
  fs.writeFileSync(outputFile, out.join("\n") + "\n");
}).catch((error) => {
  console.error(`make_records_types.js: ${error.message}`);
  process.exit(1);
});
