#!/usr/bin/env python3
"""Checks what an installation of camfinder puts on a machine, in one of two ways:

    check_install.py --build BUILD_DIR   installs BUILD_DIR (already built) into a temporary
                                         root with `cmake --install` and checks that tree
    check_install.py --deb FILE.deb      unpacks the Debian package and checks it, control
                                         fields included

Either way the tree must hold the binary, the desktop entry, the AppStream metainfo, the icons,
the firewall profiles, the man page, the changelog and the copyright file, named by one
application id and agreeing with the version the binary prints. Nothing here opens a socket:
the binary is only asked for --version and each command's --help.
"""

import argparse
import configparser
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from datetime import date, datetime

# The UDP ports the program's sockets are bound to (SessionPorts::standard): the cameras' answers
# come back to them, so the firewall profiles open exactly these.
LOCAL_UDP_PORTS = {3565, 8002, 8600, 10111, 10113}
COMMANDS = ["scan", "set", "info", "adapters"]
ICON_SIZES = [48, 256]


class Tree:
    """An installed tree: root is what / would be, prefix the installation prefix under it."""

    def __init__(self, root, prefix, sysconfdir):
        self.root = root
        self.prefix = prefix.strip("/")
        self.sysconfdir = sysconfdir

    def path(self, relative):
        return os.path.join(self.root, self.prefix, relative)

    def etc(self, relative):
        if os.path.isabs(self.sysconfdir):
            return os.path.join(self.root, self.sysconfdir.strip("/"), relative)
        return os.path.join(self.root, self.prefix, self.sysconfdir, relative)


