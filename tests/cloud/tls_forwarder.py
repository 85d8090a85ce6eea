#!/usr/bin/env python3
"""A TLS server made with Python's ssl module in front of a plain one: every
connection's handshake is made here with the given certificate, and what
comes through it goes to 127.0.0.1:TARGET_PORT and back.

usage: tls_forwarder.py CERT_FILE KEY_FILE TARGET_PORT PORT_FILE
Listens on 127.0.0.1 at a port the system chooses and writes it to PORT_FILE
(whole, by a rename) once it accepts connections. Runs until killed."""
import os
import socket
import ssl
import sys
import threading


def pump(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    finally:
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def serve(context, raw, target):
    try:
        secure = context.wrap_socket(raw, server_side=True)
    except (ssl.SSLError, OSError):
        raw.close()
        return
    plain = socket.create_connection(("127.0.0.1", target))
    threading.Thread(target=pump, args=(plain, secure), daemon=True).start()
    pump(secure, plain)


def main():
    certificate, key, target, port_file = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    listener = socket.create_server(("127.0.0.1", 0), backlog=64)
    with open(port_file + ".tmp", "w") as out:
        out.write(str(listener.getsockname()[1]))
    os.rename(port_file + ".tmp", port_file)
    while True:
        raw, _ = listener.accept()
        threading.Thread(target=serve, args=(context, raw, target), daemon=True).start()


if __name__ == "__main__":
    main()
