#!/usr/bin/python3
# A local FTP server for tests: python3 ftpserver.py ROOT
# Users: "werk"/"geheim" (full rights), "leser"/"geheim" (read only) and "blind"/"geheim"
# (may not list), all in ROOT.
# Prints the port it listens on (127.0.0.1) as its first line.
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

logging.basicConfig(level=logging.WARNING)
root = sys.argv[1]
auth = DummyAuthorizer()
auth.add_user("werk", "geheim", root, perm="elradfmwMT")
auth.add_user("leser", "geheim", root, perm="elr")
auth.add_user("blind", "geheim", root, perm="e")
handler = FTPHandler
handler.authorizer = auth
handler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
