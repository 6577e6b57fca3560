#!/usr/bin/env python3
"""Serves the browser game's folder on 127.0.0.1 for trying it in a browser.

    python3 scripts/web/serve.py [FOLDER] [PORT]     (default build/web/out, 8080)

WebAssembly is served as application/wasm (browsers compile it while it downloads only then),
and nothing is cached, so a rebuilt game is what the next reload gets.
"""
import functools
import http.server
import sys
from pathlib import Path

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".html": "text/html",
    ".css": "text/css",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "build/web/out")
    try:
        port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    except ValueError:
        sys.exit(f"serve: the port must be a number, got {sys.argv[2]!r}")
    if not (folder / "index.html").is_file():
        sys.exit(f"serve: no index.html in {folder}: run `make web` first")
    handler = functools.partial(Handler, directory=str(folder))
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"serve: {folder} on http://127.0.0.1:{port}/ (Ctrl-C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
