#!/usr/bin/env python3
"""scripts/release-site.py on a small made-up site: digest names that follow the content, an
index and a manifest that point at them, the worker's list and version, compressed copies that
give the file back, and a broken site refused with its file named and the last release kept."""
import gzip
import json
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import brotli

kScript = Path(__file__).resolve().parents[2] / "scripts" / "release-site.py"

kIndex = """<!doctype html>
<html><head><link rel="icon" href="icon.svg"><link rel="manifest" href="manifest.webmanifest">
</head><body><script src="page.js"></script><script src="blockhop.js" async></script>
<a href="https://example.org/page.js">elsewhere</a></body></html>
"""
kSite = {
    "index.html": kIndex.encode(),
    "page.js": b"window.page = 1;\n" * 40,
    "blockhop.js": b"var Module = {};\n" * 40,
    "blockhop.wasm": bytes(range(256)) * 8,
    "icon.svg": b"<svg xmlns='http://www.w3.org/2000/svg'/>\n" * 4,
    "icon-192.png": b"\x89PNG not really",
    "manifest.webmanifest": json.dumps({"name": "B", "icons": [{"src": "icon-192.png"}]}).encode(),
    "sw.js": b"'use strict';\nself.BLOCKHOP_RELEASE = null;\nconst r = self.BLOCKHOP_RELEASE;\n",
}


def make_site(folder, changes=None):
    for name, content in {**kSite, **(changes or {})}.items():
        if content == "folder":
            (folder / name).mkdir()
        elif content is not None:
            (folder / name).write_bytes(content)


def run_release(site, out):
    return subprocess.run([sys.executable, str(kScript), "--site", str(site), "--out", str(out)],
                          capture_output=True, text=True)


class ReleaseSiteTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.root = Path(self.work.name)
        self.site = self.root / "site"
        self.site.mkdir()
        self.out = self.root / "release"

    def tearDown(self):
        self.work.cleanup()

    def released(self):
        index = (self.out / "index.html").read_text()
        names = json.loads(re.search(r"window\.BLOCKHOP_FILES = (\{.*?\});", index).group(1))
        version = re.search(r'window\.BLOCKHOP_VERSION = "([0-9a-f]+)"', index).group(1)
        return index, names, version

    def test_release_names_links_worker_and_copies(self):
        make_site(self.site)
        result = run_release(self.site, self.out)
        self.assertEqual(result.returncode, 0, result.stderr)
        index, names, version = self.released()
        # Every file but the three fixed names carries its content's digest, and is there.
        self.assertEqual(set(names), set(kSite) - {"index.html", "manifest.webmanifest", "sw.js"})
        for plain, digested in names.items():
            self.assertRegex(digested, r"\.[0-9a-f]{8}\.[a-z]+$")
            self.assertEqual((self.out / digested).read_bytes(), kSite[plain], plain)
            self.assertFalse((self.out / plain).exists(), plain)
        # The index's own links point at them; another site's address is left alone, and the
        # name list comes before the first script.
        for plain in ("icon.svg", "page.js", "blockhop.js"):
            self.assertIn(f'"{names[plain]}"', index)
        self.assertIn('href="manifest.webmanifest"', index)
        self.assertIn('href="https://example.org/page.js"', index)
        self.assertLess(index.index("BLOCKHOP_FILES"), index.index(names["page.js"]))
        manifest = json.loads((self.out / "manifest.webmanifest").read_text())
        self.assertEqual(manifest["icons"][0]["src"], names["icon-192.png"])
        worker = (self.out / "sw.js").read_text()
        release = json.loads(re.search(r"self\.BLOCKHOP_RELEASE = (\{.*\});", worker).group(1))
        self.assertEqual(release["version"], version)
        self.assertEqual(sorted(release["files"]),
                         sorted(list(names.values()) + ["index.html", "manifest.webmanifest"]))
        # Copies give the file back; a PNG gets none.
        for name in [names["blockhop.wasm"], names["page.js"], "index.html", "sw.js"]:
            raw = (self.out / name).read_bytes()
            self.assertEqual(gzip.decompress((self.out / (name + ".gz")).read_bytes()), raw)
            self.assertEqual(brotli.decompress((self.out / (name + ".br")).read_bytes()), raw)
        self.assertFalse((self.out / (names["icon-192.png"] + ".gz")).exists())

    def test_one_changed_file_changes_its_name_and_the_version_only(self):
        for changed in ("page.js", "sw.js", "index.html"):
            with self.subTest(changed):
                make_site(self.site)
                run_release(self.site, self.out)
                _, before, old_version = self.released()
                make_site(self.site, {changed: kSite[changed].replace(b"\n", b"\n\n", 1)})
                self.assertEqual(run_release(self.site, self.out).returncode, 0)
                _, after, new_version = self.released()
                self.assertNotEqual(old_version, new_version)
                renamed = [p for p in before if before[p] != after[p]]
                self.assertEqual(renamed, [changed] if changed in before else [])
                if renamed:
                    self.assertFalse((self.out / before[changed]).exists(), "the old is replaced")

    def test_broken_sites_are_refused_naming_the_file_and_keep_the_last_release(self):
        cases = [
            ("no index", {"index.html": None}, "index.html: no such file"),
            ("no worker", {"sw.js": None}, "sw.js: not in the site"),
            ("worker without its slot", {"sw.js": b"self.x = 1;\n"}, "sw.js: needs the line"),
            ("a manifest icon not in the site",
             {"manifest.webmanifest": b'{"icons": [{"src": "gone.png"}]}'},
             "manifest.webmanifest: the icon 'gone.png' is not in the site"),
            ("a damaged manifest", {"manifest.webmanifest": b"{"}, "manifest.webmanifest:"),
            ("an index without scripts", {"index.html": b"<html></html>"},
             "index.html: no <script> element"),
            ("a folder", {"assets": "folder"}, "assets: a folder"),
        ]
        make_site(self.site)
        run_release(self.site, self.out)
        kept = sorted(p.name for p in self.out.iterdir())
        for what, changes, message in cases:
            with self.subTest(what):
                shutil.rmtree(self.site)
                self.site.mkdir()
                make_site(self.site, changes)
                result = run_release(self.site, self.out)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertEqual(sorted(p.name for p in self.out.iterdir()), kept)


if __name__ == "__main__":
    unittest.main()
