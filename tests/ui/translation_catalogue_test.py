"""The English catalogue is complete: every text the sources mark for translation has a
finished English translation in translations/velmora_en.ts, the catalogue holds nothing the
sources have dropped, and no Japanese text is left in the desktop program's sources outside
a translation call (where lupdate would not find it).

Usage: python3 translation_catalogue_test.py LUPDATE SOURCE_DIR
"""

import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# Japanese literals that are no user-visible text: font family names the settings file may
# hold, and the version text shown as it is in both languages.
NOT_TEXTS = {"ＭＳ ゴシック", "ｍｓ ゴシック", "Version 1.00α", "1.00α"}
FOLDERS = ["src/ui", "src/app"]
# Kana, CJK ideographs and the full-width forms.
JAPANESE = re.compile("[\u3000-\u30ff\u3400-\u9fff\uff00-\uffef]")


def messages(ts_path):
    """{(context, source): (translation, type)} of a .ts file."""
    found = {}
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            found[(name, message.findtext("source"))] = (
                translation.text or "", translation.get("type", ""))
    return found


def literals_outside_comments(path):
    """The string literals of a C++ file with a character outside ASCII, comments removed."""
    with open(path, encoding="utf-8") as source:
        text = source.read()
    text = re.sub(r"//[^\n]*|/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r'R"\((.*?)\)"', "", text, flags=re.S)  # help texts of the command line
    for match in re.finditer(r'"((?:[^"\\\n]|\\.)*)"', text):
        if JAPANESE.search(match.group(1)):
            yield match.group(1).replace('\\"', '"')


def main(lupdate, source_dir):
    committed_path = os.path.join(source_dir, "translations", "velmora_en.ts")
    committed = messages(committed_path)
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        fresh_path = os.path.join(folder, "fresh.ts")
        subprocess.run([lupdate, "-silent", "-no-obsolete", "-locations", "none",
                        "-source-language", "ja", "-target-language", "en",
                        "-I", os.path.join(source_dir, "src"),
                        *[os.path.join(source_dir, f) for f in FOLDERS], "-ts", fresh_path],
                       check=True)
        fresh = messages(fresh_path)
    for key in sorted(fresh):
        if key not in committed:
            failures.append("not in the catalogue: %s %r" % key)
            continue
        translation, kind = committed[key]
        if kind or not translation.strip():
            failures.append("unfinished (%s): %s %r" % (kind or "empty", *key))
    for key in sorted(set(committed) - set(fresh)):
        failures.append("in the catalogue but gone from the sources: %s %r" % key)

    sources = {source for _, source in fresh}
    for folder in FOLDERS:
        for root, _, files in os.walk(os.path.join(source_dir, folder)):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, name)
                for literal in literals_outside_comments(path):
                    if literal in NOT_TEXTS or any(literal in s for s in sources):
                        continue
                    failures.append("%s: Japanese text outside a translation call: %r"
                                    % (os.path.relpath(path, source_dir), literal))
    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    print("%d texts, %d failures" % (len(fresh), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
