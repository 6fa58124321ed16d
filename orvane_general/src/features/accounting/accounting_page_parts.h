#pragma once

// What the accounting screens share: the kind label of a journal entry, dates as they show
// them, and the small parts of their pages. Amounts go through the business's MoneyFormatter.

#include "accounting/models/journal.h"
#include "formatting/isolated_code.h"

#include <QDateTime>
#include <QFont>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace orvane {

// The same on the journal and in the entry sheet: a reversal first, then manual or automatic,
// then the document behind an automatic entry.
QString journalKindLabel(const JournalEntry& entry);

// The entry's description, or "سند شماره " and its number when it has none.
QString journalEntryTitle(const std::optional<QString>& description, const QString& number);

// yyyy/mm/dd in the Jalali calendar, Latin digits, as every list writes a day.
QString jalaliDayOf(const QDateTime& moment);

void showAccountingSnack(QWidget* screen, const QString& text);

QToolButton* accountingIconButton(const QString& icon, const QString& tooltip, const QString& key,
                                  QWidget* parent);

// `base` made `scale` times larger (point or pixel sized alike), bold when asked.
QFont scaledFont(QFont base, qreal scale, bool bold = true);

// A label in the muted colour of the current theme, following theme changes.
QLabel* mutedLabel(const QString& text, QWidget* parent = nullptr);

// Amounts in a table read from the right edge of their cell.
inline constexpr Qt::Alignment kAmountAlignment =
    Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;

} // namespace orvane
