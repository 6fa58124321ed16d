#pragma once

// The home card of card payments charged on this terminal whose outcome is not known: each with
// its amount and time, its invoice, and the two ways of forgetting it. Shows nothing while
// there are none (always, outside terminal mode).

#include "features/treasury/unresolved_payment_frame.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace orvane {

struct PendingPosPayment;
class MoneyFormatter;

class PosUnresolvedCard : public UnresolvedPaymentFrame
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("pos-unresolved-card");
    static inline const QString kForgetDialogKey = QStringLiteral("pos-unresolved-forget-dialog");
    static inline const QString kConfirmKey = QStringLiteral("pos-unresolved-discard-confirm");
    static inline const QString kCancelKey = QStringLiteral("pos-unresolved-discard-cancel");
    static QString discardKey(const QString& resNum)
    {
        return QStringLiteral("pos-unresolved-discard-") + resNum;
    }
    static QString recordedKey(const QString& resNum)
    {
        return QStringLiteral("pos-unresolved-recorded-") + resNum;
    }
    static QString openKey(const QString& resNum)
    {
        return QStringLiteral("pos-unresolved-open-") + resNum;
    }
    // "<amount with unit> · <Jalali date> ساعت <HH:mm>", in local time.
    static QString lineOf(const PendingPosPayment& payment, const MoneyFormatter& money);

    explicit PosUnresolvedCard(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void render() override;

    ProviderContainer& m_container;
    Subscription m_subscription;
};

// Asks whether to forget the payment (`notCharged`: the card was not charged; otherwise the
// receipt was recorded by hand); on yes it leaves the store, the terminal is told and the list
// is read again.
QCoro::Task<> forgetPosPayment(QWidget* anchor, ProviderContainer& container, QString resNum,
                               bool notCharged);

} // namespace orvane
