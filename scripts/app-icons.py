#!/usr/bin/env python3
"""Draws the page's app icons and writes its web app manifest from webpage/app.json.

Each icon is the game's art (the first character) centred on the game's sky, `art` of the
icon's side wide: smaller on a maskable icon, whose corners a phone may cut off (its safe zone
is the middle circle of 80 % of the side). The PNGs are rasterised with rsvg-convert
(librsvg2-bin); the manifest lists every icon but the apple-touch one, which index.html links.

    app-icons.py --app webpage/app.json --root . --out build/web/site
"""
import argparse
import json
import re
import subprocess
import sys
from pathlib import Path

kPurposes = {"any", "maskable", "apple-touch"}


class AppError(Exception):
    """A table or an art file that cannot make the icons; the message names which and why."""


def load_app(path):
    try:
        app = json.loads(Path(path).read_text(encoding="utf-8"))
    except (OSError, ValueError) as error:
        raise AppError(f"{path}: {error}") from error
    for key in ("art", "sky", "manifest", "icons"):
        if key not in app:
            raise AppError(f"{path}: no \"{key}\"")
    if not re.fullmatch(r"#[0-9a-fA-F]{6}", str(app["sky"])):
        raise AppError(f"{path}: \"sky\" is {app['sky']!r}, not a colour like #8fd3ff")
    for i, icon in enumerate(app["icons"]):
        where = f"{path}: icons[{i}]"
        if not re.fullmatch(r"[a-z0-9-]+\.png", str(icon.get("file", ""))):
            raise AppError(f"{where}: \"file\" must be a lower-case name ending in .png")
        if not (isinstance(icon.get("size"), int) and 16 <= icon["size"] <= 1024):
            raise AppError(f"{where}: \"size\" must be a whole number of pixels, 16 to 1024")
        if icon.get("purpose") not in kPurposes:
            raise AppError(f"{where}: \"purpose\" must be one of {', '.join(sorted(kPurposes))}")
        if not (isinstance(icon.get("art"), (int, float)) and 0.1 <= icon["art"] <= 1):
            raise AppError(f"{where}: \"art\" must be the art's share of the side, 0.1 to 1")
    return app


def art_inside(svg_text, path):
    """The art's viewBox and its drawing, without the outer <svg> element."""
    opening = re.search(r"<svg\b[^>]*>", svg_text)
    closing = svg_text.rfind("</svg>")
    if not opening or closing < opening.end():
        raise AppError(f"{path}: not an SVG picture")
    box = re.search(r'viewBox="([^"]+)"', opening.group(0))
    if not box:
        raise AppError(f"{path}: the <svg> element has no viewBox")
    return box.group(1), svg_text[opening.end():closing]


def icon_svg(app, art_text, art_path, icon):
    side = icon["size"]
    art = round(side * icon["art"])
    at = (side - art) / 2
    box, drawing = art_inside(art_text, art_path)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{side}" height="{side}" '
            f'viewBox="0 0 {side} {side}"><rect width="{side}" height="{side}" '
            f'fill="{app["sky"]}"/><svg x="{at}" y="{at}" width="{art}" height="{art}" '
            f'viewBox="{box}">{drawing}</svg></svg>')


def write_icons(app, root, out):
    art_path = Path(root) / app["art"]
    try:
        art_text = art_path.read_text(encoding="utf-8")
    except OSError as error:
        raise AppError(f"the icons' art: {error}") from error
    for icon in app["icons"]:
        target = Path(out) / icon["file"]
        svg = icon_svg(app, art_text, art_path, icon)
        try:
            subprocess.run(["rsvg-convert", "--format", "png", "--output", str(target)],
                           input=svg.encode(), check=True, capture_output=True)
        except FileNotFoundError as error:
            raise AppError("rsvg-convert is missing (Debian's librsvg2-bin)") from error
        except subprocess.CalledProcessError as error:
            raise AppError(f"rsvg-convert could not draw {icon['file']}: "
                           f"{error.stderr.decode(errors='replace').strip()}") from error


def manifest(app):
    icons = [{"src": icon["file"], "sizes": f"{icon['size']}x{icon['size']}",
              "type": "image/png", "purpose": icon["purpose"]}
             for icon in app["icons"] if icon["purpose"] != "apple-touch"]
    return {**app["manifest"], "icons": icons}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--app", required=True, help="the app's table (webpage/app.json)")
    parser.add_argument("--root", required=True, help="the folder the art's path starts from")
    parser.add_argument("--out", required=True, help="the site's folder")
    args = parser.parse_args()
    try:
        app = load_app(args.app)
        Path(args.out).mkdir(parents=True, exist_ok=True)
        write_icons(app, args.root, args.out)
        (Path(args.out) / "manifest.webmanifest").write_text(
            json.dumps(manifest(app), indent=2, ensure_ascii=False) + "\n", encoding="utf-8")
    except AppError as error:
        print(f"app-icons: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
