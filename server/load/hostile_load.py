#!/usr/bin/env python3
"""The study list of a signed-in client while others attack the service.

Opens IDLE plain TCP connections that never speak and SLOW TLS connections that send
one header line every two seconds (each reopened when the service cuts it), then
measures the signed-in study list on one kept-alive connection from 127.0.0.1. The
attackers come from other loopback addresses (127.0.2.x, 127.0.3.x), spread so that no
address exceeds PER_ADDRESS connections. Every wait is bounded; prints one summary line
per figure and exits 0 when the p99 target holds.

usage: hostile_load.py HOST PORT CA TOKEN PID [--idle 500] [--slow 64] [--seconds 20]
"""
import argparse
import http.client
import os
import select
import socket
import ssl
import sys
import threading
import time


def threads_of(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("Threads:"):
                return int(line.split()[1])
    return -1


def fds_of(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def source(base, i, per_address):
    return f"{base}.{1 + i // per_address}"


class Idle(threading.Thread):
    """Keeps N silent connections open: one the service ends is opened again."""

    def __init__(self, host, port, n, per_address, stop):
        super().__init__(daemon=True)
        self.host, self.port, self.stop = host, port, stop
        self.addrs = [source("127.0.2", i, per_address) for i in range(n)]
        self.held = {}
        self.cuts = 0

    def connect(self, i):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.settimeout(5)
        try:
            s.bind((self.addrs[i], 0))
            s.connect((self.host, self.port))
            self.held[i] = s
        except OSError:
            s.close()

    def run(self):
        for i in range(len(self.addrs)):
            self.connect(i)
        while not self.stop.wait(0.5):
            socks = list(self.held.items())
            for i, s in socks:
                readable, _, _ = select.select([s], [], [], 0)
                if readable:
                    s.close()
                    del self.held[i]
                    self.cuts += 1
                    self.connect(i)
        for s in self.held.values():
            s.close()


class Slow(threading.Thread):
    """One slow-header client: reconnects whenever the service ends its connection."""

    def __init__(self, host, port, ctx, addr, stop):
        super().__init__(daemon=True)
        self.host, self.port, self.ctx, self.addr, self.stop = host, port, ctx, addr, stop
        self.cuts = 0

    def run(self):
        while not self.stop.is_set():
            try:
                raw = socket.create_connection((self.host, self.port), timeout=15,
                                               source_address=(self.addr, 0))
                s = self.ctx.wrap_socket(raw, server_hostname=self.host)
                s.sendall(b"GET /api/Department HTTP/1.1\r\nHost: x\r\n")
                while not self.stop.is_set():
                    if self.stop.wait(2):
                        break
                    s.sendall(b"X-Slow: 1\r\n")
                s.close()
            except (OSError, ssl.SSLError):
                self.cuts += 1
                self.stop.wait(0.2)


def percentile(values, p):
    if not values:
        return float("nan")
    values = sorted(values)
    k = min(len(values) - 1, int(round(p / 100.0 * (len(values) - 1))))
    return values[k]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("host")
    ap.add_argument("port", type=int)
    ap.add_argument("ca")
    ap.add_argument("token")
    ap.add_argument("pid", type=int)
    ap.add_argument("--idle", type=int, default=500)
    ap.add_argument("--slow", type=int, default=64)
    ap.add_argument("--seconds", type=float, default=20)
    ap.add_argument("--per-address", type=int, default=100)
    ap.add_argument("--target-ms", type=float, default=100)
    a = ap.parse_args()

    ctx = ssl.create_default_context(cafile=a.ca)
    print(f"threads before: {threads_of(a.pid)}, descriptors {fds_of(a.pid)}")
    stop = threading.Event()
    idle = Idle(a.host, a.port, a.idle, a.per_address, stop)
    idle.start()
    slow = [Slow(a.host, a.port, ctx, source("127.0.3", i, a.per_address), stop)
            for i in range(a.slow)]
    for s in slow:
        s.start()
    time.sleep(2)
    print(f"attack open: {len(idle.held)} idle, {a.slow} slow-header; "
          f"threads {threads_of(a.pid)}, descriptors {fds_of(a.pid)}")

    path = ("/api/ARStudy/GetARStudyList?UserID=demo01&pageSize=10&pageNum=1"
            "&IsUp2Down=False&StudyType=2&isDefault=1")
    headers = {"Authorization": f"Bearer {a.token}"}
    latencies, failures = [], 0
    conn = None
    end = time.monotonic() + a.seconds
    next_sample = 0
    samples = []  # (threads, descriptors, idle connections open)
    while time.monotonic() < end:
        start = time.monotonic()
        if start >= next_sample:
            samples.append((threads_of(a.pid), fds_of(a.pid), len(idle.held)))
            next_sample = start + 1
        try:
            if conn is None:
                conn = http.client.HTTPSConnection(a.host, a.port, context=ctx, timeout=5)
            conn.request("GET", path, headers=headers)
            r = conn.getresponse()
            body = r.read()
            if r.status != 200 or b'"code":200' not in body:
                failures += 1
            else:
                latencies.append((time.monotonic() - start) * 1000)
        except (OSError, ssl.SSLError, http.client.HTTPException):
            failures += 1
            conn = None
        time.sleep(0.01)
    stop.set()
    for s in slow:
        s.join(timeout=5)
    idle.join(timeout=10)
    p50, p99 = percentile(latencies, 50), percentile(latencies, 99)
    print(f"under attack (per-second samples): threads {min(x[0] for x in samples)}-"
          f"{max(x[0] for x in samples)}, descriptors {min(x[1] for x in samples)}-"
          f"{max(x[1] for x in samples)}, idle connections open "
          f"{min(x[2] for x in samples)}-{max(x[2] for x in samples)}")
    print(f"study list: {len(latencies)} answered, {failures} failed, "
          f"p50 {p50:.1f} ms, p99 {p99:.1f} ms, max {max(latencies, default=float('nan')):.1f} ms")
    print(f"connections cut by the service: {idle.cuts} idle, {sum(s.cuts for s in slow)} "
          f"slow-header")
    ok = failures == 0 and latencies and p99 <= a.target_ms
    print(f"target p99 <= {a.target_ms:.0f} ms with 0 failures: {'met' if ok else 'NOT met'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
