#!/usr/bin/env python3
"""The include rule: the checker on small trees that break it, then on the program's src/."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1)
SOURCE = sys.argv.pop(1)

RULES = """\
low:
mid: low
top: mid
  low
room/a: low
room/b: room/a
front: room/*
"""


def check(src, rules=None):
    args = [sys.executable, '-B', CHECKER, src] + ([rules] if rules else [])
    run = subprocess.run(args, capture_output=True, text=True, check=False)
    return run.returncode, run.stdout + run.stderr


class FixtureTree(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.src = self.tmp.name
        self.write('include_layers.txt', RULES)

    def write(self, path, text):
        full = os.path.join(self.src, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as f:
            f.write(text)

    def test_includes_that_keep_the_rules_pass(self):
        self.write('low/a.h', '#pragma once\n#include <vector>\n')
        self.write('mid/b.cpp', '#include "mid/b.h"\n#include "low/a.h"\n')
        self.write('top/c.cpp', '#include "low/a.h"\n#  include "mid/b.h"\n')
        self.write('room/b/d.cpp', '#include "room/a/x.h"\n#include "room/b/y.h"\n')
        self.write('front/e.cpp', '#include "room/a/x.h"\n#include "room/b/y.h"\n')
        self.assertEqual(check(self.src), (0, ''))

    def test_each_wrong_include_is_named_with_its_line(self):
        cases = [
            ('low/a.cpp', '// upward\n#include "mid/b.h"\n', 'low/a.cpp:2: low may not include mid'),
            ('mid/b.cpp', '#include "top/c.h"\n', 'mid may not include top'),
            ('top/c.cpp', '#include "room/a/x.h"\n', 'top may not include room/a'),
            ('room/a/x.cpp', '#include "room/b/y.h"\n', 'room/a may not include room/b'),
            ('front/e.cpp', '#include "top/c.h"\n', 'front may not include top'),
            ('mid/b.cpp', '#include "b.h"\n', 'is not written relative to src/'),
            ('low/a.cpp', '#include "stray/s.h"\n', 'in a folder with no rule'),
            ('stray/s.cpp', '#include "low/a.h"\n', 'the folder of stray/s.cpp has no rule'),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, text=text):
                self.write(path, text)
                status, output = check(self.src)
                os.remove(os.path.join(self.src, path))
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)

    def test_a_rule_naming_an_unknown_folder_is_refused(self):
        for rules in ('low:\nmid: lwo\n', 'low:\nmid: low\nmid: low\n', 'low:\nmid: nothing/*\n'):
            with self.subTest(rules=rules):
                self.write('include_layers.txt', rules)
                status, output = check(self.src)
                self.assertEqual(status, 2, output)


class ProgramSources(unittest.TestCase):
    def test_the_program_keeps_its_rules(self):
        status, output = check(SOURCE)
        self.assertEqual(status, 0, output)


if __name__ == '__main__':
    unittest.main()
