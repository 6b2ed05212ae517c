#!/usr/bin/env python3
"""Fails when a file under src/ includes a folder that its folder may not include.

Usage: check-include-layers.py SRC_DIR [RULES_FILE]   (RULES_FILE: SRC_DIR/include_layers.txt)
Prints one line for each include against the rules and exits 1, or exits 0 when all keep them.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp', '.cc', '.inc')


class RulesError(Exception):
    pass


def read_rules(path):
    """The rules file as {folder: [folders or "X/*" patterns it may include]}."""
    rules = {}
    last = None
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            line = raw.split('#', 1)[0].rstrip()
            if not line.strip():
                continue
            if raw[0].isspace():
                if last is None:
                    raise RulesError(f'{path}:{number}: an indented line with no rule before it')
                rules[last].extend(line.split())
                continue
            folder, colon, allowed = line.partition(':')
            folder = folder.strip()
            if not colon or not folder:
                raise RulesError(f'{path}:{number}: expected "FOLDER: FOLDERS"')
            if folder in rules:
                raise RulesError(f'{path}:{number}: {folder} has a rule already')
            rules[folder] = allowed.split()
            last = folder
    for folder, allowed in rules.items():
        for name in allowed:
            known = (any(other.startswith(name[:-1]) for other in rules)
                     if name.endswith('/*') else name in rules)
            if not known:
                raise RulesError(f'{path}: {folder} may include {name}, which has no rule')
    return rules


def folder_of(path, rules):
    """The longest folder with a rule that holds `path` (relative to src/), or None."""
    parts = path.split('/')[:-1]
    while parts:
        candidate = '/'.join(parts)
        if candidate in rules:
            return candidate
        parts.pop()
    return None


def may_include(folder, target, rules):
    if target == folder:
        return True
    for name in rules[folder]:
        if name.endswith('/*'):
            if target.startswith(name[:-1]):
                return True
        elif target == name:
            return True
    return False


def violations(src, rules):
    """Each include against the rules, as "file:line: text"."""
    found = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            full = os.path.join(root, name)
            path = os.path.relpath(full, src).replace(os.sep, '/')
            with open(full, encoding='utf-8', errors='replace') as f:
                text = f.read()
            folder = folder_of(path, rules)
            for match in INCLUDE.finditer(text):
                line = text.count('\n', 0, match.start()) + 1
                included = match.group(1)
                where = f'{path}:{line}'
                if folder is None:
                    found.append(f'{where}: the folder of {path} has no rule')
                    break
                if '/' not in included:
                    found.append(f'{where}: "{included}" is not written relative to src/')
                    continue
                target = folder_of(included, rules)
                if target is None:
                    found.append(f'{where}: "{included}" is in a folder with no rule')
                elif not may_include(folder, target, rules):
                    found.append(f'{where}: {folder} may not include {target} ("{included}")')
    return found


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src = argv[1]
    rules_path = argv[2] if len(argv) == 3 else os.path.join(src, 'include_layers.txt')
    try:
        rules = read_rules(rules_path)
    except (OSError, RulesError) as error:
        print(error, file=sys.stderr)
        return 2
    found = violations(src, rules)
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} include(s) against {rules_path}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
