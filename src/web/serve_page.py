#!/usr/bin/env python3
"""Serves the built page on localhost with the headers it needs.

The program runs in a worker that sleeps on a SharedArrayBuffer, which a
browser allows only to a cross-origin isolated page: every response carries
Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
require-corp. A static host serving the page must send the same two.

usage: serve_page.py <page directory> [--port N] [--quiet]
Prints the URL once it listens; port 0 takes any free port.
"""
import argparse
import functools
import http.server
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.js': 'text/javascript',
        '.wasm': 'application/wasm',
    }

    def __init__(self, *args, quiet=False, **kwargs):
        self.quiet = quiet
        super().__init__(*args, **kwargs)

    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def serve(directory, port=0, quiet=False):
    """A server for the directory on 127.0.0.1, not yet serving."""
    handler = functools.partial(PageHandler, directory=directory, quiet=quiet)
    return http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('directory')
    parser.add_argument('--port', type=int, default=8437)
    parser.add_argument('--quiet', action='store_true')
    args = parser.parse_args()
    server = serve(args.directory, args.port, args.quiet)
    print(f'typeahead: http://localhost:{server.server_address[1]}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
