#!/usr/bin/python3
# Cuts the game's fonts down to the glyphs its texts use, for the web page (the CJK collection
# alone is 20 MB). Each font of the font table, and the engine's default font, is written under
# OUT at its own path (OUT/usr/share/fonts/...; a path relative to the data folder under
# OUT/data/...), a collection as a collection with the same faces in the same order, so the game
# opens the cut files at the paths it already knows. Prints one line per file written:
# "CUT_FILE VIRTUAL_PATH".
#   scripts/subset-fonts.py --out DIR [--data assets]
# Debian's python3 with fonttools (the package `fonttools`), not a virtual environment's.
import argparse
import json
import logging
import os
import sys

try:
    from fontTools import subset
    from fontTools.ttLib import TTCollection, TTFont
except ImportError:
    sys.exit("subset-fonts: fontTools is missing: apt-get install fonttools (and run /usr/bin/python3)")

# Labels without a font of their own are drawn in this one (engine/render/TextSurfaces.h).
DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# The text columns each font field serves, as the language manager picks them.
COLUMNS_OF_FONT = {
    "en": ["en", "fr", "de", "it", "pt", "es"],
    "jp": ["jp"],
    "kr": ["kr"],
    "ru": ["ru"],
    "c_tc": ["c_tc"],
    "c_sc": ["c_sc"],
}
# Every font keeps printable ASCII: numbers, scores, prices, counters ("+12", "03:59") and any
# Latin word a translation keeps. The Latin font also keeps Latin-1 and the common punctuation;
# a CJK face its ideographic punctuation.
ASCII = {chr(c) for c in range(0x20, 0x7F)}
LATIN_EXTRA = {chr(c) for c in range(0xA0, 0x100)} | {chr(c) for c in range(0x2010, 0x2028)}
CJK_EXTRA = {chr(c) for c in range(0x3000, 0x3040)}


def fail(message):
    sys.exit(f"subset-fonts: {message}")


def load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except OSError as e:
        fail(f"{path}: {e.strerror}")
    except json.JSONDecodeError as e:
        fail(f"{path} line {e.lineno}: {e.msg}")


ALL_COLUMNS = [column for columns in COLUMNS_OF_FONT.values() for column in columns]


def is_local_name(value):
    """A name written in every language, as the catalogue's items carry it."""
    return isinstance(value, dict) and sorted(value) == sorted(ALL_COLUMNS)


def strings_in(value):
    """The strings of a data table, leaving out the names written per language."""
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict) and not is_local_name(value):
        for v in value.values():
            yield from strings_in(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings_in(v)


def local_names_in(value):
    """Each name written per language in a data table, as {column: text}."""
    if is_local_name(value):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from local_names_in(v)
    elif isinstance(value, list):
        for v in value:
            yield from local_names_in(v)


def wanted_characters(data_dir):
    """(file, face) -> the characters that font must hold."""
    fonts_path = os.path.join(data_dir, "data", "fonts.json")
    lang_path = os.path.join(data_dir, "data", "lang.json")
    fonts = load_json(fonts_path)
    lang = load_json(lang_path)
    items = lang.get("Items") if isinstance(lang, dict) else None
    if not isinstance(items, list):
        fail(f"{lang_path}: field Items must be an array")
    tables = [load_json(os.path.join(data_dir, "data", name))
              for name in sorted(os.listdir(os.path.join(data_dir, "data")))
              if name.endswith(".json") and name != "lang.json"]
    names = [n for table in tables for n in local_names_in(table)]
    wanted = {}
    for field, columns in COLUMNS_OF_FONT.items():
        entry = fonts.get(field) if isinstance(fonts, dict) else None
        if not isinstance(entry, dict) or not isinstance(entry.get("file"), str) or \
                not isinstance(entry.get("face"), int):
            fail(f"{fonts_path}: field {field} must be {{\"file\": path, \"face\": number}}")
        key = (entry["file"], entry["face"])
        chars = wanted.setdefault(key, set(ASCII))
        for row, item in enumerate(items):
            for column in columns:
                text = item.get(column) if isinstance(item, dict) else None
                if not isinstance(text, str):
                    fail(f"{lang_path} row {row}: field {column} must be a string")
                chars.update(text)
        for name in names:
            for column in columns:
                if isinstance(name[column], str):
                    chars.update(name[column])
        chars.update(CJK_EXTRA if field in ("jp", "kr", "c_tc", "c_sc") else LATIN_EXTRA)
    # The default font draws every text the game writes itself: any string of the data tables
    # (names, captions) besides the fixed ASCII above.
    default = wanted.setdefault((DEFAULT_FONT, 0), set(ASCII))
    default.update(LATIN_EXTRA)
    for table in tables:
        for text in strings_in(table):
            default.update(text)
    return wanted


def options():
    o = subset.Options()
    # The glyphs as they are: hints and the layout features HarfBuzz applies to horizontal text
    # (fontTools' default list), so the cut font draws the same pixels as the whole one. The old
    # `kern` table goes: the whole DejaVu's is never applied, a cut one would be (and would
    # narrow "AV" by 3 px).
    o.hinting = True
    o.legacy_kern = False
    o.notdef_outline = True
    o.name_IDs = ["*"]
    o.name_languages = ["*"]
    o.glyph_names = False
    o.recalc_timestamp = False
    return o


def cut(path, face, chars):
    font = TTFont(path, fontNumber=face, recalcTimestamp=False, lazy=False)
    subsetter = subset.Subsetter(options())
    subsetter.populate(unicodes=sorted(ord(c) for c in chars))
    subsetter.subset(font)
    return font


def main():
    parser = argparse.ArgumentParser(description="Cuts the game's fonts to its texts' glyphs.")
    parser.add_argument("--out", required=True, help="folder to write the cut fonts into")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--data", default=os.path.join(here, "..", "assets"),
                        help="the game's data folder (default: assets/)")
    args = parser.parse_args()
    # fontTools names each table it drops (such as FontForge's timestamp); none matters here.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)

    by_file = {}
    for (file, face), chars in wanted_characters(args.data).items():
        by_file.setdefault(file, {})[face] = chars
    for file, faces in sorted(by_file.items()):
        source = file if os.path.isabs(file) else os.path.join(args.data, file)
        if not os.path.isfile(source):
            fail(f"font {source} does not exist")
        virtual = file if os.path.isabs(file) else os.path.join("data", file)
        target = os.path.join(args.out, virtual.lstrip("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if file.lower().endswith((".ttc", ".otc")):
            # Every face up to the last one used, so the face numbers stay; a face no text uses
            # keeps only the ASCII glyphs.
            count = max(faces) + 1
            collection = TTCollection()
            collection.fonts = [cut(source, i, faces.get(i, ASCII)) for i in range(count)]
            collection.save(target)
        else:
            if set(faces) != {0}:
                fail(f"{file} is not a collection but faces {sorted(faces)} are asked of it")
            cut(source, 0, faces[0]).save(target)
        print(f"{target} {file}")


if __name__ == "__main__":
    main()
