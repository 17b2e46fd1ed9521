// The lessons' and the glossary's texts, without a browser: every part of
// every lesson and every word of the glossary in every table; the picker's
// lessons these nine, with the README's links, an address naming the
// first lesson of its link; the menu's labels quoted letter for letter in
// every language, and the menu choice a lesson makes the menu's own;
// French typography in the French table.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { describe, test } from 'node:test';

const repoRoot = fileURLToPath(new URL('../..', import.meta.url));
const panelModule = (name) => import(pathToFileURL(path.join(repoRoot, 'web', 'panel', name)).href);
const { lessons, lessonParts, labelKeys, glossary, glossaryParts, lessonKey, glossaryKey } =
    await panelModule('lesson_texts.js');
const picker = await panelModule('lessons.js');

const langDir = path.join(repoRoot, 'web', 'panel', 'lang');
const tables = {};
for (const file of fs.readdirSync(langDir).filter((f) => f.endsWith('.js')).sort()) {
  tables[path.basename(file, '.js')] = (await panelModule(path.join('lang', file))).default;
}

// The menu's labels that are no plain words ("Change_Theta_o",
// "decrease  50%", "demo keep modified data from now"): the string
// literals of its table.
const source = (...parts) => fs.readFileSync(path.join(repoRoot, ...parts), 'utf8');
const menuSource = source('menus', 'menu_logic.cpp');
const literals = (text, name) => {
  const body = text.match(new RegExp(`${name}\\[[^\\]]*\\] = \\{([^}]*)\\}`))[1];
  return [...body.matchAll(/"([^"]*)"/g)].map((m) => m[1]);
};
const paramLabels = literals(menuSource, 'param_menu_labels');
const scaleLabels = literals(menuSource, 'scale_labels');
// The links' and the trace tool's names of the parameters, in the same order.
const eventNames = literals(source('trace', 'events.cpp'), 'param_event_names');
const menuLabels = [...paramLabels, ...scaleLabels.filter((l) => l !== ''),
                    ...[...menuSource.matchAll(/_label = "([^"]*)"/g)].map((m) => m[1])]
    .filter((l) => /_|  |^demo /.test(l));

describe('the lessons and the glossary', () => {
  test('every lesson has every part, every word of the glossary its term and text, in every table',
       () => {
    assert.ok(Object.keys(tables).length >= 4, `tables: ${Object.keys(tables)}`);
    const keys = [...labelKeys,
                  ...lessons.flatMap((l) => lessonParts.map((p) => lessonKey(l.id, p))),
                  ...glossary.flatMap((w) => glossaryParts.map((p) => glossaryKey(w, p)))];
    for (const [tag, table] of Object.entries(tables)) {
      const missing = keys.filter((k) => typeof table[k] !== 'string' || table[k].trim() === '');
      assert.deepEqual(missing, [], `${tag}: texts missing`);
      // Each title numbered as the README numbers it.
      lessons.forEach((l, i) => assert.match(table[lessonKey(l.id, 'title')],
                                             new RegExp(`^${i + 1}\\. `), `${tag}: ${l.id}`));
    }
  });

  test('the picker\'s lessons are the nine, each link the README\'s, each link its first lesson\'s',
       () => {
    assert.equal(picker.lessons, lessons);
    const readme = fs.readFileSync(path.join(repoRoot, 'README.md'), 'utf8');
    for (const l of lessons) {
      assert.ok(readme.includes('`quindarvex.html#' + l.link + '`'), `${l.id}: ${l.link}`);
    }
    // Lesson 7 shares lesson 1's link: an address names lesson 1.
    for (const [fragment, id] of [['steps=2331', 'shuttle'], ['steps=2331&lang=de', 'shuttle'],
                                  ['steps=5000', 'walker'], ['steps=2332', null]]) {
      assert.equal(picker.lessonOf(fragment), id, fragment);
    }
  });

  test('a lesson\'s menu choice is the menu\'s, the same as its event, and said in every language',
       () => {
    assert.equal(eventNames.length, paramLabels.length);
    const choosing = lessons.filter((l) => l.options?.choose);
    assert.ok(choosing.length > 0);
    for (const l of choosing) {
      const { menu: [submenu, entry], event } = l.options.choose;
      const [, name, value] = event.match(/^(\w+)=(\d)$/);
      assert.equal(paramLabels.indexOf(submenu), eventNames.indexOf(name),
                   `${l.id}: ${submenu} is ${name}`);
      assert.equal(scaleLabels.indexOf(entry), Number(value), `${l.id}: "${entry}" is ${value}`);
      for (const [tag, table] of Object.entries(tables)) {
        const watch = table[lessonKey(l.id, 'watch')];
        assert.ok(watch.includes(`${submenu} \u2192 ${entry}`), `${tag}: ${l.id} names the choice`);
      }
    }
  });

  test('the menu\'s labels stay the menu\'s, letter for letter, in every table', () => {
    assert.ok(menuLabels.includes('Change_Theta_o') && menuLabels.includes('decrease  50%') &&
              menuLabels.includes('demo keep modified data from now'), `labels: ${menuLabels}`);
    // A text that is a menu entry's name in the panel (the speeds, the keep
    // modes) is translated; one that quotes a label keeps it.
    for (const [key, text] of Object.entries(tables.en)) {
      if (menuLabels.includes(text)) continue;
      const quoted = menuLabels.filter((label) => text.includes(label));
      for (const [tag, table] of Object.entries(tables)) {
        assert.deepEqual(quoted.filter((label) => !table[key].includes(label)), [],
                         `${tag}: the menu's labels in "${key}"`);
      }
    }
  });

  test('French: a no-break space before a colon, a narrow one before ; ? ! and inside guillemets',
       () => {
    const spaced = /[^\u00a0]:(\s|$)|[^\u202f][;?!](\s|$)|«[^\u202f]|[^\u202f]»/;
    const wrong = Object.entries(tables.fr).filter(([, text]) => spaced.test(text));
    assert.deepEqual(wrong.map(([key]) => key), []);
  });
});