class Checks:
    def __init__(self, tree):
        self.tree = tree
        self.app_id = None
        self.version = None

    # -- helpers ------------------------------------------------------------------------------

    def binary(self):
        return self.tree.path("bin/camfinder")

    def run(self, *args):
        result = subprocess.run([self.binary(), *args], capture_output=True, text=True,
                                timeout=30, stdin=subprocess.DEVNULL)
        if result.returncode != 0:
            raise AssertionError(f"camfinder {' '.join(args)} exited {result.returncode}: "
                                 f"{result.stderr.strip()}")
        return result.stdout

    def expected_files(self):
        p = self.tree.path
        files = [
            p("bin/camfinder"),
            p(f"share/applications/{self.app_id}.desktop"),
            p(f"share/metainfo/{self.app_id}.metainfo.xml"),
            p(f"share/icons/hicolor/scalable/apps/{self.app_id}.svg"),
            p("share/man/man1/camfinder.1.gz"),
            p("share/doc/camfinder/changelog.gz"),
            p("share/doc/camfinder/copyright"),
            p("lib/firewalld/services/camfinder.xml"),
            self.tree.etc("ufw/applications.d/camfinder"),
        ]
        files += [p(f"share/icons/hicolor/{n}x{n}/apps/{self.app_id}.png") for n in ICON_SIZES]
        return files

    # -- checks, in order ---------------------------------------------------------------------

    def check_app_id(self):
        folder = self.tree.path("share/applications")
        entries = sorted(f for f in os.listdir(folder) if f.endswith(".desktop"))
        if len(entries) != 1:
            raise AssertionError(f"expected one desktop entry in {folder}, found {entries}")
        self.app_id = entries[0][: -len(".desktop")]
        parts = self.app_id.split(".")
        if len(parts) < 3 or not all(re.fullmatch(r"[A-Za-z][A-Za-z0-9_]*", x) for x in parts):
            raise AssertionError(f"'{self.app_id}' is not a reverse-DNS application id")

    def check_files(self):
        missing = [f for f in self.expected_files() if not os.path.isfile(f)]
        if missing:
            raise AssertionError("missing: " + ", ".join(os.path.relpath(f, self.tree.root)
                                                          for f in missing))
        for f in self.expected_files():
            mode = os.stat(f).st_mode & 0o777
            want = 0o755 if f == self.binary() else 0o644
            if mode != want:
                raise AssertionError(f"{os.path.relpath(f, self.tree.root)} has mode "
                                     f"{mode:o}, not {want:o}")

    def check_version(self):
        out = self.run("--version").strip()
        match = re.fullmatch(r"camfinder (\d+\.\d+\.\d+)", out)
        if not match:
            raise AssertionError(f"--version printed {out!r}")
        self.version = match.group(1)
        first = self.run("--help").splitlines()[0]
        if first != f"camfinder {self.version}":
            raise AssertionError(f"--help starts with {first!r}, --version says {self.version}")

    def check_desktop_entry(self):
        parser = configparser.ConfigParser(interpolation=None, strict=True)
        parser.optionxform = str
        parser.read(self.tree.path(f"share/applications/{self.app_id}.desktop"), encoding="utf-8")
        entry = parser["Desktop Entry"]
        expected = {"Type": "Application", "Exec": "camfinder", "Icon": self.app_id,
                    "Terminal": "false", "StartupWMClass": "camfinder"}
        for key, value in expected.items():
            if entry.get(key) != value:
                raise AssertionError(f"{key}={entry.get(key)!r}, expected {value!r}")
        for key in ["Name", "GenericName", "Comment", "Keywords"]:
            if not entry.get(key, "").strip():
                raise AssertionError(f"{key} is missing or empty")
        categories = [c for c in entry.get("Categories", "").split(";") if c]
        if not {"Network", "Utility"} <= set(categories):
            raise AssertionError(f"Categories={entry.get('Categories')!r}")

    def check_metainfo(self):
        root = ET.parse(self.tree.path(f"share/metainfo/{self.app_id}.metainfo.xml")).getroot()
        if root.tag != "component" or root.get("type") != "desktop-application":
            raise AssertionError(f"root element {root.tag} type={root.get('type')}")
        texts = {
            "id": self.app_id,
            "launchable": f"{self.app_id}.desktop",
            "project_license": "MIT",
            "provides/binary": "camfinder",
        }
        for path, value in texts.items():
            found = root.findtext(path)
            if found != value:
                raise AssertionError(f"<{path}> is {found!r}, expected {value!r}")
        for path in ["name", "summary", "metadata_license", "description/p", "content_rating"]:
            if root.find(path) is None:
                raise AssertionError(f"no <{path}>")
        if root.find("launchable").get("type") != "desktop-id":
            raise AssertionError("the launchable is not a desktop-id")
        releases = root.findall("releases/release")
        if not releases or releases[0].get("version") != self.version:
            raise AssertionError(f"newest release is {releases[0].get('version') if releases else None}, "
                                 f"the binary is {self.version}")
        date.fromisoformat(releases[0].get("date"))

    def check_icons(self):
        for size in ICON_SIZES:
            path = self.tree.path(f"share/icons/hicolor/{size}x{size}/apps/{self.app_id}.png")
            with open(path, "rb") as f:
                head = f.read(24)
            if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
                raise AssertionError(f"{path} is not a PNG")
            width, height = struct.unpack(">II", head[16:24])
            if (width, height) != (size, size):
                raise AssertionError(f"{size}x{size} icon is {width}x{height}")
        svg = ET.parse(self.tree.path(f"share/icons/hicolor/scalable/apps/{self.app_id}.svg"))
        root = svg.getroot()
        if root.tag != "{http://www.w3.org/2000/svg}svg":
            raise AssertionError(f"the scalable icon's root is {root.tag}")
        box = [float(v) for v in root.get("viewBox", "").split()]
        if len(box) != 4 or box[2] != box[3]:
            raise AssertionError(f"the scalable icon's viewBox {root.get('viewBox')!r} is not square")

    def check_firewalld_service(self):
        root = ET.parse(self.tree.path("lib/firewalld/services/camfinder.xml")).getroot()
        if root.tag != "service" or not root.findtext("short"):
            raise AssertionError("not a firewalld service with a short name")
        ports = set()
        for port in root.findall("port"):
            if port.get("protocol") != "udp":
                raise AssertionError(f"port {port.get('port')} is {port.get('protocol')}")
            ports.add(int(port.get("port")))
        if ports != LOCAL_UDP_PORTS or len(root.findall("port")) != len(LOCAL_UDP_PORTS):
            raise AssertionError(f"opens {sorted(ports)}, expected {sorted(LOCAL_UDP_PORTS)}")

    def check_ufw_profile(self):
        parser = configparser.ConfigParser(interpolation=None, strict=True)
        parser.read(self.tree.etc("ufw/applications.d/camfinder"), encoding="utf-8")
        if parser.sections() != ["camfinder"]:
            raise AssertionError(f"profiles {parser.sections()}, expected ['camfinder']")
        profile = parser["camfinder"]
        for key in ["title", "description", "ports"]:
            if not profile.get(key):
                raise AssertionError(f"no {key}")
        ports = set()
        # ufw's forms: "a,b,c/udp" and "a/udp|b/udp".
        for group in profile["ports"].split("|"):
            numbers, _, protocol = group.partition("/")
            if protocol != "udp":
                raise AssertionError(f"'{group}' is not udp")
            ports.update(int(n) for n in numbers.split(","))
        if ports != LOCAL_UDP_PORTS:
            raise AssertionError(f"opens {sorted(ports)}, expected {sorted(LOCAL_UDP_PORTS)}")

    def check_man_page(self):
        path = self.tree.path("share/man/man1/camfinder.1.gz")
        self.check_plain_gzip(path)
        with gzip.open(path, "rt", encoding="utf-8") as f:
            page = f.read()
        header = re.search(r'^\.TH CAMFINDER 1 "[^"]*" "camfinder ([^"]+)"', page, re.M)
        if not header or header.group(1) != self.version:
            raise AssertionError(f".TH names {header.group(1) if header else None}, "
                                 f"the binary is {self.version}")
        # Every option a command's --help lists is described on the page.
        undocumented = []
        for command in COMMANDS:
            if f"\n.TP\n.B {command}\n" not in page:
                undocumented.append(command)
            for option in re.findall(r"^\s+(?:-\w, )?--([\w-]+)", self.run(command, "--help"), re.M):
                if "\\-\\-" + option.replace("-", "\\-") not in page:
                    undocumented.append(f"{command} --{option}")
        if undocumented:
            raise AssertionError("not on the man page: " + ", ".join(undocumented))

    def check_changelog(self):
        path = self.tree.path("share/doc/camfinder/changelog.gz")
        self.check_plain_gzip(path)
        with gzip.open(path, "rt", encoding="utf-8") as f:
            text = f.read()
        top = re.match(r"camfinder \(([^)]+)\) \S+; urgency=\w+\n", text)
        if not top or top.group(1) != self.version:
            raise AssertionError(f"newest entry is {top.group(1) if top else None}, "
                                 f"the binary is {self.version}")
        trailer = re.search(r"^ -- .+ <[^>]+>  (.+)$", text, re.M)
        if not trailer:
            raise AssertionError("no trailer line")
        stamp = trailer.group(1)
        parsed = datetime.strptime(stamp, "%a, %d %b %Y %H:%M:%S %z")
        if parsed.strftime("%a") != stamp[:3]:
            raise AssertionError(f"{stamp}: that day is a {parsed.strftime('%a')}")

    def check_copyright(self):
        with open(self.tree.path("share/doc/camfinder/copyright"), encoding="utf-8") as f:
            text = f.read()
        if "License: MIT" not in text or "Permission is hereby granted" not in text:
            raise AssertionError("the copyright file lacks the MIT license")

    @staticmethod
    def check_plain_gzip(path):
        # Compressed with -9 -n: no file name and no time stamp in the header.
        with open(path, "rb") as f:
            head = f.read(10)
        flags, mtime = head[3], struct.unpack("<I", head[4:8])[0]
        if head[:2] != b"\x1f\x8b" or flags & 0x08 or mtime != 0:
            raise AssertionError(f"{os.path.basename(path)} carries a name or time stamp")
        if head[8] != 2:
            raise AssertionError(f"{os.path.basename(path)} is not compressed at the best level")

    def all(self):
        return [self.check_app_id, self.check_files, self.check_version,
                self.check_desktop_entry, self.check_metainfo, self.check_icons,
                self.check_firewalld_service, self.check_ufw_profile, self.check_man_page,
                self.check_changelog, self.check_copyright]


