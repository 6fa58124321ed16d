#pragma once

// The customer's accounts, painted: a card per account with the shop's name, which way its
// balance runs and, once the customer answered on it, the answer, with a chevron at the end.

#include "portal/portal_models.h"
#include "widgets/records_row_delegate.h"

#include <QString>

namespace orvane {

class PortalAccountRowDelegate : public RecordsRowDelegate<PortalAccountSummary>
{
public:
    // "my-account-<id>".
    static QString key(const QString& id) { return QStringLiteral("my-account-") + id; }
    static inline const QString kConfirmedText = QStringLiteral("تأیید شده");
    static inline const QString kDisputedText = QStringLiteral("مغایرت ثبت شده");
    // The row's lines under the name, for tests and screen readers: the balance's direction and
    // the answer (empty without one).
    static constexpr int kDirectionRole = kFirstOwnRole;
    static constexpr int kAnswerRole = kFirstOwnRole + 1;

    // The answer's words; empty without an answer, or a stale one (asked again).
    static QString answerText(const PortalAccountSummary& account);

    static Model* makeModel(QObject* parent);
    static PortalAccountRowDelegate* make(const Model& rows, QObject* parent = nullptr);

protected:
    using RecordsRowDelegate::RecordsRowDelegate;
};

} // namespace orvane
