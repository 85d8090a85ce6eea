#!/usr/bin/env python3
"""Calls the server's HTTPS port as a Python program would, through the ssl
module's default client context (certificate and host name verified).

usage: https_peer.py PORT CA_FILE MODE
MODE: default | tls12 | tls11 (offers only TLS 1.0 and 1.1) | weak (offers
only ciphers without forward secrecy or with CBC) | resume12 | resume13 (a
second connection offers the first one's session: was it resumed?)
Prints one JSON object: the answer, or the reason the handshake failed."""
import base64
import http.client
import json
import socket
import ssl
import sys
import warnings


def resumed(port, context, version):
    context.minimum_version = version
    context.maximum_version = version
    session = None
    reused = []
    for _ in range(2):
        with socket.create_connection(("127.0.0.1", port), timeout=10) as raw:
            with context.wrap_socket(raw, server_hostname="localhost", session=session) as tls:
                tls.sendall(b"GET /health HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n")
                while tls.recv(4096):
                    pass
                reused.append(tls.session_reused)
                session = tls.session
    print(json.dumps({"reused": reused}))


def main():
    port, ca, mode = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    context = ssl.create_default_context(cafile=ca)
    if mode == "tls12":
        context.maximum_version = ssl.TLSVersion.TLSv1_2
    elif mode == "tls11":
        # What this test offers on purpose is deprecated, which Python says.
        warnings.simplefilter("ignore", DeprecationWarning)
        # Level 0, or OpenSSL would not even offer these versions.
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
        context.minimum_version = ssl.TLSVersion.TLSv1
        context.maximum_version = ssl.TLSVersion.TLSv1_1
    elif mode == "weak":
        context.set_ciphers("AES128-SHA:AES256-SHA:AES128-SHA256:ECDHE-RSA-AES128-SHA:@SECLEVEL=0")
        context.maximum_version = ssl.TLSVersion.TLSv1_2
    if mode.startswith("resume"):
        resumed(port, context, ssl.TLSVersion.TLSv1_2 if mode == "resume12" else ssl.TLSVersion.TLSv1_3)
        return
    connection = http.client.HTTPSConnection("localhost", port, context=context, timeout=10)
    credentials = base64.b64encode(b"korvo:qelun7362=").decode()
    try:
        connection.request("GET", "/datasnap/rest/TProbe/Echo/a/b/", headers={"Authorization": "Basic " + credentials})
        response = connection.getresponse()
        body = response.read().decode()
        print(json.dumps({"status": response.status, "version": connection.sock.version(),
                          "cipher": connection.sock.cipher()[0], "body": body}))
    except ssl.SSLError as error:
        print(json.dumps({"refused": error.reason or str(error)}))


if __name__ == "__main__":
    main()
