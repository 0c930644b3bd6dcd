#!/usr/bin/env python3
"""Makes the release of the page from the development site (build/web/site, plain names).

Every file but the index, the manifest and the service worker gets a name that carries a digest
of its content (blockhop.wasm -> blockhop.1a2b3c4d.wasm), so a host may keep it for a year; the
index gets an inline window.BLOCKHOP_FILES {plain: digested} and its links rewritten, the
manifest its icons' names, and the service worker (sw.js) the site's version and its list of
files. Beside each file that compresses go a gzip and a brotli copy (.gz, .br).

    release-site.py --site build/web/site --out build/web/release
"""
import argparse
import gzip
import hashlib
import json
import re
import shutil
import sys
from pathlib import Path

try:
    import brotli  # Debian's python3-brotli
except ImportError:
    brotli = None

# The files that keep their names: what a visitor's browser asks for by a fixed address.
kIndex = "index.html"
kManifest = "manifest.webmanifest"
kWorker = "sw.js"
kPlainNames = {kIndex, kManifest, kWorker}
# The line of sw.js that the release fills with the site's version and files.
kWorkerSlot = "self.BLOCKHOP_RELEASE = null;"
# Digits of the content's SHA-256 in a file's name, and of the version's in the cache's name.
kNameDigits = 8
kVersionDigits = 16
# Files that are compressed already gain nothing from another pass.
kStored = {".png", ".jpg", ".webp", ".gz", ".br"}


class ReleaseError(Exception):
    """A site that cannot be released; the message names the file and what is wrong."""


def digest_name(name, content):
    stem, dot, ext = name.rpartition(".")
    tag = hashlib.sha256(content).hexdigest()[:kNameDigits]
    return f"{stem}.{tag}.{ext}" if dot else f"{name}.{tag}"


def read_site(site):
    folder = Path(site)
    if not (folder / kIndex).is_file():
        raise ReleaseError(f"{folder / kIndex}: no such file (build the site first)")
    files = {}
    for path in sorted(folder.iterdir()):
        if path.is_dir():
            raise ReleaseError(f"{path}: a folder; the page's files all sit at the site's top")
        if path.is_file() and path.suffix not in (".gz", ".br"):
            files[path.name] = path.read_bytes()
    return files


# The downloads the loading bar counts, by their uncompressed sizes: a compressed answer's
# Content-Length says nothing of the bytes the page reads.
kCountedDownloads = ("blockhop.wasm", "blockhop.data")


def rewrite_index(text, names, version, sizes):
    """The index with every src/href naming a site file pointed at its digested name, and the
    name list, the counted downloads' sizes and the version set before its first script."""
    def swap(match):
        return f'{match.group(1)}="{names.get(match.group(2), match.group(2))}"'

    text = re.sub(r'\b(src|href)="([^"#?:]+)"', swap, text)
    inline = (f"<script>window.BLOCKHOP_FILES = {json.dumps(names, sort_keys=True)};\n"
              f"window.BLOCKHOP_SIZES = {json.dumps(sizes, sort_keys=True)};\n"
              f"window.BLOCKHOP_VERSION = {json.dumps(version)};</script>\n")
    at = text.find("<script")
    if at < 0:
        raise ReleaseError(f"{kIndex}: no <script> element to put the name list before")
    return text[:at] + inline + text[at:]


def rewrite_manifest(content, names):
    try:
        manifest = json.loads(content)
    except ValueError as error:
        raise ReleaseError(f"{kManifest}: {error}") from error
    for icon in manifest.get("icons", []):
        if icon.get("src") not in names:
            raise ReleaseError(f"{kManifest}: the icon {icon.get('src')!r} is not in the site")
        icon["src"] = names[icon["src"]]
    return (json.dumps(manifest, indent=2, ensure_ascii=False) + "\n").encode()


def fill_worker(content, version, listed):
    text = content.decode()
    if text.count(kWorkerSlot) != 1:
        raise ReleaseError(f"{kWorker}: needs the line `{kWorkerSlot}` exactly once")
    release = json.dumps({"version": version, "files": listed}, sort_keys=True)
    return text.replace(kWorkerSlot, f"self.BLOCKHOP_RELEASE = {release};").encode()


def release(files):
    """The released site as {name: content}, and the digested names {plain: digested}."""
    for name in (kManifest, kWorker):
        if name not in files:
            raise ReleaseError(f"{name}: not in the site")
    names = {name: digest_name(name, content) for name, content in files.items()
             if name not in kPlainNames}
    out = {names[name]: content for name, content in files.items() if name in names}
    out[kManifest] = rewrite_manifest(files[kManifest], names)
    # The version covers every file, the worker as written (before it is given the version):
    # a new worker never shares a cache with the one it replaces.
    version_source = (json.dumps(names, sort_keys=True).encode() + files[kIndex] +
                      out[kManifest] + files[kWorker])
    version = hashlib.sha256(version_source).hexdigest()[:kVersionDigits]
    sizes = {name: len(files[name]) for name in kCountedDownloads if name in files}
    out[kIndex] = rewrite_index(files[kIndex].decode(), names, version, sizes).encode()
    listed = sorted(name for name in out)
    out[kWorker] = fill_worker(files[kWorker], version, listed)
    return out, names


def compressed(name, content):
    """The gzip and brotli copies worth keeping (smaller than the file)."""
    if Path(name).suffix in kStored:
        return {}
    copies = {".gz": gzip.compress(content, compresslevel=9, mtime=0)}
    if brotli is None:
        raise ReleaseError("python3's brotli module is missing (Debian's python3-brotli)")
    copies[".br"] = brotli.compress(content, quality=11)
    return {ext: data for ext, data in copies.items() if len(data) < len(content)}


def write(out_dir, site_files):
    """Writes the release into a fresh folder beside `out_dir`, then puts it in its place, so a
    failed run leaves the last release whole."""
    out = Path(out_dir)
    fresh = out.with_name(out.name + ".new")
    shutil.rmtree(fresh, ignore_errors=True)
    fresh.mkdir(parents=True)
    for name, content in site_files.items():
        (fresh / name).write_bytes(content)
        for ext, data in compressed(name, content).items():
            (fresh / (name + ext)).write_bytes(data)
    old = out.with_name(out.name + ".old")
    shutil.rmtree(old, ignore_errors=True)
    if out.exists():
        out.rename(old)
    fresh.rename(out)
    shutil.rmtree(old, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--site", required=True, help="the development site (plain names)")
    parser.add_argument("--out", required=True, help="the release's folder (replaced whole)")
    args = parser.parse_args()
    try:
        files, names = release(read_site(args.site))
        write(args.out, files)
    except (ReleaseError, OSError) as error:
        print(f"release-site: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
