// The browser's language, made safe. It is outside input: WebKitGTK takes it
// from LANG, so that a minimal system's "C.UTF-8" arrives as "C", and
// `new Intl.NumberFormat("C")` throws. Every part of the page that needs the
// browser's language (the panel's texts and numbers, the charting library's
// number formats) takes it from here: a tag that this browser's Intl accepts
// and supports, reduced to language, script and region, or English.
//
// Nothing here throws, whatever the browser says: a missing or broken
// `Intl`, or a `navigator` whose fields throw, end in the fallback too.

  const fallback = "en";
  // Longer than any language-script-region tag with room for extensions:
  // a longer value is not read at all.
  const longest = 400;

  const hasIntl = () => typeof Intl === "object" && Intl !== null &&
                        typeof Intl.NumberFormat === "function";

  // Whether this browser formats numbers in `tag` itself, rather than in a
  // default of its own (or throws).
  function supported(tag) {
    try {
      if (Intl.NumberFormat.supportedLocalesOf([tag]).length !== 1) return false;
      new Intl.NumberFormat(tag).format(1.5);
      return true;
    } catch (error) {
      return false;
    }
  }

  // The language, script and region of a well-formed BCP 47 tag in lower
  // case (["de", undefined, "at"]), by the grammar of tags alone; null
  // where the text is no such tag.
  const wellFormed = new RegExp(
    "^([a-z]{2,3}|[a-z]{5,8})(?:-([a-z]{4}))?(?:-([a-z]{2}|\\d{3}))?" +
    "(?:-(?:[a-z\\d]{5,8}|\\d[a-z\\d]{3}))*" +          // variants
    "(?:-[a-wyz\\d](?:-[a-z\\d]{2,8})+)*" +              // extensions
    "(?:-x(?:-[a-z\\d]{1,8})+)?$");                       // private use
  function tagParts(text) {
    const m = wellFormed.exec(text.toLowerCase());
    return m === null ? null : m.slice(1, 4);
  }

  // Language, script and region of a BCP 47 tag, canonical; null where the
  // text is no tag. Without Intl.Locale, the same three parts by grammar.
  function mainParts(text) {
    try {
      if (typeof Intl.Locale === "function") {
        const locale = new Intl.Locale(text);
        if (!locale.language || locale.language === "und") return null;
        return [locale.language, locale.script, locale.region]
            .filter((part) => part !== undefined && part !== "").join("-");
      }
      const parts = tagParts(text);
      if (parts === null) return null;
      return Intl.getCanonicalLocales(parts.filter(Boolean).join("-"))[0];
    } catch (error) {
      return null;
    }
  }

  // `raw` as a tag that this browser's Intl accepts and supports, or the
  // fallback. POSIX locale names are read as their language and territory:
  // "de_DE.UTF-8@euro" is "de-DE"; "C" and "POSIX" name no language. A
  // region or script that the browser does not support is dropped before
  // the language is.
  function safeTag(raw) {
    return readTag(raw) ?? fallback;
  }

  // The same, null where `raw` gives no tag.
  function readTag(raw) {
    if (typeof raw !== "string" || raw.length > longest || !hasIntl()) return null;
    const text = raw.trim().replace(/[.@].*$/s, "").replace(/_/g, "-");
    if (text === "" || /^(c|posix)$/i.test(text)) return null;
    const tag = mainParts(text);
    if (tag === null) return null;
    const parts = tag.split("-");
    const tries = [tag, parts.length === 3 ? `${parts[0]}-${parts[2]}` : null, parts[0]];
    return tries.find((t) => t !== null && supported(t)) ?? null;
  }

  // What the browser says it prefers, first first; nothing that it may say
  // (or throw) gets past this but as text.
  function browserPreferences() {
    const out = [];
    try {
      const list = navigator.languages;
      if (list && typeof list.length === "number") {
        for (let i = 0; i < Math.min(list.length, 20); ++i) {
          if (typeof list[i] === "string") out.push(list[i]);
        }
      }
    } catch (error) { /* no list: the single language below */ }
    try {
      if (typeof navigator.language === "string") out.push(navigator.language);
    } catch (error) { /* none at all: the fallback */ }
    return out;
  }

  // The browser's language as a safe tag: the first of its preferences
  // that this browser supports, or the fallback.
  function browserTag() {
    for (const raw of browserPreferences()) {
      const tag = readTag(raw);
      if (tag !== null) return tag;
    }
    return fallback;
  }

  // A preference's language, script and region by the grammar of tags
  // alone, in lower case ("de-at" for "de_AT.UTF-8"); null where it is no
  // well-formed tag. Intl is not asked but for a language of three letters
  // ("deu"), which it turns into its two-letter name: its first use costs
  // the page a frame while it starts. Only a tag of `available` is ever
  // returned.
  function mainPartsByPattern(raw) {
    if (typeof raw !== "string" || raw.length > longest) return null;
    const parts = tagParts(raw.trim().replace(/[.@].*$/s, "").replace(/_/g, "-"));
    if (parts === null) return null;
    if (parts[0].length === 3 && hasIntl()) {
      try {
        parts[0] = Intl.getCanonicalLocales(parts[0])[0].toLowerCase();
      } catch (error) { /* kept as it is */ }
    }
    return parts.filter(Boolean).join("-");
  }

  // The first of `available` (language tags, e.g. the panel's tables) that
  // matches the browser's preferences, by whole tag then by language; null
  // where none does.
  function pick(available, preferences = browserPreferences()) {
    const language = (tag) => tag.split("-")[0].toLowerCase();
    for (const tag of preferences.map(mainPartsByPattern)) {
      if (tag === null) continue;
      const whole = available.find((a) => a.toLowerCase() === tag);
      if (whole !== undefined) return whole;
      const same = available.find((a) => language(a) === language(tag));
      if (same !== undefined) return same;
    }
    return null;
  }

  // Intl.NumberFormat in `tag` (made safe first), which never throws here:
  // where the browser's own cannot be had, a plain one that writes numbers
  // as JavaScript does.
  function numberFormat(tag, options = {}) {
    try {
      return new Intl.NumberFormat(safeTag(tag), options);
    } catch (error) {
      try {
        return new Intl.NumberFormat(fallback, options);
      } catch (again) {
        return { format: (n) => String(n), resolvedOptions: () => ({ locale: fallback }) };
      }
    }
  }

  // A `navigator` for a bundled library that reads the browser's language
  // when it starts: the browser's own, but for its languages, which are the
  // safe tag alone.
  function libraryNavigator() {
    const tag = browserTag();
    const real = typeof navigator === "object" ? navigator : {};
    return new Proxy(real, {
      get(target, key) {
        if (key === "language") return tag;
        if (key === "languages") return Object.freeze([tag]);
        const value = Reflect.get(target, key, target);
        return typeof value === "function" ? value.bind(target) : value;
      },
    });
  }

export { fallback, safeTag, browserTag, browserPreferences, pick, numberFormat,
        libraryNavigator };
