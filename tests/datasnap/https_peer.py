#!/usr/bin/env python3
"""Calls the server's HTTPS port as a Python program would, through the ssl
module's default client context (certificate and host name verified).

usage: https_peer.py PORT CA_FILE MODE
MODE: default | tls12 | tls11 (offers only TLS 1.0 and 1.1) | weak (offers
only ciphers without forward secrecy or with CBC)
Prints one JSON object: the answer, or the reason the handshake failed."""
import base64
import http.client
import json
import ssl
import sys
import warnings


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