class DebChecks(Checks):
    def __init__(self, tree, deb, control_dir):
        super().__init__(tree)
        self.deb = deb
        self.control_dir = control_dir

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", self.deb, name], capture_output=True,
                              text=True, check=True).stdout.strip()

    def check_control(self):
        if self.field("Version") != self.version:
            raise AssertionError(f"Version {self.field('Version')}, the binary is {self.version}")
        architecture = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                                      text=True, check=True).stdout.strip()
        expected = {"Package": "camfinder", "Section": "net", "Architecture": architecture}
        for name, value in expected.items():
            if self.field(name) != value:
                raise AssertionError(f"{name}: {self.field(name)!r}, expected {value!r}")
        if not re.fullmatch(r".+ <[^@\s]+@[^>\s]+>", self.field("Maintainer")):
            raise AssertionError(f"Maintainer: {self.field('Maintainer')!r}")
        depends = {d.split()[0] for d in self.field("Depends").split(", ")}
        wanted = {"qt6-qpa-plugins", "libqt6core6", "libqt6gui6", "libqt6network6",
                  "libqt6widgets6", "libc6"}
        if not wanted <= depends:
            raise AssertionError(f"Depends lacks {sorted(wanted - depends)}")
        with open(os.path.join(self.control_dir, "conffiles"), encoding="utf-8") as f:
            conffiles = f.read().split()
        if conffiles != ["/etc/ufw/applications.d/camfinder"]:
            raise AssertionError(f"conffiles {conffiles}")

    def all(self):
        return super().all() + [self.check_control]


