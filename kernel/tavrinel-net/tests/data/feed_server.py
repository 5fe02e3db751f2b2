#!/usr/bin/python3
# The test feed: HTTPS on 127.0.0.1 with the given certificate and key,
# serving the given folder and a few misbehaving answers. Prints its port.
#   /size/N  N bytes of "x"        /status/N  an empty answer with status N
#   /redirect  302 to /size/1      /short  a body cut short of its length
#   /stall  one byte, then nothing for 60 s
import http.server
import os
import ssl
import sys
import time

cert, key, folder = sys.argv[1], sys.argv[2], sys.argv[3]


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=folder, **kwargs)

    def log_message(self, *args):
        pass

    def answer(self, status, body=b'', length=None, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        parts = self.path.split('/')
        if self.path.startswith('/size/'):
            self.answer(200, b'x' * int(parts[2]))
        elif self.path.startswith('/status/'):
            self.answer(int(parts[2]))
        elif self.path == '/redirect':
            self.answer(302, headers=[('Location', '/size/1')])
        elif self.path == '/short':
            self.answer(200, b'x' * 50, length=100)
        elif self.path == '/stall':
            self.answer(200, b'x', length=10)
            time.sleep(60)
        else:
            super().do_GET()


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], os.getpid(), flush=True)
server.serve_forever()
