#!/usr/bin/env python3
"""Peak memory and completeness of `camfinder scan --json` against N simulated V3 cameras that
answer each pass in one burst, in the lab's network namespaces (root needed).

    bench/scan_burst.py N [PASSES]      (CAMFINDER_BIN: the binary, default build/app/camfinder;
                                         needs /usr/bin/time, Debian package time)
"""
import json, os, subprocess, sys, time
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
os.environ.setdefault("CAMFINDER_BIN", os.path.join(ROOT, "build", "app", "camfinder"))
import netlab
from test_discovery import PROG_ADDR, SIM_ADDRS
n = int(sys.argv[1])
passes = sys.argv[2] if len(sys.argv) > 2 else "1"
lab = netlab.Lab()
try:
    seg = lab.add_segment(PROG_ADDR, SIM_ADDRS)
    cams = [{"family": "V3", "mac": "02:%02x:%02x:%02x:00:01" % (i >> 16 & 255, i >> 8 & 255, i & 255),
             "ip": "10.%d.%d.%d" % (i >> 16 & 255, i >> 8 & 255, i & 255 or 1), "uid": "U%d" % i} for i in range(n)]
    lab.start_sim(seg, {"cameras": cams})
    start = time.monotonic()
    r = subprocess.run(["ip", "netns", "exec", lab.prog, "/usr/bin/time", "-v", os.environ["CAMFINDER_BIN"], "scan", "--json",
                        "--passes", passes, "--interval-ms", "3000", "--wait-ms", "2000"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    entries = json.loads(r.stdout)
    rss = [l for l in r.stderr.splitlines() if "Maximum resident" in l]
    print(n, "cameras, passes", passes, "listed", len(entries), rss, "elapsed %.1f" % (time.monotonic() - start))
    print("\n".join(l for l in r.stderr.splitlines() if l.startswith("camfinder")))
finally:
    lab.close()
