#pragma once

// What the party form needs of the core: the party to edit, the business's money format, the
// draft built from what was typed, and the save. The screen never reaches the repository.

#include "formatting/money_format.h"
#include "parties/models/party.h"
#include "parties/models/party_draft.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace orvane {

// The text without surrounding white space, or nothing when that is empty.
std::optional<QString> trimmedOrNull(const QString& text);

// The form's fields as typed.
struct PartyFormInput
{
    PartyType type = PartyType::customer;
    QString name;
    QString phone;
    QString nationalId;
    QString economicCode;
    QString postalCode;
    std::optional<QString> personKind;
    QString address;
    QString creditLimit;
};

// The credit limit field's first text: the stored rials in the display unit, grouped.
QString creditLimitInitialText(const MoneyFormatter& money, std::optional<qint64> creditLimit);

// The draft to save. A credit limit field still showing its first text sends the stored rials:
// the toman text is rounded and must not change the limit when nobody touched it.
PartyDraft partyDraftOf(const PartyFormInput& input, const MoneyFormatter& money,
                        const std::optional<Party>& editing);

// Whether the credit limit field's text can be saved (empty means no limit).
bool creditLimitReadable(const MoneyFormatter& money, const QString& text);

class PartyFormController : public QObject
{
    Q_OBJECT

public:
    static inline const QString kLoadFailedText =
        QStringLiteral("بارگذاری طرف‌حساب ناموفق بود.");

    PartyFormController(ProviderContainer& container, QObject* parent = nullptr);

    const MoneyFormatter& money() const { return m_money; }

    // The party to edit; a refused read throws the repository's error.
    QCoro::Task<Party> load(qint64 id);
    // Creates without an id, updates with one, and refreshes what the change makes stale.
    QCoro::Task<PartySaveResult> save(PartyDraft draft, std::optional<qint64> id);

private:
    ProviderContainer& m_container;
    MoneyFormatter m_money;
};

// The controller of one party form on the scope's general client, owned by `parent`.
PartyFormController* makePartyFormController(ProviderContainer& container, QObject* parent);

} // namespace orvane
