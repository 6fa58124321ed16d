#pragma once

// The places the navigation leads to, as the sidebar, the bottom bar and the command palette
// name and draw them: one entry each, so a label, icon or path cannot differ between them.
// Which of them a user sees is each surface's own rule.

#include <QString>

#include <optional>

namespace orvane {

struct NavigationPlace
{
    QString path;
    QString icon; // drawn when selected; "<icon>_outlined" otherwise
    QString label;
    std::optional<QString> accountingLabel; // the name in the accounting view, when it differs
    std::optional<QString> compactLabel;    // the bottom bar's shorter name, when it has one

    QString outlinedIcon() const { return icon + QStringLiteral("_outlined"); }
    // The name in the given view; `compact` for the bottom bar.
    QString labelIn(bool accountingView, bool compact = false) const;
};

enum class Place {
    home,
    sales,
    purchases,
    products,
    parties,
    accounts,
    cheques,
    priceRadar,
    settings
};

const NavigationPlace& navigationPlace(Place place);

} // namespace orvane
