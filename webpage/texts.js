// What the page itself says (loading, failures, notices about the saves), in the game's eleven
// languages, and which language that is: `language=` when the page was given one, else the
// first of the browser's languages (navigator.languages) that the game speaks. The language
// columns are the game's own (assets/data/lang.json); the page needs them before the game's
// files have arrived, so the choice of column is made here the way the game makes it.
'use strict';

window.BlockhopTexts = (function () {
  // key -> column -> text. A text may hold {0}, filled by say()'s value.
  const kTexts = {
    loading: {
      en: 'Loading…', jp: '読み込み中…', fr: 'Chargement…', de: 'Wird geladen…',
      it: 'Caricamento…', kr: '불러오는 중…', pt: 'Carregando…', es: 'Cargando…',
      ru: 'Загрузка…', c_tc: '載入中…', c_sc: '加载中…',
    },
    starting: {
      en: 'Starting…', jp: '起動中…', fr: 'Démarrage…', de: 'Wird gestartet…',
      it: 'Avvio…', kr: '시작하는 중…', pt: 'Iniciando…', es: 'Iniciando…',
      ru: 'Запуск…', c_tc: '啟動中…', c_sc: '启动中…',
    },
  };

  // The game's column for a language tag, or null for a language it does not speak. Chinese
  // needs its script or region to say which of the two.
  function columnFor(tag) {
    const tags = String(tag).toLowerCase().split(/[-_]/);
    const simple = { en: 'en', fr: 'fr', de: 'de', it: 'it', ja: 'jp', ko: 'kr', pt: 'pt',
                     ru: 'ru', es: 'es' };
    if (simple[tags[0]]) return simple[tags[0]];
    if (tags[0] !== 'zh') return null;
    const rest = tags.slice(1);
    const has = (...any) => rest.some((t) => any.includes(t));
    if (has('hant')) return 'c_tc';
    if (has('hans')) return 'c_sc';
    if (has('tw', 'hk', 'mo')) return 'c_tc';
    if (has('cn', 'sg')) return 'c_sc';
    return null;
  }

  // The tag to give the game: the first of the browser's languages it speaks, else the first.
  function deviceLanguage() {
    const tags = (navigator.languages && navigator.languages.length > 0)
      ? navigator.languages : [navigator.language || 'en'];
    return tags.find((tag) => columnFor(tag) !== null) ?? tags[0];
  }

  let column = columnFor(deviceLanguage()) ?? 'en';

  return {
    columnFor,
    deviceLanguage,
    // The page's texts follow `tag` from now on (the page's `language=`).
    setLanguage(tag) { column = columnFor(tag) ?? 'en'; },
    get column() { return column; },
    // The text `key` in the page's language, its {0} filled with `value`.
    say(key, value) {
      const entry = kTexts[key];
      if (!entry) throw new Error(`blockhop: the page has no text "${key}"`);
      const text = entry[column] ?? entry.en;
      return value === undefined ? text : text.replace('{0}', String(value));
    },
  };
})();
