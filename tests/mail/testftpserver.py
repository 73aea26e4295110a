#!/usr/bin/python3
# A small FTP server for one client, for tests that need what pyftpdlib cannot do:
#   python3 testftpserver.py MODE ROOT [CERTFILE KEYFILE]
# MODE "tls": offers explicit TLS (AUTH TLS) for control and data connections (needs the
#   certificate and key); "plain": answers AUTH with 500, as a server without TLS does;
#   "endless": plain, and a listing of valid lines without end; "longline": plain, and a
#   listing that is one line without end.
# Any login is taken. LIST lists ROOT, STOR writes into ROOT. Every command received is
# written to stderr as "got: <command>", a PASS line as "got: PASS" only.
# An endless listing stops when the client hangs up, after 1 GiB or after 120 s.
# Serves one client at a time. Prints the port it listens on (127.0.0.1) as its first line;
# ends after 300 s without a client.
import os
import socket
import ssl
import sys
import threading
import time

mode, root = sys.argv[1], sys.argv[2]
context = None
if mode == "tls":
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])

listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
listener.settimeout(300)
print(listener.getsockname()[1], flush=True)


def log(text):
    print(text, file=sys.stderr, flush=True)


class Data:
    """One passive data connection, accepted (and secured) in its own thread."""

    def __init__(self, protect):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.listener.settimeout(30)
        self.port = self.listener.getsockname()[1]
        self.conn = None
        self.thread = threading.Thread(target=self.accept, args=(protect,))
        self.thread.start()

    def accept(self, protect):
        try:
            conn, _ = self.listener.accept()
            self.conn = context.wrap_socket(conn, server_side=True) if protect else conn
        except OSError as e:
            log("data connection failed: %s" % e)
        self.listener.close()

    def connection(self):
        self.thread.join()
        return self.conn

    def close(self):
        if self.conn is None:
            return
        try:
            if isinstance(self.conn, ssl.SSLSocket):
                self.conn = self.conn.unwrap()
        except (OSError, ValueError):
            pass
        self.conn.close()


def listing():
    lines = []
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        kind = "d" if os.path.isdir(path) else "-"
        lines.append("%srw-r--r--   1 owner    group    %8d Jan 02  2025 %s\r\n" % (kind, os.path.getsize(path), name))
    return "".join(lines).encode("utf-8")


def send_endless(conn):
    started, sent = time.monotonic(), 0
    if mode == "endless":
        chunk = b"".join(b"-rw-r--r--   1 owner    group       %5d Jan 02  2025 bild-%06d.jpg\r\n" % (i, i)
                         for i in range(1000))
    else:
        conn.sendall(b"-rw-r--r--   1 owner    group       1 Jan 02  2025 ")
        chunk = b"x" * 65536
    try:
        while sent < (1 << 30) and time.monotonic() - started < 120:
            conn.sendall(chunk)
            sent += len(chunk)
    except OSError:
        pass
    log("listing sent: %d bytes" % sent)


def serve(client):
    reader = client.makefile("rb")
    client.sendall(b"220 test server\r\n")
    protect = False
    data = None
    while True:
        line = reader.readline()
        if not line:
            break
        command = line.decode("utf-8", "replace").rstrip("\r\n")
        verb, _, arg = command.partition(" ")
        verb = verb.upper()
        log("got: " + ("PASS" if verb == "PASS" else command))
        reply = None
        if verb == "AUTH" and context is not None:
            client.sendall(b"234 go ahead\r\n")
            try:
                client = context.wrap_socket(client, server_side=True)
            except OSError as e:
                log("handshake failed: %s" % e)
                break
            reader = client.makefile("rb")
        elif verb == "AUTH":
            reply = "500 AUTH not understood"
        elif verb == "USER":
            reply = "331 password please"
        elif verb == "PASS":
            reply = "230 logged in"
        elif verb == "PBSZ":
            reply = "200 PBSZ=0"
        elif verb == "PROT":
            protect = arg.upper() == "P"
            reply = "200 protection set"
        elif verb == "PWD":
            reply = '257 "/" is the current folder'
        elif verb in ("TYPE", "CWD"):
            reply = "200 ok"
        elif verb == "EPSV":
            data = Data(protect)
            reply = "229 Entering Extended Passive Mode (|||%d|)" % data.port
        elif verb in ("LIST", "STOR") and data is None:
            reply = "425 no data connection"
        elif verb == "LIST":
            client.sendall(b"150 here it comes\r\n")
            conn = data.connection()
            if conn is not None:
                try:
                    if mode in ("endless", "longline"):
                        send_endless(conn)
                    else:
                        conn.sendall(listing())
                except OSError:
                    pass
            data.close()
            data = None
            reply = "226 done"
        elif verb == "STOR":
            client.sendall(b"150 send it\r\n")
            conn = data.connection()
            with open(os.path.join(root, os.path.basename(arg)), "wb") as out:
                while conn is not None:
                    chunk = conn.recv(65536)
                    if not chunk:
                        break
                    out.write(chunk)
            data.close()
            data = None
            reply = "226 stored"
        elif verb == "QUIT":
            client.sendall(b"221 bye\r\n")
            break
        else:
            reply = "502 not here"
        if reply is not None:
            try:
                client.sendall(reply.encode("utf-8") + b"\r\n")
            except OSError:
                break
    client.close()


while True:
    try:
        accepted, _ = listener.accept()
    except OSError:
        break
    serve(accepted)
