#!/usr/bin/env python3
"""Fails when an include runs back up the layers: platform <- core <- application.

Inside the application: app/ and router/ compose everything and are included by nothing below
them; a shared widget includes no feature; a feature includes no other feature. Inside the core,
api/ includes no area, an area includes no area of a higher row of CORE_LAYERS, no two areas
include each other (directly or round a longer cycle), and nothing but the application's app/
includes the composition root (providers/). Prints each offending include as file:line: rule,
and each cycle with one include for each of its steps.

--self-test runs the rules over a table of made-up includes, so that a rule which silently stops
matching fails the check instead of letting every include through.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
GENERAL_TOP = {"app", "router", "widgets", "features", "ui"}

# The core's areas, lowest row first. An area includes areas of its own row or a row below; what
# must run upwards comes in as a provider entry filled by the composition root. Areas of one row
# may include each other one way only (the cycle check holds them to it).
CORE_LAYERS = [
    # what every area stands on: the API clients, the start-up entries, the shared errors
    ("api", "accessibility", "build_info", "printing"),
    ("foundation", "formatting", "handoff", "tenant"),
    ("nav", "theme", "links", "auth", "version"),
    # the session's preferences, which every area reads
    ("preferences", "account", "announcements"),
    ("accounting", "catalog", "team"),
    ("parties", "connected_business", "price_radar"),
    ("treasury",),
    ("pos_terminal", "notifications"),
    ("pos_remote",),
    ("invoicing", "portal"),
    # what composes the areas below
    ("mudian", "freshness", "onboarding", "dashboard"),
    ("thank_you",),
    # the composition root: fills every area's entries, included by no area
    ("providers",),
]
CORE_ROW = {area: row for row, areas in enumerate(CORE_LAYERS) for area in areas}
COMPOSITION_ROOT = "providers"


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
AREA_ORDER = "an area includes no area of a higher row of the core's layers"
UNLISTED_AREA = "an area missing from the core's layer table (CORE_LAYERS)"
ROOT_FROM_CORE = "no area includes the core's composition root"
ROOT_FROM_GENERAL = "only app/ includes the core's composition root"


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
        if kind != "core" or len(rel) < 4 or rel[2] == target[1]:
            return None
        if rel[2] == "api":
            return API
        if target[1] == COMPOSITION_ROOT:
            return ROOT_FROM_CORE
        if rel[2] not in CORE_ROW or target[1] not in CORE_ROW:
            return UNLISTED_AREA
        if CORE_ROW[target[1]] > CORE_ROW[rel[2]]:
            return AREA_ORDER
    elif rel[0] == "orvane_general" and rel[1] == "src":
        top = rel[2]
        if kind == "core" and target[1] == COMPOSITION_ROOT and top != "app" and len(rel) > 3:
            return ROOT_FROM_GENERAL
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


def area_cycles(edges):
    """`edges` maps an area to the areas it includes. Returns one cycle for each knot of areas
    that include each other, as the areas walked, the first repeated at the end."""
    index, low, stack, on_stack, knots = {}, {}, [], set(), []

    def visit(area):  # Tarjan's strongly connected components
        index[area] = low[area] = len(index)
        stack.append(area)
        on_stack.add(area)
        for other in sorted(edges.get(area, ())):
            if other not in index:
                visit(other)
                low[area] = min(low[area], low[other])
            elif other in on_stack:
                low[area] = min(low[area], index[other])
        if low[area] == index[area]:
            knot = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                knot.add(member)
                if member == area:
                    break
            if len(knot) > 1:
                knots.append(knot)

    for area in sorted(edges):
        if area not in index:
            visit(area)
    cycles = []
    for knot in sorted(knots, key=min):
        start = min(knot)
        # the shortest way round from `start` back to it, inside the knot
        paths, seen = [[start]], {start}
        while paths:
            path = paths.pop(0)
            nexts = sorted(a for a in edges.get(path[-1], ()) if a in knot)
            if start in nexts:
                cycles.append(path + [start])
                break
            for other in nexts:
                if other not in seen:
                    seen.add(other)
                    paths.append(path + [other])
    return cycles


# Files the self-test pretends exist, relative to the repository's root.
SELF_TEST_TREE = {
    "orvane_core/src/api/answer_data.h",
    "orvane_core/src/catalog/category_tree.h",
    "orvane_core/src/catalog/product_repository.h",
    "orvane_core/src/formatting/iso_date_time.h",
    "orvane_core/src/providers/wiring.h",
    "orvane_core/src/foundation/foundation_providers.h",
    "orvane_core/src/preferences/prefs_access.h",
    "orvane_core/src/accounting/fiscal_year_repository.h",
    "orvane_core/src/treasury/models/cheque.h",
    "orvane_core/src/invoicing/invoice_repository.h",
    "orvane_core/src/gadgets/gadget.h",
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
    ("platform/ui/modal.cpp", "foundation/foundation_providers.h", PLATFORM),
    ("platform/ui/modal.cpp", "widgets/form_parts.h", PLATFORM),
    ("orvane_core/src/catalog/a.cpp", "foundation/foundation_providers.h", None),
    ("orvane_core/src/catalog/a.cpp", "preferences/prefs_access.h", None),
    ("orvane_core/src/catalog/a.cpp", "catalog/category_tree.h", None),
    # the same row, one way
    ("orvane_core/src/catalog/a.cpp", "accounting/fiscal_year_repository.h", None),
    ("orvane_core/src/invoicing/a.cpp", "treasury/models/cheque.h", None),
    ("orvane_core/src/treasury/a.cpp", "invoicing/invoice_repository.h", AREA_ORDER),
    ("orvane_core/src/preferences/a.cpp", "catalog/product_repository.h", AREA_ORDER),
    ("orvane_core/src/foundation/a.cpp", "preferences/prefs_access.h", AREA_ORDER),
    ("orvane_core/src/catalog/a.cpp", "providers/wiring.h", ROOT_FROM_CORE),
    ("orvane_core/src/providers/a.cpp", "catalog/product_repository.h", None),
    ("orvane_core/src/gadgets/a.cpp", "catalog/category_tree.h", UNLISTED_AREA),
    ("orvane_core/src/catalog/a.cpp", "gadgets/gadget.h", UNLISTED_AREA),
    ("orvane_core/src/catalog/a.cpp", "widgets/form_parts.h", CORE),
    ("orvane_core/src/catalog/a.cpp", "features/home/home_page.h", CORE),
    ("orvane_core/src/api/a.cpp", "api/answer_data.h", None),
    ("orvane_core/src/api/a.cpp", "platform/http/client.h", None),
    ("orvane_core/src/api/a.cpp", "formatting/iso_date_time.h", API),
    ("orvane_core/src/api/a.cpp", "providers/wiring.h", API),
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
    ("orvane_general/src/app/a.cpp", "providers/wiring.h", None),
    ("orvane_general/src/main.cpp", "providers/wiring.h", None),
    ("orvane_general/src/features/home/a.cpp", "providers/wiring.h", ROOT_FROM_GENERAL),
    ("orvane_general/src/widgets/a.cpp", "providers/wiring.h", ROOT_FROM_GENERAL),
    # A name that is in no layer (a missing or third-party header) breaks nothing.
    ("orvane_general/src/widgets/a.cpp", "features/gone/page.h", None),
]


# (which area includes which, the cycles expected)
SELF_TEST_GRAPHS = [
    ({"catalog": {"api"}, "invoicing": {"catalog", "api"}}, []),
    ({"parties": {"invoicing"}, "invoicing": {"parties"}}, [["invoicing", "parties", "invoicing"]]),
    ({"treasury": {"parties"}, "parties": {"invoicing"}, "invoicing": {"treasury", "catalog"}},
     [["invoicing", "treasury", "parties", "invoicing"]]),
    ({"a": {"b"}, "b": {"a"}, "c": {"d"}, "d": {"c"}, "e": {"a"}},
     [["a", "b", "a"], ["c", "d", "c"]]),
]


def self_test():
    failed = 0
    for edges, expected in SELF_TEST_GRAPHS:
        got = area_cycles(edges)
        if got != expected:
            failed += 1
            print(f"self-test: cycles of {edges}: expected {expected}, got {got}")
    for including, included, expected in SELF_TEST_CASES:
        source = pathlib.PurePosixPath(including)
        got = rule_broken(source, layer_of_include(included, source, SELF_TEST_TREE.__contains__))
        if got != expected:
            failed += 1
            print(f"self-test: {including} including {included}: expected {expected}, got {got}")
    if failed:
        cases = len(SELF_TEST_CASES) + len(SELF_TEST_GRAPHS)
        print(f"check_layers: the self-test failed {failed} of {cases} cases",
              file=sys.stderr)
        return 1
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    bad = []
    area_edges = {}  # area -> included area -> the first include that makes the step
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
                target = layer_of_include(match.group(1), relative)
                parts = relative.parts
                if (parts[:2] == ("orvane_core", "src") and len(parts) > 3 and target[0] == "core"
                        and target[1] != parts[2]):
                    area_edges.setdefault(parts[2], {}).setdefault(
                        target[1], f"{relative}:{number}: {match.group(1)}")
    for cycle in area_cycles(area_edges):
        steps = "; ".join(area_edges[a][b] for a, b in zip(cycle, cycle[1:]))
        bad.append(f"cycle between areas {' -> '.join(cycle)}: {steps}")
    for line in bad:
        print(line)
    if bad:
        print(f"check_layers: {len(bad)} includes run back up or close a cycle", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
