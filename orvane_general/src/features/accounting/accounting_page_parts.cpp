/*
 * Turns journal data into display text and makes small widgets for the accounting pages. The
 * functions keep no shared state and do not call one another, so each can be used alone. The muted
 * label is the one part that goes on working after its call, restyling itself on change events.
 */
#include "features/accounting/accounting_page_parts.h"

#include "formatting/jalali_format.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/kit/menu_icon_button.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QLabel>
#include <QToolButton>

namespace orvane {
namespace {

// Repaints its text in the muted colour whenever the theme changes.
class MutedLabel : public QLabel
{
public:
    explicit MutedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { restyle(); }

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            restyle();
    }

private:
    void restyle()
    {
        const QString sheet =
            QStringLiteral("color: %1;").arg(currentOrvaneTheme().scheme.onSurfaceVariant.name());
        // Setting a style sheet raises another StyleChange, which leads back here through
        // changeEvent(); the comparison is what ends that loop.
        if (styleSheet() != sheet)
            setStyleSheet(sheet);
    }
};

} // namespace

QString journalKindLabel(const JournalEntry& entry)
{
    // Tested before the source, so the reversal of an invoice entry is labelled as a reversal and
    // not as an invoice.
    if (entry.isReversal)
        return QStringLiteral("سند برگشتی");
    // isManual counts only when there is no source.
    if (!entry.source)
        return entry.isManual ? QStringLiteral("سند دستی") : QStringLiteral("خودکار");
    if (*entry.source == QStringLiteral("invoice"))
        return QStringLiteral("فاکتور");
    if (*entry.source == QStringLiteral("cheque"))
        return QStringLiteral("چک");
    // A source with no branch of its own gets the general automatic label.
    return QStringLiteral("خودکار");
}

QString journalEntryTitle(const std::optional<QString>& description, const QString& number)
{
    // An empty description counts as none, so a row never ends up with a blank title.
    if (description && !description->isEmpty())
        return *description;
    return QStringLiteral("سند شماره ") + isolatedCode(number);
}

QString jalaliDayOf(const QDateTime& moment)
{
    // The change to local time must come before the time is dropped: at UTC+3:30, 21:00 UTC is
    // already 00:30 on the next day.
    return formatJalali(moment.toLocalTime().date());
}

void showAccountingSnack(QWidget* screen, const QString& text)
{
    // With no host for the screen the message is dropped silently.
    if (SnackBarHost* host = SnackBarHost::of(screen))
        host->show(SnackBar{text});
}

QToolButton* accountingIconButton(const QString& icon, const QString& tooltip, const QString& key,
                                  QWidget* parent)
{
    QToolButton* button = menuIconButton(icon, tooltip, key, parent);
    button->setAutoRaise(true);
    return button;
}

QFont scaledFont(QFont base, qreal scale, bool bold)
{
    // A QFont is sized in points or in pixels and reports -1 for the other, so only the one in use
    // is scaled. At a scale of 1.5, 10 points become 15, and 15 pixels become 23 after rounding.
    if (base.pointSizeF() > 0)
        base.setPointSizeF(base.pointSizeF() * scale);
    else if (base.pixelSize() > 0)
        base.setPixelSize(qRound(base.pixelSize() * scale));
    base.setBold(bold);
    return base;
}

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new MutedLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace orvane