def sysconfdir_of(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("CMAKE_INSTALL_SYSCONFDIR:"):
                return line.split("=", 1)[1].strip()
    return "etc"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--build", help="a built build directory")
    source.add_argument("--deb", help="a Debian package")
    args = parser.parse_args()

    tmp = tempfile.mkdtemp(prefix="camfinder-install-")
    try:
        root = os.path.join(tmp, "root")
        if args.build:
            # DESTDIR keeps an absolute sysconfdir (a package build's /etc) inside the tree too.
            subprocess.run(["cmake", "--install", args.build, "--prefix", "/usr"], check=True,
                           stdout=subprocess.DEVNULL, env=dict(os.environ, DESTDIR=root))
            checks = Checks(Tree(root, "/usr", sysconfdir_of(args.build)))
        else:
            subprocess.run(["dpkg-deb", "--extract", args.deb, root], check=True)
            control = os.path.join(tmp, "control")
            subprocess.run(["dpkg-deb", "--control", args.deb, control], check=True)
            checks = DebChecks(Tree(root, "/usr", "/etc"), args.deb, control)

        passed = failed = 0
        for check in checks.all():
            name = check.__name__[len("check_"):]
            try:
                check()
            except (AssertionError, OSError, ValueError, KeyError, ET.ParseError,
                    subprocess.SubprocessError) as error:
                failed += 1
                print(f"FAIL {name}: {error}")
                if checks.app_id is None or (checks.version is None and name == "version"):
                    break  # the rest names files by these
            else:
                passed += 1
                print(f"ok   {name}")
        print(f"{passed} passed, {failed} failed")
        return 1 if failed else 0
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
