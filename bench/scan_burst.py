#!/usr/bin/env python3
"""Completeness and peak memory of `camfinder scan --json` against N simulated V3 cameras that
answer each pass in one burst, in the lab's network namespaces (root needed).

    bench/scan_burst.py N [--passes P] [--runs K] [--stock] [--bare] [--fast]

  --stock  the stock receive buffer: net.core.rmem_max is set to Debian's 212992 for the run
           (and put back after) and the program runs without CAP_NET_ADMIN, so it cannot force
           a larger buffer; the system grants 416 KiB.
  --bare   also runs bench's bare_scan (recvmmsg only, same buffer asked) in the same lab, to
           compare the share of cameras heard in the same number of passes.
  --fast   the cameras are bench's burst_sender (answers sent back to back with sendmmsg)
           instead of the Python simulator, which sends slowly enough for any reader to keep up.

CAMFINDER_BIN: the program (default build/app/camfinder); CAMFINDER_BARE_BIN: the bare receiver
(default build-bench/bench/bare_scan); bench binaries are built with CAMFINDER_BUILD_BENCH=ON. Needs /usr/bin/time (Debian package time) and setpriv.
"""
import argparse, json, os, statistics, subprocess, sys, time
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
os.environ.setdefault("CAMFINDER_BIN", os.path.join(ROOT, "build", "app", "camfinder"))
import netlab
from test_discovery import PROG_ADDR, SIM_ADDRS

RMEM_MAX = "/proc/sys/net/core/rmem_max"
STOCK_RMEM_MAX = "212992"
INTERVAL_MS, WAIT_MS = "3000", "2000"
BENCH_BIN = os.path.join(ROOT, "build-bench", "bench", "bare_scan")


def program_run(lab, passes, stock):
    cmd = ["ip", "netns", "exec", lab.prog, "/usr/bin/time", "-v"]
    if stock:
        cmd += ["setpriv", "--bounding-set=-net_admin", "--inh-caps=-net_admin"]
    cmd += [os.environ["CAMFINDER_BIN"], "scan", "--json", "--passes", str(passes),
            "--interval-ms", INTERVAL_MS, "--wait-ms", WAIT_MS]
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    listed = len(json.loads(r.stdout)["cameras"])
    rss = [int(l.split(":")[1]) for l in r.stderr.splitlines() if "Maximum resident" in l]
    notes = [l for l in r.stderr.splitlines() if l.startswith("camfinder")]
    return listed, rss[0] if rss else None, notes


def bare_run(lab, passes):
    bare = os.environ.get("CAMFINDER_BARE_BIN", BENCH_BIN)
    r = subprocess.run(["ip", "netns", "exec", lab.prog, bare, str(passes), INTERVAL_MS, WAIT_MS],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=True)
    return int(r.stdout.strip())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("n", type=int)
    ap.add_argument("--passes", type=int, default=1)
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--stock", action="store_true")
    ap.add_argument("--bare", action="store_true")
    ap.add_argument("--fast", action="store_true")
    a = ap.parse_args()
    saved = open(RMEM_MAX).read().strip()
    lab = netlab.Lab()
    sender = None
    try:
        if a.stock:
            with open(RMEM_MAX, "w") as f:
                f.write(STOCK_RMEM_MAX)
        seg = lab.add_segment(PROG_ADDR, SIM_ADDRS)
        cams = [{"family": "V3", "mac": "02:%02x:%02x:%02x:00:01" % (i >> 16 & 255, i >> 8 & 255, i & 255),
                 "ip": "10.%d.%d.%d" % (i >> 16 & 255, i >> 8 & 255, i & 255 or 1), "uid": "U%d" % i}
                for i in range(a.n)]
        if a.fast:
            exe = os.path.join(os.path.dirname(os.environ.get("CAMFINDER_BARE_BIN", BENCH_BIN)), "burst_sender")
            sender = subprocess.Popen(["ip", "netns", "exec", seg, exe, str(a.n)])
            time.sleep(0.5)
        else:
            lab.start_sim(seg, {"cameras": cams})
        listed, bare, rss = [], [], []
        for run in range(a.runs):
            start = time.monotonic()
            got, peak, notes = program_run(lab, a.passes, a.stock)
            listed.append(got)
            rss.append(peak)
            line = "run %d: program listed %d of %d, peak RSS %s KiB, %.1f s" % (
                run + 1, got, a.n, peak, time.monotonic() - start)
            if a.bare:
                bare.append(bare_run(lab, a.passes))
                line += "; bare loop heard %d" % bare[-1]
            print(line)
            for note in notes:
                print("   ", note)
        summary = "%d cameras, %d pass(es)%s: program median %d listed" % (
            a.n, a.passes, " at the stock buffer" if a.stock else "", statistics.median(listed))
        if bare:
            summary += ", bare loop median %d" % statistics.median(bare)
        print(summary)
    finally:
        if sender:
            sender.kill()
            sender.wait()
        lab.close()
        with open(RMEM_MAX, "w") as f:
            f.write(saved)


if __name__ == "__main__":
    main()
