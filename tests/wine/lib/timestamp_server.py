#!/usr/bin/python3
"""A timestamp server of the test's own, as a publisher's would answer (RFC 3161 over HTTP), on
the loopback address: each POSTed query is answered by `openssl ts -reply` with the given key
and certificate. It writes its port to PORT-FILE once it listens, and stops by itself after
COUNT answers or SECONDS seconds, whichever comes first.

    timestamp_server.py DIR PORT-FILE COUNT SECONDS
        DIR holds tsa.key, tsa.pem and ca.pem (tests/signing.bash makes them)
"""
import http.server
import os
import subprocess
import sys
import tempfile
import time

CONFIG = """\
[ tsa ]
default_tsa = test_tsa
[ test_tsa ]
serial = {serial}
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = no
ess_cert_id_chain = no
ess_cert_id_alg = sha256
"""


def main():
    folder, port_file, count, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
    work = tempfile.mkdtemp(prefix="tsa.", dir=folder)
    config = os.path.join(work, "tsa.cnf")
    with open(os.path.join(work, "serial"), "w") as f:
        f.write("01\n")
    with open(config, "w") as f:
        f.write(CONFIG.format(serial=os.path.join(work, "serial")))
    answered = 0

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            nonlocal answered
            query, reply = os.path.join(work, "query.der"), os.path.join(work, "reply.der")
            with open(query, "wb") as f:
                f.write(self.rfile.read(int(self.headers.get("Content-Length", 0))))
            made = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", query,
                                   "-inkey", os.path.join(folder, "tsa.key"), "-signer", os.path.join(folder, "tsa.pem"),
                                   "-chain", os.path.join(folder, "ca.pem"), "-out", reply],
                                  capture_output=True, text=True)
            answered += 1
            if made.returncode != 0:
                sys.stderr.write(made.stderr)
                self.send_response(500)
                self.end_headers()
                return
            with open(reply, "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    server.timeout = 0.5
    with open(port_file + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + ".part", port_file)
    end = time.monotonic() + seconds
    while answered < count and time.monotonic() < end:
        server.handle_request()
    server.server_close()


if __name__ == "__main__":
    main()
