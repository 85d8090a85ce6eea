#!/usr/bin/env python3
"""The language half of the naming rule (README, "Names").

Our own identifiers are English; Portuguese stays only where something outside
the code fixes a name. An identifier counts as Portuguese when one of its words
(camelCase and snake_case split) is in the Brazilian Portuguese word list and
in neither English one (Debian's wbrazilian, wamerican and wbritish) nor among
a few abbreviations English code uses (`param`, `util`, `pos`, `dao`). Strings
and comments are not read.

scripts/names/portuguese.txt lists the Portuguese identifiers the product code
may use: `outside` names (the published methods and their parameters, the wire
formats, the stored tables and columns, the original system's classes, steps
and fields) and `rename` names, ours, still to be put in English. The check
fails on a Portuguese identifier the list does not name, and on a listed name
the code no longer uses, so that the `rename` part only shrinks.

    scripts/check-names.py            # check
    scripts/check-names.py --unlisted # print the Portuguese identifiers not listed
"""
import re
import subprocess
import sys
import unicodedata
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PRODUCT_FOLDERS = ("cloud", "core", "documents", "erp", "platform", "servermethods", "service", "soap", "util")
LIST = ROOT / "scripts" / "names" / "portuguese.txt"

TOKEN = re.compile(
    r'//[^\n]*|/\*.*?\*/|R"(\w*)\((?:.|\n)*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|([A-Za-z_][A-Za-z0-9_]*)',
    re.S)
WORD = re.compile(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+")


def without_accents(text):
    return "".join(c for c in unicodedata.normalize("NFD", text) if unicodedata.category(c) != "Mn")


def word_list(path):
    with open(path, encoding="utf-8") as words:
        return {without_accents(w.strip().lower()) for w in words}


def product_sources():
    listed = subprocess.run(["git", "ls-files", "--", *(f"{d}/*.cpp" for d in PRODUCT_FOLDERS),
                             *(f"{d}/*.h" for d in PRODUCT_FOLDERS)],
                            cwd=ROOT, check=True, capture_output=True, text=True).stdout.split()
    return [ROOT / f for f in listed]


def portuguese_identifiers(english, portuguese):
    found = {}
    for source in product_sources():
        for match in TOKEN.finditer(source.read_text(encoding="utf-8")):
            identifier = match.group(2)
            if not identifier or identifier in found:
                continue
            words = [w.lower() for w in WORD.findall(identifier) if len(w) > 2]
            if any(w in portuguese and w not in english for w in words):
                found[identifier] = source.relative_to(ROOT)
    return found


def listed_names():
    names = {}
    for number, line in enumerate(LIST.read_text(encoding="utf-8").splitlines(), 1):
        line = line.split("#", 1)[0].split()
        if not line:
            continue
        if len(line) != 2 or line[0] not in ("outside", "rename"):
            sys.exit(f"{LIST}:{number}: expected 'outside NAME' or 'rename NAME'")
        names[line[1]] = line[0]
    return names


ABBREVIATIONS = {"param", "params", "util", "pos", "sax", "dom", "dao"}


def main():
    english = word_list("/usr/share/dict/american-english") | word_list("/usr/share/dict/british-english") | ABBREVIATIONS
    portuguese = word_list("/usr/share/dict/brazilian")
    found = portuguese_identifiers(english, portuguese)
    listed = listed_names()
    unlisted = sorted(set(found) - set(listed))
    if sys.argv[1:] == ["--unlisted"]:
        for name in unlisted:
            print(name, found[name])
        return 0
    gone = sorted(set(listed) - set(found))
    for name in unlisted:
        print(f"{found[name]}: '{name}' is Portuguese; name it in English, or list it in {LIST.relative_to(ROOT)} "
              "as 'outside' when something outside the code fixes it", file=sys.stderr)
    for name in gone:
        print(f"{LIST.relative_to(ROOT)}: '{name}' is no Portuguese identifier of the product code (any more); remove it from the list", file=sys.stderr)
    if unlisted or gone:
        return 1
    renames = sum(1 for kind in listed.values() if kind == "rename")
    print(f"names: {len(found)} Portuguese identifiers in the product code, each listed "
          f"({len(found) - renames} fixed outside the code, {renames} still to rename)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
