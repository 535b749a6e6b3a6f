#!/usr/bin/python3
"""The page's server (src/web/serve_page.py): the headers with and without
isolation, the types, a port in use, ports that are none, a path no file
can have, idle and trickling connections."""
import http.client
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import re
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, '..', '..', 'src', 'web', 'serve_page.py')
sys.path.insert(0, os.path.dirname(SERVER))
import serve_page  # noqa: E402

LIMIT = 20.0


def held_port():
    """A socket listening on a free port of 127.0.0.1, and the port."""
    s = socket.socket()
    s.bind(('127.0.0.1', 0))
    s.listen()
    return s, s.getsockname()[1]


class ServePageTest(unittest.TestCase):
    def setUp(self):
        self.page = tempfile.mkdtemp(prefix='typeahead-serve-')
        for name in ('index.html', 'page.js', 'typeahead.wasm', 'favicon.svg'):
            with open(os.path.join(self.page, name), 'w') as f:
                f.write(name)

    def tearDown(self):
        shutil.rmtree(self.page, ignore_errors=True)

    def serving(self, **options):
        server = serve_page.serve(self.page, 0, quiet=True, **options)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return server.server_address[1]

    def get(self, port, path, method='GET'):
        connection = http.client.HTTPConnection('127.0.0.1', port, timeout=LIMIT)
        connection.request(method, path)
        response = connection.getresponse()
        response.read()
        connection.close()
        return response

    def test_headers_and_types(self):
        for isolated in (True, False):
            port = self.serving(isolated=isolated)
            for path, kind in [('/', 'text/html'), ('/page.js', 'text/javascript'),
                               ('/typeahead.wasm', 'application/wasm'),
                               ('/favicon.svg', 'image/svg+xml')]:
                with self.subTest(isolated=isolated, path=path):
                    response = self.get(port, path)
                    self.assertEqual(response.status, 200)
                    self.assertEqual(response.getheader('Content-Type'), kind)
                    policies = (response.getheader('Cross-Origin-Opener-Policy'),
                                response.getheader('Cross-Origin-Embedder-Policy'))
                    self.assertEqual(policies, ('same-origin', 'require-corp') if isolated
                                     else (None, None))

    def test_a_port_in_use_and_the_next(self):
        held, port = held_port()
        self.addCleanup(held.close)
        server, taken = serve_page.serve_on_free_port(self.page, port, 10, quiet=True)
        self.addCleanup(server.server_close)
        self.assertEqual(taken[0], port)
        self.assertNotEqual(server.server_address[1], port)
        self.assertEqual(taken, list(range(port, server.server_address[1])))

    def run_server(self, default_port, *args):
        """serve_page.py with its default port set to default_port."""
        code = ('import sys; sys.path.insert(0, sys.argv[1]); import serve_page; '
                f'serve_page.DEFAULT_PORT = {default_port}; sys.argv[1:2] = []; '
                'sys.exit(serve_page.main())')
        return subprocess.Popen([sys.executable, '-c', code, os.path.dirname(SERVER), self.page,
                                 '--quiet', *args], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def test_the_default_port_in_use(self):
        held, port = held_port()
        self.addCleanup(held.close)
        server = self.run_server(port)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        url = re.fullmatch(r'typeahead: http://127\.0\.0\.1:(\d+)/\n', server.stdout.readline())
        self.assertIsNotNone(url)
        self.assertNotEqual(int(url.group(1)), port)
        self.assertEqual(self.get(int(url.group(1)), '/').status, 200)
        server.terminate()
        self.assertRegex(server.stderr.read(),
                         rf'^typeahead: port {port} is in use(.*); serving on \d+\n')

    def test_a_named_port_in_use(self):
        held, port = held_port()
        self.addCleanup(held.close)
        server = self.run_server(port, '--port', str(port))
        out, err = server.communicate(timeout=LIMIT)
        self.assertEqual(server.returncode, 1)
        self.assertEqual(out, '')
        self.assertEqual(err, f'typeahead: port {port} is in use; name another with --port\n')

    def test_ports_that_are_none(self):
        for port in ('70000', '65536', '-1'):
            with self.subTest(port=port):
                server = self.run_server(8437, '--port', port)
                out, err = server.communicate(timeout=LIMIT)
                self.assertEqual(server.returncode, 2)
                self.assertEqual(out, '')
                self.assertEqual(err, f'typeahead: --port {port} is not a port (0-65535)\n')

    def test_a_path_with_a_nul_byte(self):
        port = self.serving()
        for method in ('GET', 'HEAD'):
            for path in ('/%00', '/index.html%00.js', '/%00/'):
                with self.subTest(method=method, path=path):
                    self.assertEqual(self.get(port, path, method).status, 400)
        self.assertEqual(self.get(port, '/').status, 200)

    def test_requests_sent_a_byte_at_a_time_are_cut_off(self):
        port = self.serving(idle=0.5)
        trickling = [socket.create_connection(('127.0.0.1', port), timeout=LIMIT)
                     for _ in range(20)]
        for connection in trickling:
            self.addCleanup(connection.close)
        # Each sends a byte of a request line that never ends, far more often
        # than the time for a request, until the server closes it.
        deadline = time.monotonic() + LIMIT
        while trickling:
            self.assertLess(time.monotonic(), deadline, f'{len(trickling)} still open')
            readable, _, _ = select.select(trickling, [], [], 0.02)
            for connection in list(trickling):
                try:
                    if connection in readable:
                        self.assertEqual(connection.recv(1), b'')
                        trickling.remove(connection)
                    else:
                        connection.sendall(b'G')
                except (ConnectionResetError, BrokenPipeError):
                    trickling.remove(connection)
        self.assertEqual(self.get(port, '/').status, 200)

    def test_an_idle_connection_is_closed(self):
        port = self.serving(idle=0.2)
        idle = socket.create_connection(('127.0.0.1', port), timeout=LIMIT)
        self.addCleanup(idle.close)
        # Closed by the server, not by the socket's own time limit (an error).
        self.assertEqual(idle.recv(1), b'')
        # and it serves on
        self.assertEqual(self.get(port, '/').status, 200)


if __name__ == '__main__':
    unittest.main()
