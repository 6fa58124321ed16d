#!/usr/bin/env python3
"""Fails when an include runs back up the layers: platform <- core <- application.

Inside the application: app/ and router/ compose everything and are included by nothing below
them; a shared widget includes no feature; a feature includes no other feature. Inside the core,
api/ includes no area. Prints each offending include as file:line: rule.

--self-test runs the rules over a table of made-up includes, so that a rule which silently stops
matching fails the check instead of letting every include through.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
GENERAL_TOP = {"app", "router", "widgets", "features", "ui"}


def on_disk(relative: str) -> bool:
    return (ROOT / relative).exists()


def layer_of_include(target: str, including: pathlib.Path, exists=on_disk):
    """`including` and the paths given to `exists` are relative to the repository's root."""
    parts = target.split("/")
    if parts[0] == "platform":
        return ("platform",)
    if "/" not in target and exists(str(including.parent / target)):
        return ("local",)
    if parts[0] in GENERAL_TOP and exists(f"orvane_general/src/{target}"):
        if parts[0] == "features" and len(parts) > 2:
            return ("general", "features", parts[1])
        return ("general", parts[0])
    if exists(f"orvane_core/src/{target}"):
        return ("core", parts[0], target)
    return ("other",)


PLATFORM = "the platform includes nothing above it"
CORE = "the core includes nothing of the application"
API = "api/ includes no area"
WIDGET = "a shared widget includes no feature, nor the composition root"
FEATURE = "a feature includes no other feature"
ROOT_FROM_FEATURE = "a feature includes nothing of the composition root"
SCREEN_REPOSITORY = "a screen includes no repository: its controller loads"


def rule_broken(source: pathlib.Path, target):
    """`source` is relative to the repository's root."""
    rel = source.parts
    kind = target[0]
    if rel[0] == "platform":
        if kind in ("core", "general"):
            return PLATFORM
    elif rel[0] == "orvane_core" and rel[1] == "src":
        if kind == "general":
            return CORE
        if rel[2] == "api" and kind == "core" and target[1] != "api":
            return API
    elif rel[0] == "orvane_general" and rel[1] == "src":
        top = rel[2]
        if (top in ("widgets", "ui", "features") and kind == "core"
                and target[2].endswith("_repository.h")):
            return SCREEN_REPOSITORY
        if kind != "general":
            return None
        if top in ("widgets", "ui") and target[1] in ("features", "app", "router"):
            return WIDGET
        if top == "features":
            if target[1] in ("app", "router"):
                return ROOT_FROM_FEATURE
            if target[1] == "features" and target[2] != rel[3]:
                return FEATURE
    return None


# Files the self-test pretends exist, relative to the repository's root.
SELF_TEST_TREE = {
    "orvane_core/src/api/answer_data.h",
    "orvane_core/src/catalog/category_tree.h",
    "orvane_core/src/catalog/product_repository.h",
    "orvane_core/src/formatting/iso_date_time.h",
    "orvane_core/src/providers/core_providers.h",
    "orvane_general/src/app/app_root.h",
    "orvane_general/src/router/router_provider.h",
    "orvane_general/src/widgets/form_parts.h",
    "orvane_general/src/widgets/router_entry.h",
    "orvane_general/src/features/home/home_page.h",
    "orvane_general/src/features/home/platform_intro_card.h",
    "orvane_general/src/features/treasury/pos_unresolved_card.h",
    "orvane_general/src/features/version/apply_update.h",
}

# (including file, included file, the rule it breaks or None)
SELF_TEST_CASES = [
    ("platform/ui/modal.cpp", "platform/ui/modal.h", None),
    ("platform/ui/modal.cpp", "providers/core_providers.h", PLATFORM),
    ("platform/ui/modal.cpp", "widgets/form_parts.h", PLATFORM),
    ("orvane_core/src/catalog/a.cpp", "providers/core_providers.h", None),
    ("orvane_core/src/catalog/a.cpp", "widgets/form_parts.h", CORE),
    ("orvane_core/src/catalog/a.cpp", "features/home/home_page.h", CORE),
    ("orvane_core/src/api/a.cpp", "api/answer_data.h", None),
    ("orvane_core/src/api/a.cpp", "platform/http/client.h", None),
    ("orvane_core/src/api/a.cpp", "formatting/iso_date_time.h", API),
    ("orvane_core/src/api/a.cpp", "providers/core_providers.h", API),
    ("orvane_general/src/widgets/a.cpp", "widgets/form_parts.h", None),
    ("orvane_general/src/widgets/a.cpp", "catalog/category_tree.h", None),
    ("orvane_general/src/widgets/a.cpp", "features/version/apply_update.h", WIDGET),
    ("orvane_general/src/widgets/a.cpp", "app/app_root.h", WIDGET),
    ("orvane_general/src/widgets/a.cpp", "router/router_provider.h", WIDGET),
    ("orvane_general/src/features/home/a.cpp", "features/home/home_page.h", None),
    ("orvane_general/src/features/home/a.cpp", "platform_intro_card.h", None),
    ("orvane_general/src/features/home/a.cpp", "widgets/router_entry.h", None),
    ("orvane_general/src/features/home/a.cpp", "catalog/category_tree.h", None),
    ("orvane_general/src/features/home/a.cpp", "catalog/product_repository.h", SCREEN_REPOSITORY),
    ("orvane_general/src/widgets/a.cpp", "catalog/product_repository.h", SCREEN_REPOSITORY),
    ("orvane_general/src/app/a.cpp", "catalog/product_repository.h", None),
    ("orvane_general/src/features/home/a.cpp", "features/treasury/pos_unresolved_card.h", FEATURE),
    ("orvane_general/src/features/home/a.cpp", "app/app_root.h", ROOT_FROM_FEATURE),
    ("orvane_general/src/features/home/a.cpp", "router/router_provider.h", ROOT_FROM_FEATURE),
    ("orvane_general/src/app/a.cpp", "features/treasury/pos_unresolved_card.h", None),
    ("orvane_general/src/router/a.cpp", "features/home/home_page.h", None),
    # A name that is in no layer (a missing or third-party header) breaks nothing.
    ("orvane_general/src/widgets/a.cpp", "features/gone/page.h", None),
]


def self_test():
    failed = 0
    for including, included, expected in SELF_TEST_CASES:
        source = pathlib.PurePosixPath(including)
        got = rule_broken(source, layer_of_include(included, source, SELF_TEST_TREE.__contains__))
        if got != expected:
            failed += 1
            print(f"self-test: {including} including {included}: expected {expected}, got {got}")
    if failed:
        print(f"check_layers: the self-test failed {failed} of {len(SELF_TEST_CASES)} cases",
              file=sys.stderr)
        return 1
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    bad = []
    for folder in ("platform", "orvane_core/src", "orvane_general/src"):
        for source in sorted((ROOT / folder).rglob("*")):
            if source.suffix not in (".h", ".cpp") or "tests" in source.relative_to(ROOT).parts:
                continue
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                relative = source.relative_to(ROOT)
                broken = rule_broken(relative, layer_of_include(match.group(1), relative))
                if broken:
                    bad.append(f"{relative}:{number}: {match.group(1)}: {broken}")
    for line in bad:
        print(line)
    if bad:
        print(f"check_layers: {len(bad)} includes run back up", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
