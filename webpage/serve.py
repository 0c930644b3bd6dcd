# Serves a built page (./web: build/web/release/) on 127.0.0.1 over HTTP/1.1, as a host should:
# a file's brotli or gzip copy (FILE.br, FILE.gz, beside it) when the request accepts that
# encoding, br before gzip; each file's type (.wasm as application/wasm, so the browser compiles
# it while it downloads); names that carry a digest (blockhop.1a2b3c4d.wasm) kept for a year,
# everything else (the index, the manifest, the service worker) asked again at every visit.
# Only files inside the folder are served: no path out of it, no link that leads out.
#   python3 webpage/serve.py FOLDER PORT   (PORT 0: any free port, printed)
import email.utils
import http.server
import os
import re
import sys
import urllib.parse

kTypes = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".css": "text/css; charset=utf-8",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}
# The compressed copies, in the order they are preferred.
kEncodings = (("br", ".br"), ("gzip", ".gz"))
kDigestName = re.compile(r"^[^/]+\.[0-9a-f]{8}\.[A-Za-z0-9]+$")
kImmutable = "public, max-age=31536000, immutable"


def accepted(header):
    """The encodings an Accept-Encoding header allows (q above 0), by name; `*` for any other."""
    allowed = {}
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        quality = 1.0
        found = re.search(r"q\s*=\s*([0-9.]+)", params)
        if found:
            try:
                quality = float(found.group(1))
            except ValueError:
                quality = 0.0
        if name:
            allowed[name.strip().lower()] = quality > 0
    return lambda encoding: allowed.get(encoding, allowed.get("*", False))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "BlockhopServe"
    folder = "."

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def refuse(self, code, why):
        data = f"{code} {why}\n".encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        if code == 405:
            self.send_header("Allow", "GET, HEAD")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def do_POST(self):
        self.refuse(405, "only GET and HEAD")

    do_PUT = do_DELETE = do_PATCH = do_OPTIONS = do_POST

    def file_for(self):
        """The file of the folder the request names, or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if not path.startswith("/") or "\0" in path or "\\" in path:
            return None
        parts = [p for p in path.split("/") if p]
        if any(p in (".", "..") for p in parts):
            return None
        if path.endswith("/"):
            parts.append("index.html")
        root = os.path.realpath(self.folder)
        file = os.path.realpath(os.path.join(root, *parts))
        if not file.startswith(root + os.sep) or not os.path.isfile(file):
            return None
        return file

    def answer(self, body):
        file = self.file_for()
        if file is None:
            self.refuse(404, "not found")
            return
        name = os.path.basename(file)
        sent, encoding = file, None
        accepts = accepted(self.headers.get("Accept-Encoding"))
        for candidate, ext in kEncodings:
            if accepts(candidate) and os.path.isfile(file + ext):
                sent, encoding = file + ext, candidate
                break
        stat = os.stat(sent)
        tag = f'"{stat.st_mtime_ns:x}-{stat.st_size:x}{"-" + encoding if encoding else ""}"'
        fresh = self.headers.get("If-None-Match") == tag
        self.send_response(304 if fresh else 200)
        self.send_header("Content-Type",
                         kTypes.get(os.path.splitext(name)[1], "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if any(os.path.isfile(file + ext) for _, ext in kEncodings):
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", kImmutable if kDigestName.match(name) else "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        if fresh:
            self.end_headers()
            return
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        if body:
            with open(sent, "rb") as data:
                while chunk := data.read(1 << 16):
                    self.wfile.write(chunk)

    def log_message(self, *args):
        pass


def main():
    if len(sys.argv) != 3 or not sys.argv[2].isdigit():
        print("usage: serve.py FOLDER PORT", file=sys.stderr)
        return 2
    folder, port = sys.argv[1], int(sys.argv[2])
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print(f"serve.py: {folder} has no index.html (build the page first)", file=sys.stderr)
        return 1
    Handler.folder = folder
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    port = server.server_address[1]
    print(f"Blockhop is served on http://127.0.0.1:{port}/  (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
