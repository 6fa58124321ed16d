#pragma once

// The strip at the top of an issued invoice opened for revision: saving recomputes its
// accounting entry and its stock, and, once money was paid against it, how much, with the two
// limits that follow (the total may not fall below it, the party may not change).

#include "formatting/money_format.h"

#include <QFrame>
#include <QString>

#include <cstdint>

class QLabel;

namespace orvane {

class InvoiceRevisionBanner : public QFrame
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("invoice-form-revision-banner");
    static inline const QString kTextKey = QStringLiteral("invoice-form-revision-text");
    static inline const QString kPaidNoteKey = QStringLiteral("invoice-form-paid-note");

    // The note of what was paid, in `money`'s unit.
    static QString paidNoteOf(std::int64_t paidTotal, const MoneyFormatter& money);

    // `paidTotal` of the loaded invoice; nothing paid shows no note.
    InvoiceRevisionBanner(std::int64_t paidTotal, MoneyFormatter money, QWidget* parent = nullptr);

    // The business's unit changed.
    void setMoney(MoneyFormatter money);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    std::int64_t m_paidTotal;
    MoneyFormatter m_money;
    QLabel* m_paidNote = nullptr;
};

} // namespace orvane
