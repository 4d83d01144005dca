"""Network namespaces for end-to-end tests.

The program runs in a namespace of its own with one address per link; each camera simulator
runs in another namespace, joined to the program's by a veth pair, on an address in a different
subnet -- exactly like cameras left with foreign addresses on a LAN. Nothing leaves the
namespaces a lab makes.
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SIM = os.path.join(HERE, "..", "sim", "camsim.py")


def have_privileges():
    return os.geteuid() == 0


def reexec_in_user_namespace():
    """Without root, run this test file again as root of a fresh user namespace, with a private
    /run so `ip netns` can keep its files. Returns only when that is not possible."""
    if have_privileges() or os.environ.get("CAMFINDER_IN_USERNS"):
        return
    unshare = shutil.which("unshare")
    if not unshare:
        return
    env = dict(os.environ, CAMFINDER_IN_USERNS="1")
    script = 'mount -t tmpfs tmpfs /run && exec "$@"'
    rc = subprocess.call([unshare, "--user", "--map-root-user", "--mount", "--net",
                          "sh", "-c", script, "sh", sys.executable] + sys.argv, env=env)
    sys.exit(rc)


def can_make_namespaces():
    probe = "cfprobe%d" % os.getpid()
    ok = run("ip", "netns", "add", probe, check=False).returncode == 0
    run("ip", "netns", "del", probe, check=False)
    return ok


def main():
    """Runs the calling test module as root, or as root of a user namespace; skipped (77) where
    network namespaces cannot be made at all."""
    import unittest
    reexec_in_user_namespace()
    if not have_privileges() or not shutil.which("ip") or not can_make_namespaces():
        print("SKIPPED: end-to-end tests need network namespaces (root, or unprivileged user "
              "namespaces, and iproute2)")
        sys.exit(77)
    unittest.main(module="__main__", verbosity=2)


def run(*cmd, check=True):
    return subprocess.run(list(cmd), check=check, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True)


class Lab:
    """One program namespace and any number of camera segments."""

    def __init__(self):
        tag = "%d%d" % (os.getpid() % 100000, int(time.time() * 1000) % 1000)
        self.tag = tag
        self.prog = "cfp" + tag
        self.namespaces = [self.prog]
        self.segments = []
        self.sims = []
        self.tmp = tempfile.mkdtemp(prefix="camfinder-e2e-")
        run("ip", "netns", "add", self.prog)
        self.ns(self.prog, "ip", "link", "set", "lo", "up")

    def ns(self, name, *cmd, check=True):
        return run("ip", "netns", "exec", name, *cmd, check=check)

    def add_segment(self, prog_addr, sim_addrs):
        """A veth link from the program's namespace to a new camera namespace. prog_addr and
        the sim addresses are "a.b.c.d/len"; the first sim address is the namespace's own, the
        others are the cameras' (for their web pages)."""
        index = len(self.segments)
        sim_ns = "cfs%s%d" % (self.tag, index)
        here, there = "cfa%s%d" % (self.tag, index), "cfb%s%d" % (self.tag, index)
        run("ip", "netns", "add", sim_ns)
        self.namespaces.append(sim_ns)
        run("ip", "link", "add", here, "type", "veth", "peer", "name", there)
        run("ip", "link", "set", here, "netns", self.prog)
        run("ip", "link", "set", there, "netns", sim_ns)
        self.ns(self.prog, "ip", "addr", "add", prog_addr, "dev", here)
        self.ns(self.prog, "ip", "link", "set", here, "up")
        self.ns(sim_ns, "ip", "link", "set", "lo", "up")
        for addr in sim_addrs:
            self.ns(sim_ns, "ip", "addr", "add", addr, "dev", there)
        self.ns(sim_ns, "ip", "link", "set", there, "up")
        # Cameras answer by limited broadcast and multicast; both need a way out.
        self.ns(sim_ns, "ip", "route", "add", "default", "dev", there)
        # The PC reaches mis-addressed cameras on the link directly (as after adding a route).
        for addr in sim_addrs[:1]:
            net = addr.split("/")[0].rsplit(".", 1)[0] + ".0/" + addr.split("/")[1]
            self.ns(self.prog, "ip", "route", "add", net, "dev", here)
        self.segments.append(sim_ns)
        return sim_ns

    def start_sim(self, sim_ns, config):
        index = len(self.sims)
        cfg = os.path.join(self.tmp, "sim%d.json" % index)
        log = os.path.join(self.tmp, "sim%d.log" % index)
        ready = os.path.join(self.tmp, "sim%d.ready" % index)
        with open(cfg, "w") as f:
            json.dump(config, f)
        proc = subprocess.Popen(["ip", "netns", "exec", sim_ns, sys.executable, SIM, cfg,
                                 "--log", log, "--ready", ready],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        deadline = time.time() + 15
        while not os.path.exists(ready):
            if proc.poll() is not None or time.time() > deadline:
                proc.kill()
                raise RuntimeError("camera simulator did not start: %s" % proc.stderr.read())
            time.sleep(0.05)
        sim = Sim(proc, log)
        self.sims.append(sim)
        return sim

    def camfinder(self, *args, stdin=None, timeout=60):
        exe = os.environ["CAMFINDER_BIN"]
        return subprocess.run(["ip", "netns", "exec", self.prog, exe] + list(args), input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=timeout)

    def run_in_prog(self, *cmd, timeout=120, env=None):
        return subprocess.run(["ip", "netns", "exec", self.prog] + list(cmd),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=timeout, env=env)

    def close(self):
        for sim in self.sims:
            sim.stop()
        for name in reversed(self.namespaces):
            run("ip", "netns", "del", name, check=False)
        shutil.rmtree(self.tmp, ignore_errors=True)


class Sim:
    def __init__(self, proc, log):
        self.proc = proc
        self.log = log

    def entries(self):
        out = []
        if not os.path.exists(self.log):
            return out
        with open(self.log) as f:
            for line in f:
                line = line.strip()
                if line:
                    out.append(json.loads(line))
        return out

    def datagrams(self, port):
        """Datagrams the program sent to this port (the program's links are 10.21x.0.0/16;
        the simulator also hears its own broadcast answers)."""
        return [bytes.fromhex(e["hex"]) for e in self.entries()
                if e.get("proto") == "udp" and e.get("port") == port
                and e.get("src", "").startswith("10.21")]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.proc.stderr:
            self.proc.stderr.close()
