#!/usr/bin/env python3
"""Checks of the installed programs and files, and of the reading plan as a calendar reads it.

usage: install_checks.py CHECK BUILD_DIR
Exit 0 when the check passes, 1 when it fails, 77 when a tool it needs is missing.
"""
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
APP_ID = "org.example.ostrelle.Velin"


def need(tool):
    if shutil.which(tool) is None:
        print(f"{tool} is missing: skipped")
        sys.exit(SKIP)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def install(build, root):
    r = run(["cmake", "--install", build, "--prefix", root])
    assert r.returncode == 0, r.stderr
    return root


def check_installed(build):
    need("desktop-file-validate")
    need("appstreamcli")
    with tempfile.TemporaryDirectory() as root:
        install(build, root)
        share = os.path.join(root, "share")
        for program in ("velin", "velin-book"):
            path = os.path.join(root, "bin", program)
            assert os.access(path, os.X_OK), path
        assert not os.path.exists(os.path.join(root, "bin", "velin-plan"))
        desktop = os.path.join(share, "applications", APP_ID + ".desktop")
        r = run(["desktop-file-validate", desktop])
        assert r.returncode == 0 and not r.stdout.strip(), r.stdout + r.stderr
        meta = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
        r = run(["appstreamcli", "validate", "--no-net", meta])
        assert r.returncode == 0, r.stdout + r.stderr
        icons = os.path.join(share, "icons", "hicolor")
        assert os.path.exists(os.path.join(icons, "scalable", "apps", APP_ID + ".svg"))
        if shutil.which("rsvg-convert"):
            for size in (16, 32, 48, 256):
                assert os.path.exists(os.path.join(icons, f"{size}x{size}", "apps", APP_ID + ".png"))


def man_text(path):
    r = run(["man", "-l", path], env=dict(os.environ, LC_ALL="C", MANWIDTH="200", MAN_KEEP_FORMATTING=""))
    assert r.returncode == 0, r.stderr
    return re.sub(".\b", "", r.stdout)


def check_man_pages(source, build):
    need("man")
    for page in ("velin.1", "velin-book.1"):
        r = run(["man", "--warnings", "-l", os.path.join(source, "man", page)],
                env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
        assert r.returncode == 0 and not r.stderr.strip(), page + ": " + r.stderr


def options_of(help_text):
    return set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*)", help_text))


def check_help_in_man(source, build):
    need("man")
    velin = os.path.join(build, "app", "velin")
    book = os.path.join(build, "tools", "velin-book")
    pages = {
        velin: man_text(os.path.join(source, "man", "velin.1")),
        book: man_text(os.path.join(source, "man", "velin-book.1")),
    }
    helps = [(velin, [])]
    top = run([book, "--help"]).stdout
    commands = re.findall(r"^  ([a-z]+) ", top, re.M)
    assert "plan" in commands, top
    helps.append((book, []))
    helps += [(book, [c]) for c in commands]
    missing = []
    for program, args in helps:
        text = run([program] + args + ["--help"]).stdout
        assert text.startswith("usage: "), (program, args, text)
        for option in sorted(options_of(text)):
            if option not in pages[program]:
                missing.append(f"{os.path.basename(program)} {' '.join(args)}: {option}")
        for command in (commands if program == book and not args else []):
            if not re.search(r"^\s*" + command + r"\b", pages[book], re.M):
                missing.append(f"velin-book: command {command}")
    assert not missing, "not in the manual page: " + ", ".join(missing)


def check_usage_errors(source, build):
    velin = os.path.join(build, "app", "velin")
    book = os.path.join(build, "tools", "velin-book")
    cases = [
        ([velin, "--frobnicate"], "velin"),
        ([velin, "-x"], "velin"),
        ([velin, "--date"], "velin"),
        ([book, "--frobnicate"], "velin-book"),
        ([book, "--book"], "velin-book"),
        ([book, "plan", "--ics"], "velin-book"),
    ]
    for args, name in cases:
        r = run(args, env=dict(os.environ, DISPLAY="", WAYLAND_DISPLAY=""))
        first = r.stderr.splitlines()[0] if r.stderr else ""
        assert r.returncode == 2, (args, r.returncode, r.stderr)
        assert first.startswith(name + ":") or first.startswith(name + " plan:"), (args, first)
        assert "usage: " + name in r.stderr, (args, r.stderr)
    # A missing book is reported by the program that reads it.
    r = run([velin, "--book", "/nonexistent/book.vbk"], env=dict(os.environ, DISPLAY="", WAYLAND_DISPLAY=""))
    assert r.returncode == 1 and r.stderr.startswith("velin: "), r.stderr


def lesson_lines(book, date):
    r = run([book, "lesson", date.isoformat()])
    assert r.returncode == 0, r.stderr
    return [line for line in r.stdout.splitlines() if line.strip()]


def check_plan_ics(source, build):
    try:
        import icalendar
    except ImportError:
        print("python3-icalendar is missing: skipped")
        sys.exit(SKIP)
    book = os.path.join(build, "tools", "velin-book")
    # 19 Kislev of 5784, 5785 and 5786: 5784 is a leap year, so its study year has 13 months.
    starts = {5784: datetime.date(2023, 12, 2), 5785: datetime.date(2024, 12, 20),
              5786: datetime.date(2025, 12, 9)}
    with tempfile.TemporaryDirectory() as tmp:
        for year, months in ((5784, 13), (5785, 12)):
            first, end = starts[year], starts[year + 1]
            runs = []
            for attempt in (1, 2):
                path = os.path.join(tmp, f"{year}-{attempt}.ics")
                r = run([book, "plan", str(year), "--ics", path])
                assert r.returncode == 0, r.stderr
                with open(path, "rb") as f:
                    raw = f.read()
                for line in raw.split(b"\r\n"):
                    assert len(line) <= 75, line
                runs.append(icalendar.Calendar.from_ical(raw))
            events = [e for e in runs[0].walk("VEVENT")]
            assert len(events) == (end - first).days, (year, len(events))
            assert (end - first).days > (380 if months == 13 else 350)
            for i, event in enumerate(events):
                day = first + datetime.timedelta(days=i)
                assert event.decoded("DTSTART") == day, (year, i, event.decoded("DTSTART"))
                assert event.decoded("DTEND") == day + datetime.timedelta(days=1)
                lines = lesson_lines(book, day)
                summary = str(event["SUMMARY"])
                # The lesson's first heading: its first line, or the second after a title.
                assert summary in lines[1:3], (day, summary, lines[:3])
                description = str(event["DESCRIPTION"])
                assert description.split("\n")[0] == lines[0], (day, description)
                assert summary in description.split("\n")[1], (day, description)
            uids = [str(e["UID"]) for e in events]
            assert len(set(uids)) == len(uids)
            assert uids == [str(e["UID"]) for e in runs[1].walk("VEVENT")]


CHECKS = {
    "installed": lambda source, build: check_installed(build),
    "man_pages": check_man_pages,
    "help_in_man": check_help_in_man,
    "usage_errors": check_usage_errors,
    "plan_ics": check_plan_ics,
}

if __name__ == "__main__":
    CHECKS[sys.argv[1]](sys.argv[2], sys.argv[3])
    print("ok")
