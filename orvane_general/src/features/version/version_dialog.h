#pragma once

// The layout shared by the update dialog and the what's-new dialog: an icon, a title, a muted
// subtitle, the changelog as Markdown (left out when blank), an optional note and the buttons
// at the end. The content scrolls and is at most kMaxWidth wide.

#include "platform/providers/providers.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace orvane {

struct VersionDialogAction
{
    QString key; // the button's objectName
    QString label;
    bool emphasised = false;
    std::function<void()> onPressed;
};

struct VersionDialog
{
    static constexpr int kMaxWidth = 420;
    static inline const QString kChangelogObjectName = QStringLiteral("version-dialog-changelog");
    static inline const QString kNoteObjectName = QStringLiteral("version-dialog-note");

    QString icon; // a Material icon name
    QString title;
    QString subtitle;
    QString changelog; // Markdown
    std::optional<QString> note;
    bool noteIsWarning = false;
    std::vector<VersionDialogAction> actions;

    // The dialog's content under `key`; the container must outlive it.
    QWidget* build(ProviderContainer& container, const QString& key) const;
};

} // namespace orvane
