#!/usr/bin/env python3
"""Serves the built page on localhost, with the headers that make it
cross-origin isolated.

The program runs in a worker that sleeps on a SharedArrayBuffer, which a
browser allows only to a cross-origin isolated page: every response carries
Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
require-corp. A host that sends neither, as most static hosts, still
serves a working page: the page has its service worker (isolation.js) add
them. --no-isolation serves it so, to try that out.

usage: serve_page.py <page directory> [--port N] [--no-isolation] [--quiet]
Prints the URL once it listens. Without --port it takes 8437, or the next
free port after it when that one is in use; a port named with --port that
is in use is an error, and so is one outside 0-65535. Port 0 takes any
free port.
"""
import argparse
import errno
import functools
import http
import http.server
import io
import sys
import time

DEFAULT_PORT = 8437
# How many ports after the default to try when it is in use.
PORTS_TO_TRY = 100
# A request must have come whole this long after the connection was ready
# for it, or the connection is closed: an idle one, or one that sends its
# request a byte at a time, does not keep a thread for ever.
IDLE_SECONDS = 20


class DeadlineReader(io.RawIOBase):
    """The connection's bytes, each read given only what is left of the
    time for the request, so that a trickle cannot stretch it."""

    def __init__(self, connection):
        super().__init__()
        self.connection = connection
        self.deadline = None

    def readable(self):
        return True

    def readinto(self, buffer):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError('the request took too long')
        self.connection.settimeout(left)
        return self.connection.recv_into(buffer)


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.js': 'text/javascript',
        '.wasm': 'application/wasm',
        '.svg': 'image/svg+xml',
    }

    def __init__(self, *args, quiet=False, isolated=True, idle=IDLE_SECONDS, **kwargs):
        self.quiet = quiet
        self.isolated = isolated
        self.timeout = idle
        super().__init__(*args, **kwargs)

    def setup(self):
        super().setup()
        self.rfile.close()
        self.reader = DeadlineReader(self.connection)
        self.rfile = io.BufferedReader(self.reader)

    def handle_one_request(self):
        self.reader.deadline = time.monotonic() + self.timeout
        super().handle_one_request()

    def parse_request(self):
        parsed = super().parse_request()
        # The answer has the whole time again to go out.
        self.connection.settimeout(self.timeout)
        return parsed

    def send_head(self):
        # No file has a NUL byte in its name; the system refuses to look.
        if '\0' in self.translate_path(self.path):
            self.send_error(http.HTTPStatus.BAD_REQUEST, 'No file has that name')
            return None
        return super().send_head()

    def end_headers(self):
        if self.isolated:
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


class PageServer(http.server.ThreadingHTTPServer):
    # A browser opens several connections at once; a loaded machine may
    # be slow to take them, and a full queue costs the browser a second's
    # wait per connection refused.
    request_queue_size = 64


def serve(directory, port=0, quiet=False, isolated=True, idle=IDLE_SECONDS):
    """A server for the directory on 127.0.0.1, not yet serving."""
    handler = functools.partial(PageHandler, directory=directory, quiet=quiet, isolated=isolated,
                                idle=idle)
    return PageServer(('127.0.0.1', port), handler)


def serve_on_free_port(directory, first, tries, **options):
    """(server, the ports found in use before it)."""
    taken = []
    for port in range(first, first + tries):
        try:
            return serve(directory, port, **options), taken
        except OSError as e:
            if e.errno != errno.EADDRINUSE:
                raise
            taken.append(port)
    raise OSError(errno.EADDRINUSE, f'ports {first}-{first + tries - 1} are all in use')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('directory')
    parser.add_argument('--port', type=int)
    parser.add_argument('--no-isolation', action='store_true')
    parser.add_argument('--quiet', action='store_true')
    args = parser.parse_args()
    if args.port is not None and not 0 <= args.port <= 65535:
        print(f'typeahead: --port {args.port} is not a port (0-65535)', file=sys.stderr)
        return 2
    options = {'quiet': args.quiet, 'isolated': not args.no_isolation}
    try:
        if args.port is None:
            server, taken = serve_on_free_port(args.directory, DEFAULT_PORT, PORTS_TO_TRY,
                                               **options)
            if taken:
                print(f'typeahead: port {taken[0]} is in use'
                      + (f' (and {len(taken) - 1} after it)' if len(taken) > 1 else '')
                      + f'; serving on {server.server_address[1]}', file=sys.stderr)
        else:
            server = serve(args.directory, args.port, **options)
    except OSError as e:
        if args.port is not None and e.errno == errno.EADDRINUSE:
            print(f'typeahead: port {args.port} is in use; name another with --port',
                  file=sys.stderr)
        else:
            print(f'typeahead: cannot serve the page: {e.strerror or e}', file=sys.stderr)
        return 1
    print(f'typeahead: http://127.0.0.1:{server.server_address[1]}/', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
