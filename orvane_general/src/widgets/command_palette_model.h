#pragma once

// What the command palette offers and how it finds it: the fixed list of pages and quick tasks,
// which of them a user sees, and the scoring of typed words against their Persian names. Pure
// functions, no widgets.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvane {

// A place to look at, or a task that starts on a form.
enum class PaletteKind { page, action };

// What visibility depends on: a permission test (true while the preferences are not loaded) and
// whether the accounting view is active.
struct PaletteContext
{
    std::function<bool(const QString& permission)> can;
    bool accountingView = false;
};

struct PaletteEntry
{
    QString id; // stable; also names the result row
    PaletteKind kind = PaletteKind::page;
    QString label;
    QString route; // where the router goes
    QString icon;  // a Material icon name
    QStringList keywords;
    std::optional<QString> permission;
    bool accountingOnly = false;
    std::optional<QString> accountingLabel; // the title in the accounting view

    // Hidden when the permission is denied; an accounting-only entry shows only in that view.
    bool isVisibleTo(const PaletteContext& context) const;
    // The title shown in the given view.
    QString shownLabel(bool accountingView) const;

    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

struct PaletteResult
{
    PaletteEntry entry;
    QString label; // as shown in the current view

    friend bool operator==(const PaletteResult&, const PaletteResult&) = default;
};

// The 32 entries, in their fixed order.
const std::vector<PaletteEntry>& paletteEntries();

// Folds Arabic letter forms into Persian ones and every digit into a Latin one, drops diacritics,
// tatweel and the joiner, reads the non-joiner as a space, lowers case and collapses whitespace.
QString normalizePaletteText(const QString& text);

// Every word of the query must match the label or a keyword; the points of the words add up.
// An empty query scores 0. Nothing when some word matches nowhere.
std::optional<int> scorePaletteEntry(const QString& query, const QString& label,
                                     const QStringList& keywords);

// The visible entries that match, best first; equal scores keep the list order, and an empty
// query lists the actions before the pages.
std::vector<PaletteResult> searchPalette(const QString& query, const PaletteContext& context);

// Row height of the result list.
inline constexpr int kPaletteRowHeight = 52;

// The highlight after moving `step` rows through `count` results, wrapping at both ends; the
// same index when there are none.
int movedPaletteSelection(int selectedIndex, int step, int count);

// Where a list scrolled to `offset` with a viewport `visibleHeight` high must jump so that the
// row `index` is fully visible; nothing when it already is.
std::optional<int> paletteScrollToShow(int index, int offset, int visibleHeight);

// The dialog in a window of `area`: at most 560 × 460 (less when `contentHeight` is less), 16
// from the edges, centred across and in the upper part, a third as much free space above it as
// below.
QRect paletteDialogGeometry(const QSize& area, int contentHeight);

} // namespace orvane
