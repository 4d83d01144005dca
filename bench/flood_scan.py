#!/usr/bin/env python3
"""`camfinder scan --json` (two passes, a 4 s scan) while bench's burst_sender floods the four
ports with junk, paced at RATE datagrams per second per port, and 100 simulated cameras (25 of
each family) answer; in the lab's network namespaces (root needed).

    bench/flood_scan.py [RATE] [SECONDS]      (default 50000 per port for 5 s)

CAMFINDER_BIN: the program (default build/app/camfinder); the sender is
build-bench/bench/burst_sender (CAMFINDER_BUILD_BENCH=ON). Needs /usr/bin/time.
"""
import json, os, subprocess, sys, time
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
os.environ.setdefault("CAMFINDER_BIN", os.path.join(ROOT, "build", "app", "camfinder"))
import netlab
from test_discovery import PROG_ADDR, SIM_ADDRS

rate = sys.argv[1] if len(sys.argv) > 1 else "50000"
seconds = sys.argv[2] if len(sys.argv) > 2 else "5"
sender = os.path.join(ROOT, "build-bench", "bench", "burst_sender")
lab = netlab.Lab()
try:
    seg = lab.add_segment(PROG_ADDR, SIM_ADDRS)
    lab.start_sim(seg, {"cameras": [{"family": f} for f in ("V", "R3", "V3", "R6") for _ in range(25)]})
    flood = subprocess.Popen(["ip", "netns", "exec", seg, sender, "--flood", rate, seconds,
                              PROG_ADDR.split("/")[0]], stdout=subprocess.PIPE, text=True)
    time.sleep(0.5)
    start = time.monotonic()
    r = subprocess.run(["ip", "netns", "exec", lab.prog, "/usr/bin/time", "-v", os.environ["CAMFINDER_BIN"],
                        "scan", "--json", "--passes", "2", "--interval-ms", "3000", "--wait-ms", "1000"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    elapsed = time.monotonic() - start
    sent = int(flood.communicate()[0].strip() or 0)
    listed = json.loads(r.stdout)["cameras"]
    rss = [l.split(":")[1].strip() for l in r.stderr.splitlines() if "Maximum resident" in l]
    print("flood of %s datagrams (%s/s per port for %s s): %d listed (of 100), peak RSS %s KiB, %.1f s for a 4 s scan"
          % (sent, rate, seconds, len(listed), rss[0] if rss else "?", elapsed))
    print("\n".join("    " + l for l in r.stderr.splitlines() if l.startswith("camfinder")))
finally:
    lab.close()
