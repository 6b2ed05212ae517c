#!/usr/bin/python3
"""The split of the install scripts, on a fresh Debian machine as apt would install it there.

scripts/install-deps.sh installs what building and running the programs and the demonstration
need, scripts/install-test-deps.sh what the tests need besides. A new user runs only the first,
so its packages must bring no test package and no service, and even a developer's machine must
be left without a new service by the second (Debian's apache2, for one, runs a web server on
port 80; the tests take its binary, apache2-bin).

Nothing is installed or downloaded: apt-get simulates both installations on a fresh machine (a
package state holding only Debian's required packages and what they depend on), which gives the
packages each script would really bring, recommendations left out as the scripts leave them
out. What a package holds is read from dpkg's record of it, or from apt's cache of the .deb;
test.sh installs both sets before the tests run, so every package is found there.

Usage: dependency_sets_test.py SCRIPTS_DIR
       dependency_sets_test.py --accepted   (the accepted service files, one a line, for
                                             scripts/check-deps-debootstrap.sh)
"""
import os
import re
import subprocess
import sys
import tempfile

SKIPPED = 77  # ctest's SKIP_RETURN_CODE for this test

# Files through which a package runs something without being asked: system units, init scripts,
# cron jobs, user units enabled for every user, programs started at every desktop login.
SERVICE_FILE = re.compile(
    r"^(/usr)?/lib/systemd/system/[^/]+\.(service|socket|timer|path)$"
    r"|^/etc/init\.d/[^/]+$"
    r"|^/etc/cron\.(d|hourly|daily|weekly|monthly)/[^/]+$"
    r"|^(/usr)?/lib/systemd/user/[^/]+\.wants/[^/]+$"
    r"|^/etc/systemd/(system|user)/"
    r"|^/etc/xdg/autostart/[^/]+\.desktop$")

# The few such files that are accepted, and why: none of them leaves a server running.
ACCEPTED = {
    ("procps", "/etc/init.d/procps"):
        "applies sysctl.conf once at boot (systemd's own systemd-sysctl does it instead)",
    ("x11-common", "/etc/init.d/x11-common"):
        "makes /tmp/.X11-unix once at boot (systemd masks it)",
    ("at-spi2-core", "/etc/xdg/autostart/at-spi-dbus-bus.desktop"):
        "the accessibility bus of a desktop session, which the end-to-end tests drive",
    # lintian reads manual pages through man, so its package brings man-db along.
    ("man-db", "/etc/cron.daily/man-db"): "rebuilds the manual pages' index, then ends",
    ("man-db", "/etc/cron.weekly/man-db"): "rebuilds the manual pages' index, then ends",
    ("man-db", "/lib/systemd/system/man-db.service"): "rebuilds the manual pages' index, then ends",
    ("man-db", "/lib/systemd/system/man-db.timer"): "starts man-db.service once a day",
}

# Packages the tests use that the build's own packages bring anyway, and through what.
BROUGHT_BY_THE_BUILD = {
    "python3": "qt6-base-dev depends on libvulkan-dev, which depends on python3",
}

INST_LINE = re.compile(r"^Inst (\S+) (?:\[\S+\] )?\((\S+) .*\[(\S+)\]\)")


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def script_packages(scripts, name):
    return run("bash", os.path.join(scripts, name), "--list").split()


