// The real ball beside the ideal one, behind a disclosure closed at first:
// whether to compare with one, its material among the presets and its
// friction coefficient. The choice is an event of the run ("real=steel/0.40",
// "real=off"), made through the page as any other choice, so that a link
// and the CSV keep it; the module sets the real ball off at the next
// relaunch and draws it, green, as the pinned run's ghost is drawn. Its
// take-off figures stand beside the ideal ball's, with its forces in a
// contact.

import { createMarkup, forget, write } from "./dom.js";
import * as quindarvexText from "./text.js";

  const { t, tx, number: fixed, decimal } = quindarvexText;
  const rows = [
    { name: "vx", unit: "unit.m/s", digits: 3 },
    { name: "r_omega", unit: "unit.m/s", digits: 3 },
    { name: "along", unit: "unit.J/kg", digits: 2 },
    { name: "lost", unit: "unit.J/kg", digits: 2 },
  ];

  // The section over `page`; `changed()` after each choice.
  /** @param {import("../page.js").Page} page */
  function createRealBall(page, changed) {
    const core = page.core;
    const materials = core.realMaterials();
    const markup = createMarkup();
    const { element } = markup;

    const box = element("input", { type: "checkbox", id: "panel-real" });
    const material = element("select", { id: "panel-real-material" },
                             materials.map((m, i) => element("option", {
                               value: String(i), text: tx("real.material." + m.name) })));
    const mu = element("input", { type: "text", id: "panel-real-mu", inputmode: "decimal",
                                  autocomplete: "off", size: "5",
                                  "aria-describedby": "panel-real-mu-range" });
    const state = element("p", { class: "note", id: "panel-real-state", role: "status" });
    const beyond = element("p", { class: "real-beyond", id: "panel-real-beyond",
                                  role: "status", hidden: "" });
    const cells = {};
    const cell = (name) => {
      cells[name] = element("td", { "data-real": name, text: "" });
      return cells[name];
    };
    const forces = {};
    const force = (name, label, unit) => {
      forces[name] = element("span", { class: "value", "data-real": name, text: "" });
      return element("div", { class: "row" }, [
        element("dt", { class: "name", text: tx(label) }),
        element("dd", {}, [forces[name], unit === "" ? "" : " ",
                           unit === "" ? "" : element("span", { class: "unit", text: tx(unit) })])]);
    };
    const table = element("table", { class: "real-figures" }, [
      element("caption", { text: tx("real.figures") }),
      element("thead", {}, [element("tr", {}, [
        element("td", {}),
        element("th", { scope: "col", text: tx("real.column.ideal") }),
        element("th", { scope: "col" }, [
          element("span", { class: "real-swatch", "aria-hidden": "true" }), " ",
          tx("real.column.real")])])]),
      element("tbody", {}, rows.map((r) => element("tr", {}, [
        element("th", { scope: "row", text: tx("real.row." + r.name) }),
        cell("ideal_" + r.name), cell("real_" + r.name)])))]);
    // A disclosure closed at first: its button, one Tab stop, and the rest.
    let open = false;
    const toggle = element("button", { type: "button", id: "panel-real-toggle",
                                       "aria-expanded": "false",
                                       "aria-controls": "panel-real-body",
                                       text: tx("real.summary") });
    const body = element("div", { id: "panel-real-body", hidden: "" }, [
      element("label", { class: "check" }, [box, " ", tx("real.compare")]),
      element("label", { class: "field" }, [tx("real.material"), " ", material]),
      element("p", { class: "note", text: tx("real.material.note") }),
      element("label", { class: "field" }, [tx("real.mu"), " ", mu]),
      element("p", { class: "note", id: "panel-real-mu-range", text: tx("real.mu.range") }),
      state, beyond,
      element("p", { class: "note real-legend" }, [
        element("span", { class: "real-swatch", "aria-hidden": "true" }), " ",
        tx("real.legend")]),
      table,
      element("dl", { class: "readouts" }, [
        force("normal_force", "real.normal_force", "unit.N"),
        force("tangential_force", "real.tangential_force", "unit.N"),
        force("sliding", "real.sliding", "")]),
      element("p", { class: "note", text: tx("real.note") })]);
    const root = element("section", { class: "real-ball", id: "panel-real-ball",
                                      "aria-label": tx("real.summary") },
                         [element("h2", { class: "real-title" }, [toggle]), body]);
    const setOpen = (on) => {
      open = on;
      changed();
    };
    toggle.addEventListener("click", () => setOpen(!open));

    // The friction typed, in hundredths, or null if it is no number from
    // 0 to 10.
    const typedMu = () => {
      const text = decimal(mu.value);
      if (!/^\d+(\.\d{0,2})?$/.test(text)) return null;
      const hundredths = Math.round(Number(text) * 100);
      return hundredths <= 1000 ? hundredths : null;
    };
    // The event of the choice shown: the material with its friction, or off.
    function choose() {
      const hundredths = typedMu();
      mu.setAttribute("aria-invalid", String(hundredths === null));
      if (box.checked && hundredths === null) return;
      const name = materials[Number(material.value)].name;
      const two = hundredths === null ? "" : (hundredths / 100).toFixed(2);
      page.choose(box.checked ? `real=${name}/${two}` : "real=off");
      changed();
    }
    box.addEventListener("change", () => {
      forget(box, "checked");
      choose();
    });
    material.addEventListener("change", () => {
      forget(material, "value");
      // A material brings its own friction.
      mu.value = quindarvexText.number(materials[Number(material.value)].friction / 100, 2);
      forget(mu, "value");
      if (box.checked) choose();
    });
    mu.addEventListener("change", () => {
      forget(mu, "value");
      if (box.checked || typedMu() === null) choose();
    });

    function render({ ui, figures }) {
      markup.render(ui.language);
      write(toggle, "aria-expanded", String(open));
      write(body, "hidden", !open);
      const real = core.real();
      const chosen = real.chosen_material >= 0;
      write(box, "checked", chosen);
      const shown = chosen ? real.chosen_material : real.running ? real.material : 0;
      write(material, "value", String(shown));
      const friction = chosen && real.chosen_friction >= 0
                           ? real.chosen_friction : materials[shown].friction / 100;
      write(mu, "value", fixed(friction, 2));
      const named = (index, mu) => ({ material: t("real.material." + materials[index].name),
                                      mu: fixed(mu, 2) });
      const same = real.running && chosen && real.material === real.chosen_material &&
                   Math.abs(real.friction - friction) < 5e-3;
      write(state, "text",
            same ? t("real.running", named(real.material, real.friction))
            : chosen ? t("real.waiting", named(real.chosen_material, friction))
            : real.running ? t("real.stopping") : "");
      write(beyond, "hidden", !(real.running && real.beyond_hertz));
      write(beyond, "text", real.running && real.beyond_hertz
                                ? t("real.beyond", { overlap: fixed(real.max_overlap * 1000, 2) })
                                : "");
      if (!figures) return;
      const withUnit = (value, digits, unit) => `${fixed(value, digits)} ${t(unit)}`;
      // The ideal ball's bounces keep all of its energy along the floor.
      const ideal = { vx: real.ideal_vx, r_omega: real.ideal_r_omega, along: real.ideal_along,
                      lost: 0 };
      const taken = { vx: real.take_off_vx, r_omega: real.take_off_r_omega,
                      along: real.take_off_along, lost: real.take_off_lost };
      for (const row of rows) {
        write(cells["ideal_" + row.name], "text", withUnit(ideal[row.name], row.digits, row.unit));
        write(cells["real_" + row.name], "text",
              real.running ? withUnit(taken[row.name], row.digits, row.unit) : "\u2013");
      }
      const live = real.running && real.phase === core.enums.phase.contact;
      write(forces.normal_force, "text", live ? fixed(real.normal_force, 1) : "0");
      write(forces.tangential_force, "text", live ? fixed(real.tangential_force, 1) : "0");
      write(forces.sliding, "text", t(live && real.sliding === 1 ? "real.sliding.yes"
                                                                 : "real.sliding.no"));
    }

    return {
      root,
      render,
      surface: {
        real: () => core.real(),
        open: () => setOpen(true),
      },
    };
  }

export { createRealBall };
