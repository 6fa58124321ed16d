#!/usr/bin/env python3
"""Fails when an include runs back up the layers: platform <- core <- application.

Inside the application: app/ and router/ compose everything and are included by nothing below
them; a shared widget includes no feature; a feature includes no other feature. Inside the core,
api/ includes no area. Prints each offending include as file:line: rule.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
GENERAL_TOP = {"app", "router", "widgets", "features", "ui"}


def layer_of_include(target: str, including: pathlib.Path):
    parts = target.split("/")
    if parts[0] == "platform":
        return ("platform",)
    if (including.parent / target).exists() and "/" not in target:
        return ("local",)
    if parts[0] in GENERAL_TOP and (ROOT / "orvane_general/src" / target).exists():
        if parts[0] == "features" and len(parts) > 2:
            return ("general", "features", parts[1])
        return ("general", parts[0])
    if (ROOT / "orvane_core/src" / target).exists():
        return ("core", parts[0])
    return ("other",)


def rule_broken(source: pathlib.Path, target):
    rel = source.relative_to(ROOT).parts
    kind = target[0]
    if rel[0] == "platform":
        if kind in ("core", "general"):
            return "the platform includes nothing above it"
    elif rel[0] == "orvane_core" and rel[1] == "src":
        if kind == "general":
            return "the core includes nothing of the application"
        if rel[2] == "api" and kind == "core" and target[1] != "api":
            return "api/ includes no area"
    elif rel[0] == "orvane_general" and rel[1] == "src":
        top = rel[2]
        if kind != "general":
            return None
        if top in ("widgets", "ui") and target[1] in ("features", "app", "router"):
            return "a shared widget includes no feature, nor the composition root"
        if top == "features":
            if target[1] in ("app", "router"):
                return "a feature includes nothing of the composition root"
            if target[1] == "features" and target[2] != rel[3]:
                return "a feature includes no other feature"
    return None


def main():
    bad = []
    for folder in ("platform", "orvane_core/src", "orvane_general/src"):
        for source in sorted((ROOT / folder).rglob("*")):
            if source.suffix not in (".h", ".cpp") or "tests" in source.relative_to(ROOT).parts:
                continue
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                broken = rule_broken(source, layer_of_include(match.group(1), source))
                if broken:
                    bad.append(f"{source.relative_to(ROOT)}:{number}: {match.group(1)}: {broken}")
    for line in bad:
        print(line)
    if bad:
        print(f"check_layers: {len(bad)} includes run back up", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
