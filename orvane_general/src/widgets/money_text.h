#pragma once

// An amount of money in the unit of the nearest money-formatter scope: the amount in bold, then
// the unit's label, smaller and fainter. Redraws when the scope's unit changes.

#include "formatting/money_format.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>

namespace orvane {

class MoneyFormatterScope;

class MoneyText : public QLabel
{
    Q_OBJECT

public:
    explicit MoneyText(qint64 rials, QWidget* parent = nullptr);

    qint64 amount() const { return m_rials; }
    void setAmount(qint64 rials);
    // The text as read out: the amount, a blank and the unit.
    QString plainText() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void render();
    MoneyFormatter formatter() const;

    qint64 m_rials;
    QPointer<MoneyFormatterScope> m_scope;
    QMetaObject::Connection m_following;
};

} // namespace orvane
