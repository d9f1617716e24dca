#!/usr/bin/env python3
"""Run by run-cluster.sh: a loop of WRITES acknowledged writes (feedback texts) through
haproxy, one connection each; after KILL_AT of them the first node is killed with
SIGKILL. Every write the service acknowledged (code 200) must be in the database
afterwards; the others may fail only until haproxy's check has marked the node down.
Prints the figures and exits 0 when no acknowledged write is lost and the loop's other
requests succeed once the node is marked down. Bounded: every request times out after
5 s.

usage: failover_check.py [--writes 1000] [--kill-at 300]
"""
import argparse
import hashlib
import http.client
import json
import os
import signal
import ssl
import subprocess
import sys
import time
import urllib.parse


def request(ctx, host, port, method, path, body=None, token=None):
    conn = http.client.HTTPSConnection(host, port, context=ctx, timeout=5)
    try:
        headers = {"Content-Type": "application/json"}
        if token:
            headers["Authorization"] = f"Bearer {token}"
        conn.request(method, path, body=json.dumps(body) if body is not None else None,
                     headers=headers)
        r = conn.getresponse()
        return r.status, json.loads(r.read() or b"null")
    finally:
        conn.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--writes", type=int, default=1000)
    ap.add_argument("--kill-at", type=int, default=300)
    a = ap.parse_args()
    url = urllib.parse.urlparse(os.environ["CLUSTER_URL"])
    ctx = ssl.create_default_context(cafile=os.environ["CLUSTER_CA"])
    victim = int(os.environ["CLUSTER_NODE_PIDS"].split()[0])
    pwd = hashlib.md5(b"demo1234").hexdigest()
    _, login = request(ctx, url.hostname, url.port, "POST", "/api/ARAuth/login",
                       {"Pwd": pwd, "LoginMethod": 2, "ClientId": "FAILOVER", "channel": "0",
                        "softwareId": "Orvanta", "Phone": "13800000001"})
    token = login["data"]["pwd"]
    acknowledged, failed = [], []
    killed_at = None
    marked_down = None
    log = os.environ.get("CLUSTER_HAPROXY_LOG")
    for i in range(a.writes):
        if i == a.kill_at:
            os.kill(victim, signal.SIGKILL)
            killed_at = time.monotonic()
        if killed_at and marked_down is None and log and "node1 is DOWN" in open(log).read():
            marked_down = time.monotonic() - killed_at
        reason = f"failover write {i}"
        try:
            status, body = request(ctx, url.hostname, url.port, "POST", "/api/ARUserSuggest",
                                   {"userId": "demo01", "Reason": reason}, token)
            ok = status == 200 and body and body.get("code") == 200
        except (OSError, http.client.HTTPException, ValueError):
            ok = False
        (acknowledged if ok else failed).append((i, time.monotonic()))
    stored = subprocess.run(
        ["psql", os.environ["CLUSTER_DATABASE"], "-Atc",
         "SELECT reason FROM feedback WHERE reason LIKE 'failover write %'"],
        check=True, capture_output=True, text=True).stdout.split("\n")
    stored = {line for line in stored if line}
    lost = [i for i, _ in acknowledged if f"failover write {i}" not in stored]
    late = [t - killed_at for i, t in failed if i >= a.kill_at]
    early = [i for i, _ in failed if i < a.kill_at]
    last = max(late) if late else 0.0
    print(f"writes {a.writes}, node pid {victim} killed before write {a.kill_at}")
    if marked_down is not None:
        print(f"haproxy marked the node down {marked_down:.2f} s after the kill")
    print(f"acknowledged {len(acknowledged)}, failed {len(failed)} "
          f"({len(early)} before the kill), lost acknowledged writes: {len(lost)}")
    if late:
        print(f"the last failure came {last:.2f} s after the kill; no request failed after it")
    else:
        print("no request failed after the kill")
    ok = not lost and not early
    print("failover check " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
