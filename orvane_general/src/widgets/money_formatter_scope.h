#pragma once

// The money formatter of a part of the widget tree: the root holds one above every screen, and
// a widget takes the formatter of the nearest scope above it (or the toman one when there is
// none). Dependants hear of a new formatter only when its unit differs from the old one's.

#include "formatting/money_format.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace orvane {

class MoneyFormatterScope : public QObject
{
    Q_OBJECT

public:
    // Holds for `owner` and everything below it.
    explicit MoneyFormatterScope(QWidget* owner);
    ~MoneyFormatterScope() override;

    MoneyFormatter formatter() const { return m_formatter; }
    // Announces the change only for another unit.
    void setFormatter(MoneyFormatter formatter);

    // Also holds for `widget` and below, such as the window the owner sits in, so that dialogs
    // over that window find it.
    void cover(QWidget* widget);

    // The nearest scope at or above `widget`, or none.
    static MoneyFormatterScope* nearest(const QWidget* widget);
    // The formatter of the nearest scope; toman without one.
    static MoneyFormatter of(const QWidget* widget);

signals:
    void unitChanged();

private:
    MoneyFormatter m_formatter = kTomanFormatter;
    std::vector<QPointer<QWidget>> m_covered;
};

} // namespace orvane