class FreshMachine:
    """apt's view of a machine on which only Debian's required packages are installed."""

    def __init__(self, folder):
        self.folder = folder
        self.status = os.path.join(folder, "status")
        open(self.status, "w").close()
        self.base = set()
        self.available = {}
        for record in run("apt-cache", *self.options(), "dumpavail").split("\n\n"):
            match = re.match(r"Package: (\S+)", record)
            if match:
                self.available[match.group(1)] = record
        required = [name for name, record in self.available.items()
                    if re.search(r"^(Priority: required|Essential: yes)$", record, re.M)]
        if not required:
            return
        self.base = set(self.install(required)) | set(required)
        with open(self.status, "w") as status:
            for name in sorted(self.base):
                status.write(self.available[name].replace(
                    "\n", "\nStatus: install ok installed\n", 1) + "\n\n")

    def options(self):
        """apt's options for this machine. Its caches are kept in the folder: parsing the
        package lists once instead of at every call makes the check several times faster."""
        options = {
            "Dir::State::status": self.status,
            "Dir::State::extended_states": os.path.join(self.folder, "extended_states"),
            "Dir::Cache::pkgcache": os.path.join(self.folder, "pkgcache.bin"),
            "Dir::Cache::srcpkgcache": os.path.join(self.folder, "srcpkgcache.bin"),
            "Debug::NoLocking": "1",
            "APT::Install-Recommends": "false",
        }
        return [word for key, value in options.items() for word in ("-o", key + "=" + value)]

    def install(self, packages):
        """The packages apt would install for PACKAGES: {name: (version, architecture)}."""
        result = subprocess.run(["apt-get", "-s", *self.options(), "install", *packages],
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise SystemExit("apt-get cannot install %s:\n%s%s"
                             % (" ".join(packages), result.stdout[-3000:], result.stderr))
        installed = {}
        for line in result.stdout.splitlines():
            match = INST_LINE.match(line)
            if match:
                installed[match.group(1)] = (match.group(2), match.group(3))
        return installed


def package_files(name, version, architecture):
    """The paths a package installs, from dpkg's record or apt's cached .deb; None if neither."""
    for record in (name, "%s:%s" % (name, architecture)):
        path = "/var/lib/dpkg/info/%s.list" % record
        if os.path.exists(path):
            with open(path, encoding="utf-8", errors="replace") as listing:
                return [line.rstrip("\n") for line in listing]
    deb = "/var/cache/apt/archives/%s_%s_%s.deb" % (name, version.replace(":", "%3a"),
                                                      architecture)
    if os.path.exists(deb):
        paths = []
        for line in run("dpkg-deb", "-c", deb).splitlines():
            path = line.split(None, 5)[5].split(" -> ")[0]
            paths.append(path[1:] if path.startswith("./") else path)
        return paths
    return None


def services(packages):
    """The service files of PACKAGES that are not accepted, and the packages not inspected."""
    found, accepted, unknown = [], [], []
    for name, (version, architecture) in sorted(packages.items()):
        files = package_files(name, version, architecture)
        if files is None:
            unknown.append(name)
            continue
        for path in files:
            if not SERVICE_FILE.match(path) or os.path.realpath(path) == "/dev/null":
                continue
            reason = ACCEPTED.get((name, path))
            (accepted if reason else found).append("%s: %s%s" % (
                name, path, " (%s)" % reason if reason else ""))
    return found, accepted, unknown


def main():
    if sys.argv[1] == "--accepted":
        print("\n".join(path for _, path in ACCEPTED))
        return 0
    scripts = sys.argv[1]
    build = script_packages(scripts, "install-deps.sh")
    tests = script_packages(scripts, "install-test-deps.sh")
    failures = []
    both = sorted(set(build) & set(tests))
    if both:
        failures.append("named by both scripts: %s" % " ".join(both))

    with tempfile.TemporaryDirectory(prefix="velmora-deps-") as folder:
        machine = FreshMachine(folder)
        if not machine.base:
            print("apt knows no packages here (no package lists): nothing to check")
            return SKIPPED
        build_brings = machine.install(build)
        all_bring = machine.install(build + tests)
    tests_bring = {name: all_bring[name] for name in set(all_bring) - set(build_brings)}
    print("fresh machine: %d packages; install-deps.sh brings %d, install-test-deps.sh %d more"
          % (len(machine.base), len(build_brings), len(tests_bring)))

    # The first command's packages: no test package, not even through a dependency.
    test_only = sorted(set(build_brings) & set(tests) - set(BROUGHT_BY_THE_BUILD))
    if test_only:
        failures.append("install-deps.sh brings test packages: %s" % " ".join(test_only))
    lost = sorted(set(build_brings) - set(all_bring))
    if lost:
        failures.append("the test packages displace packages of the build: %s" % " ".join(lost))

    for script, packages in (("install-deps.sh", build_brings),
                             ("install-test-deps.sh", tests_bring)):
        found, accepted, unknown = services(packages)
        for line in accepted:
            print("%s, accepted: %s" % (script, line))
        for line in found:
            failures.append("%s brings a service: %s" % (script, line))
        if unknown:
            failures.append("%s: not installed here, so not inspected (run the script first): %s"
                            % (script, " ".join(unknown)))

    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("no test package in the build's set, no service in either set")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
