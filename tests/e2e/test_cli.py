"""The command line as a user meets it: options checked before anything goes out, failures
reported as failures, values a family cannot carry named, camera text kept off the terminal,
and scans that end in order when interrupted."""

import csv
import io
import json
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import jsondoc  # noqa: E402
import netlab  # noqa: E402
from test_discovery import PROG_ADDR, R3_CAM, R6_CAM, SIM_ADDRS, V3_CAM, V_CAM  # noqa: E402

V_SIM = dict(V_CAM, user="admin", password="admin")
R3_SIM = dict(R3_CAM, user="admin", password="korvo")
V3_SIM = dict(V3_CAM, user="admin", password="")
# A camera whose own gateway text holds terminal escapes and a bidi override.
HOSTILE = dict(V3_CAM, mac="aa:bb:cc:00:11:77", ip="192.168.77.14", name="Evil\x1b]0;owned\x07",
               gateway="\x1b[2J\u202e1.1")


class Cli(unittest.TestCase):
    def setUp(self):
        self.lab = netlab.Lab()
        self.addCleanup(self.lab.close)
        self.seg = self.lab.add_segment(PROG_ADDR, SIM_ADDRS)
        self.sim = self.lab.start_sim(self.seg, {"cameras": [V_SIM, R3_SIM, V3_SIM, R6_CAM,
                                                             HOSTILE]})

    def run_cmd(self, *args, password=None, timeout=60):
        extra = ["--password-stdin"] if password is not None else []
        return self.lab.camfinder(*args, *extra, stdin=(password + "\n")
                                  if password is not None else None, timeout=timeout)

    def sent_anything(self):
        """Whether the program sent any datagram or HTTP request to the cameras."""
        return [e for e in self.sim.entries()
                if e.get("proto") == "http" or (e.get("proto") == "udp"
                                                and e.get("src", "").startswith("10.21"))]

    def v3_requests(self):
        return [e["request_line"] for e in self.sim.entries() if e.get("proto") == "http"]

    def test_bad_options_are_refused_before_anything_is_sent(self):
        cases = [
            (["set", "--family", "V", "--mac", "zz:zz"], 2, "--mac"),
            (["set", "--family", "V", "--mac", ""], 2, "--mac"),
            (["info", "--family", "R3", "--mac", "00:11:22:33:44:55:66"], 2, "--mac"),
            (["set", "--family", "V", "--mac", V_CAM["mac"], "--port", "0"], 2, "1 to 65535"),
            (["set", "--family", "V", "--mac", V_CAM["mac"], "--port", "70000"], 2, "1 to 65535"),
            (["set", "--family", "V3", "--mac", V3_CAM["mac"], "--ip", ""], 2, "IP"),
            (["set", "--family", "V", "--mac", V_CAM["mac"], "--ip", "300.1.1.1"], 2,
             "300.1.1.1"),
            (["set", "--family", "R3", "--mac", R3_CAM["mac"], "--mask", "255.255.0"], 2,
             "Sub Mask"),
            (["set", "--family", "V", "--mac", V_CAM["mac"], "--gateway", "1.2.3.04"], 2,
             "--gateway"),
            (["set", "--family", "V", "--mac", V_CAM["mac"], "--dns1", ""], 2, "--dns1"),
            (["set", "--family", "V", "--mac", V_CAM["mac"], "--password", "admin"], 2,
             "--password-stdin"),
            (["info", "--family", "V", "--mac", V_CAM["mac"], "--password=admin"], 2,
             "--password-stdin"),
            (["scan", "--format", "xml"], 2, "text, json or csv"),
            (["scan", "--json", "--format", "csv"], 2, "contradict"),
            (["set", "--family", "V", "--mac", V_CAM["mac"], "--user", "a" * 14], 2, "--user"),
            (["info", "--family", "V", "--mac", V_CAM["mac"], "--user", "a" * 14], 2, "--user"),
        ]
        for args, status, words in cases:
            with self.subTest(args=args):
                start = time.monotonic()
                result = self.run_cmd(*args)
                self.assertEqual(result.returncode, status, result.stdout + result.stderr)
                self.assertIn(words, result.stderr)
                self.assertLess(time.monotonic() - start, 2, "no discovery was awaited")
        result = self.run_cmd("set", "--family", "V", "--mac", V_CAM["mac"], "--ip", "1.2.3.4",
                              password="0123456789abcd")
        self.assertEqual(result.returncode, 2)
        self.assertIn("password is longer than 13", result.stderr)
        self.assertEqual(self.sent_anything(), [])

    def test_any_mac_spelling_and_the_list_caption_find_the_camera(self):
        for family, mac in [("V", "00-a1-b2-c3-d4-e5"), ("v", "00:A1:B2:C3:D4:E5"),
                            ("Q6", "020000000007"), ("r6", "02-00-00-00-00-07"),
                            ("V3", "AABBCC001122")]:
            with self.subTest(family=family, mac=mac):
                result = self.run_cmd("info", "--family", family, "--mac", mac, "--json",
                                      "--wait-ms", "2000")
                self.assertEqual(result.returncode, 0, result.stderr)
                camera = json.loads(result.stdout)["camera"]
                self.assertEqual(camera["family"], family.upper().replace("Q6", "R6"))
                self.assertEqual(camera["mac"], {"V": "00:a1:b2:c3:d4:e5", "R6": "02:00:00:00:00:07",
                                                 "V3": V3_CAM["mac"]}[camera["family"]])

    def test_values_a_family_cannot_carry_are_named_and_not_sent(self):
        # V3: a name-only change sends nothing and reboots nothing.
        result = self.run_cmd("set", "--family", "V3", "--mac", V3_CAM["mac"], "--name", "X",
                              "--wait-ms", "2000", password="")
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("nothing changed", result.stderr)
        self.assertIn("Name not carried by V3 cameras", result.stderr)
        self.assertEqual(self.v3_requests(), [])
        # V: the command goes out with what it can carry; the rest is named.
        result = self.run_cmd("set", "--family", "V", "--mac", V_CAM["mac"], "--name", "X",
                              "--dns2", "9.9.9.9", "--ip", "192.168.77.51", "--wait-ms", "2000",
                              "--json", password="admin")
        self.assertEqual(result.returncode, 1)
        out = json.loads(result.stdout)
        # What it carried, the camera took: confirmed, and the camera as it answered.
        self.assertEqual(out["outcome"], "confirmed")
        self.assertTrue(out["sent"])
        self.assertTrue(out["confirmed"])
        self.assertEqual(out["confirmation"], "confirmed")
        self.assertEqual(out["differing"], [])
        self.assertEqual(out["seen"]["ip"], "192.168.77.51")
        self.assertEqual(out["notCarried"], ["name", "dns2"])
        self.assertEqual(out["asked"]["ip"], "192.168.77.51")
        self.assertEqual(out["asked"]["family"], "V")

    def test_a_datagram_that_cannot_be_sent_is_a_failure(self):
        # Longer than any UDP datagram can be.
        result = self.run_cmd("set", "--family", "R3", "--mac", R3_CAM["mac"], "--name",
                              "n" * 65600, "--wait-ms", "2000")
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("could not be sent", result.stderr)

    def test_camera_text_cannot_drive_the_terminal(self):
        result = self.run_cmd("scan", "--passes", "1", "--wait-ms", "700")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("\x1b", result.stdout)
        self.assertNotIn("\x07", result.stdout)
        self.assertIn("Evil\\x1b]0;owned\\x07", result.stdout)
        # Its unusable gateway is the camera's own, not something the user typed.
        result = self.run_cmd("set", "--family", "V3", "--mac", HOSTILE["mac"], "--port", "81",
                              "--wait-ms", "2000", password="")
        self.assertEqual(result.returncode, 1)
        self.assertNotIn("\x1b", result.stderr)
        self.assertNotIn("\u202e", result.stderr)
        self.assertIn("camera's own Gateway", result.stderr)
        self.assertIn("\\x1b[2J\\u202e1.1", result.stderr)
        # JSON keeps the text as it is, as valid UTF-8.
        result = self.run_cmd("scan", "--passes", "1", "--wait-ms", "700", "--json")
        entry = [e for e in json.loads(result.stdout)["cameras"] if e["mac"] == HOSTILE["mac"]][0]
        self.assertEqual(entry["gateway"], HOSTILE["gateway"])

    def test_password_typed_at_a_terminal_is_not_echoed(self):
        import pty
        exe = os.environ["CAMFINDER_BIN"]
        pid, fd = pty.fork()
        if pid == 0:
            os.execvp("ip", ["ip", "netns", "exec", self.lab.prog, exe, "set", "--family", "V",
                             "--mac", V_CAM["mac"], "--ip", "192.168.77.52", "--password-stdin",
                             "--wait-ms", "2000"])
        import select
        import signal as signals
        seen = b""

        def read_until(marker, seconds=10):
            nonlocal seen
            deadline = time.monotonic() + seconds
            while marker not in seen and time.monotonic() < deadline:
                ready, _, _ = select.select([fd], [], [], 0.2)
                if not ready:
                    continue
                try:
                    chunk = os.read(fd, 1024)
                except OSError:
                    break
                if not chunk:
                    break
                seen += chunk

        try:
            read_until(b"password: ")
            self.assertIn(b"Camera password: ", seen)
            os.write(fd, b"admin\n")
            read_until(b"sent", 15)
        finally:
            # Never left waiting: a child still running here has failed already.
            try:
                os.kill(pid, signals.SIGKILL)
            except ProcessLookupError:
                pass
            os.waitpid(pid, 0)
            os.close(fd)
        self.assertNotIn(b"admin", seen.split(b"password: ", 1)[1])
        cmd = [d for d in self.sim.datagrams(10000) if len(d) == 84]
        self.assertEqual(len(cmd), 1)
        self.assertEqual(cmd[0][53:58], b"admin")

    def test_help_names_the_default_credentials(self):
        result = self.run_cmd("set", "--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn("R3 user admin, password korvo", result.stdout)
        self.assertIn("R6 none", result.stdout)
        self.assertIn("--wait-ms", result.stdout)
        self.assertNotIn("query answers", result.stdout, "info's own --wait-ms text")
        result = self.run_cmd("info", "--help")
        self.assertIn("user admin, password korvo for every family", result.stdout)
        self.assertIn("query answers", result.stdout)

    def test_every_command_help_names_its_exit_status(self):
        for command, failure in [("scan", "no network interface"), ("set", "camera not found"),
                                 ("info", "the UID not read"), ("adapters", None)]:
            with self.subTest(command=command):
                result = self.run_cmd(command, "--help")
                self.assertEqual(result.returncode, 0)
                self.assertRegex(result.stdout, r"Exit status: 0 done, %s2 usage error" % (
                    r"1 [^\n]*%s[^\n]*, " % failure if failure else ""))

    def test_interrupted_scan_prints_what_it_found(self):
        exe = os.environ["CAMFINDER_BIN"]
        for sig, status in [(signal.SIGINT, 130), (signal.SIGTERM, 143)]:
            with self.subTest(signal=sig):
                proc = subprocess.Popen(["ip", "netns", "exec", self.lab.prog, exe, "scan",
                                         "--passes", "100", "--interval-ms", "200", "--json"],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                time.sleep(1.5)
                proc.send_signal(sig)
                out, err = proc.communicate(timeout=10)
                self.assertEqual(proc.returncode, status, err)
                self.assertIn("00:a1:b2:c3:d4:e5",
                              [e["mac"] for e in json.loads(out)["cameras"]])

    def test_output_cut_short_by_a_pipe_ends_quietly(self):
        exe = os.environ["CAMFINDER_BIN"]
        result = subprocess.run(["sh", "-c", "ip netns exec %s %s scan --passes 1 --wait-ms 700 "
                                 "--json | head -c 10" % (self.lab.prog, exe)],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                timeout=30)
        self.assertEqual(result.stdout, "{\"schema\":")
        self.assertEqual(result.stderr, "")

    def test_json_of_every_command_is_what_its_document_says(self):
        documents = []
        result = self.run_cmd("scan", "--passes", "1", "--wait-ms", "700", "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        documents.append(("scan", json.loads(result.stdout)))
        for family, mac in [("R6", R6_CAM["mac"]), ("V3", V3_CAM["mac"])]:
            result = self.run_cmd("info", "--family", family, "--mac", mac, "--json",
                                  "--wait-ms", "2000")
            self.assertEqual(result.returncode, 0, result.stderr)
            documents.append(("info", json.loads(result.stdout)))
        result = self.run_cmd("set", "--family", "R3", "--mac", R3_CAM["mac"], "--port", "82",
                              "--wait-ms", "2000", "--json", password="korvo")
        self.assertEqual(result.returncode, 0, result.stderr)
        documents.append(("set", json.loads(result.stdout)))
        result = self.run_cmd("adapters", "--json")
        documents.append(("adapters", json.loads(result.stdout)))
        secrets = {R3_SIM["ddns_passwd"], R6_CAM["ddns_pwd"], R6_CAM["pppoe_pwd"]}
        for name, document in documents:
            with self.subTest(document=name):
                self.assertEqual(document["schema"], 1)
                self.assertEqual(jsondoc.faults(document, name), [])
                self.assertEqual(secrets & set(jsondoc.strings(document)), set())
        scan, r6, v3, set_result = (d for _, d in documents[:4])
        self.assertEqual(len(scan["cameras"]), 5)
        # Each value means what its name says, whatever field the family keeps it in.
        self.assertEqual((r6["camera"]["webVersion"], r6["camera"]["firmware"],
                          r6["camera"]["serial"], r6["camera"]["dhcp"]),
                         ("WEB-4.5", "SW-1.2.3", "0102030405060a", True))
        by_family = {c["family"]: c for c in scan["cameras"] if c["mac"] != HOSTILE["mac"]}
        self.assertEqual((by_family["R3"]["deviceId"], by_family["R3"]["model"]),
                         (R3_CAM["device_id"], R3_CAM["model"]))
        self.assertEqual(by_family["V3"]["uid"], V3_CAM["uid"])
        self.assertEqual(v3["camera"]["mac"], V3_CAM["mac"])
        self.assertEqual(set_result["asked"]["httpPort"], 82)
        self.assertEqual((set_result["sent"], set_result["confirmed"], set_result["confirmation"],
                          set_result["seen"]["httpPort"]), (True, True, "confirmed", 82))
        # The raw records stay for debugging, still without the secrets.
        result = self.run_cmd("scan", "--passes", "1", "--wait-ms", "700", "--raw")
        raw = json.loads(result.stdout)
        self.assertEqual(sorted(e["type"] for e in raw), [" V3", " V3", "Q6", "R3", "V"])
        result = self.run_cmd("info", "--family", "R6", "--mac", R6_CAM["mac"], "--raw",
                              "--wait-ms", "2000")
        raw.append(json.loads(result.stdout))
        self.assertEqual(raw[-1]["szPwd"], R6_CAM["web_version"])
        self.assertEqual(secrets & set(jsondoc.strings(raw)), set())
        self.assertFalse({"szDDnsPwd", "szPPPoePwd"} & set(raw[-1]))

    def test_csv_reads_back_into_the_same_columns(self):
        result = self.run_cmd("scan", "--passes", "1", "--wait-ms", "700", "--format", "csv")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "", "no progress when standard error is no terminal")
        rows = list(csv.reader(io.StringIO(result.stdout, newline="")))
        self.assertEqual(rows[0], list(jsondoc.documented()["Camera object"]))
        cameras = {row[rows[0].index("mac")]: dict(zip(rows[0], row)) for row in rows[1:]}
        self.assertEqual(len(cameras), 5)
        self.assertEqual(cameras[HOSTILE["mac"]]["name"], HOSTILE["name"])
        self.assertEqual(cameras["00:a1:b2:c3:d4:e5"]["name"], "Câmera 1")
        self.assertEqual(cameras[V3_CAM["mac"]]["dhcp"], "")

    def test_scan_shows_its_progress_at_a_terminal(self):
        import pty
        exe = os.environ["CAMFINDER_BIN"]
        leader, follower = pty.openpty()
        try:
            proc = subprocess.Popen(["ip", "netns", "exec", self.lab.prog, exe, "scan",
                                     "--passes", "2", "--interval-ms", "500", "--wait-ms", "500",
                                     "--json"], stdout=subprocess.PIPE, stderr=follower)
            os.close(follower)
            out, _ = proc.communicate(timeout=30)
            shown = b""
            while True:
                try:
                    chunk = os.read(leader, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                shown += chunk
        finally:
            os.close(leader)
        self.assertEqual(proc.returncode, 0)
        self.assertIn(b"pass 1 of 2", shown)
        self.assertIn(b"pass 2 of 2, 5 cameras so far", shown)
        self.assertEqual(len(json.loads(out)["cameras"]), 5, "standard output stays the document")


class Surroundings(unittest.TestCase):
    def setUp(self):
        self.lab = netlab.Lab()
        self.addCleanup(self.lab.close)

    def test_no_interface_up_is_said(self):
        result = self.lab.camfinder("scan", "--passes", "1", "--wait-ms", "0")
        self.assertEqual(result.returncode, 1)
        self.assertIn("no IPv4 network interface is up", result.stderr)
        self.assertEqual(result.stdout, "")

    def test_a_pass_without_any_answer_points_at_the_firewall(self):
        seg = self.lab.add_segment(PROG_ADDR, SIM_ADDRS)
        self.lab.start_sim(seg, {"cameras": []})
        result = self.lab.camfinder("scan", "--passes", "2", "--interval-ms", "300", "--wait-ms", "300")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("a firewall may be dropping the answers", result.stderr)
        self.assertIn("ufw allow camfinder", result.stderr)
        self.assertEqual(result.stderr.count("a firewall may be"), 1, "said once, not every pass")

    def test_ports_held_by_another_copy_are_explained(self):
        self.lab.add_segment(PROG_ADDR, SIM_ADDRS)
        exe = os.environ["CAMFINDER_BIN"]
        first = subprocess.Popen(["ip", "netns", "exec", self.lab.prog, exe, "scan", "--passes",
                                  "1", "--wait-ms", "5000"], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(first.wait)
        self.addCleanup(first.kill)
        time.sleep(1)
        result = self.lab.camfinder("scan", "--passes", "1", "--wait-ms", "0")
        self.assertEqual(result.returncode, 1)
        self.assertIn("another copy of camfinder", result.stderr)


if __name__ == "__main__":
    netlab.main()
