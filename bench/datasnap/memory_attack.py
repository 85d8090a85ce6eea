#!/usr/bin/env python3
"""Resident memory of a remote-method server under callers who never log in.

  bench/datasnap/memory_attack.py SERVER_BINARY [BODIES] [DOWNLOADS]

Starts SERVER_BINARY (korvo_datasnap_bench_server) on free loopback ports with a
scratch web root holding a 16 MiB big.zip, then
  1. BODIES connections (default 200) each send a 4 MiB POST body without
     credentials, all kept open;
  2. DOWNLOADS connections (default 60) each ask for big.zip and never read.
Prints the server's VmRSS (from /proc/PID/status) before, during and after.
"""
import os, socket, subprocess, sys, tempfile, time

binary = sys.argv[1]
bodies = int(sys.argv[2]) if len(sys.argv) > 2 else 200
downloads = int(sys.argv[3]) if len(sys.argv) > 3 else 60
MiB = 1024 * 1024


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def rss_mib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) // 1024
    return -1


work = tempfile.mkdtemp(prefix="korvo-mem-")
with open(os.path.join(work, "big.zip"), "wb") as f:
    f.write(b"z" * (16 * MiB))
http_port, tcp_port = free_port(), free_port()
server = subprocess.Popen([binary, str(http_port), str(tcp_port), work], stdout=subprocess.PIPE)
try:
    server.stdout.readline()  # "ready ..."
    print("start: %d MiB" % rss_mib(server.pid))

    body = b"b" * (4 * MiB - 100)
    open_sockets = []
    for _ in range(bodies):
        s = socket.create_connection(("127.0.0.1", http_port))
        s.settimeout(5)
        try:
            s.sendall(b"POST /datasnap/rest/TIntegrador/%22korvo%22/ HTTP/1.1\r\nHost: x\r\n"
                      b"Content-Length: 4194304\r\n\r\n" + body)
        except OSError:
            pass
        open_sockets.append(s)
    time.sleep(1)
    print("%d unauthenticated 4 MiB bodies, connections open: %d MiB" % (bodies, rss_mib(server.pid)))
    for s in open_sockets:
        s.close()
    open_sockets.clear()
    time.sleep(3)
    print("after they closed: %d MiB" % rss_mib(server.pid))

    for _ in range(downloads):
        s = socket.create_connection(("127.0.0.1", http_port))
        s.sendall(b"GET /big.zip HTTP/1.1\r\nHost: x\r\n\r\n")
        open_sockets.append(s)
    time.sleep(2)
    print("%d unread 16 MiB downloads: %d MiB" % (downloads, rss_mib(server.pid)))
    for s in open_sockets:
        s.close()
    time.sleep(3)
    print("after they closed: %d MiB" % rss_mib(server.pid))
finally:
    server.terminate()
    server.wait()
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    os.rmdir(work)
