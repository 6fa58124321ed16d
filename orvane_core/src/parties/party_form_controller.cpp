/*
 * Converts between the party form's text and the draft to save, and passes loading to the
 * repository and saving to the party actions. Free functions do the text work with a formatter
 * handed to them. The first credit limit text matters twice: it fills the field, and is later
 * compared with it to tell whether the amount was changed.
 */
#include "parties/party_form_controller.h"

#include "formatting/formatting_providers.h"
#include "formatting/latin_digits.h"
#include "parties/parties_providers.h"
#include "parties/party_actions.h"
#include "parties/party_repository.h"

namespace orvane {

std::optional<QString> trimmedOrNull(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString creditLimitInitialText(const MoneyFormatter& money, std::optional<qint64> creditLimit)
{
    return creditLimit ? money.inputText(*creditLimit) : QString();
}

// Uses the same parser as partyDraftOf. Checking here first matters, because there an unreadable
// amount simply becomes an empty limit.
bool creditLimitReadable(const MoneyFormatter& money, const QString& text)
{
    return text.trimmed().isEmpty() || money.parseInput(text).has_value();
}

PartyDraft partyDraftOf(const PartyFormInput& input, const MoneyFormatter& money,
                        const std::optional<Party>& editing)
{
    PartyDraft draft;
    draft.type = input.type;
    draft.name = input.name.trimmed();
    draft.phone = trimmedOrNull(input.phone);
    draft.nationalId = trimmedOrNull(input.nationalId);
    draft.economicCode = trimmedOrNull(input.economicCode);
    draft.address = trimmedOrNull(input.address);
    draft.postalCode = trimmedOrNull(toLatinDigits(input.postalCode));
    draft.personKind = input.personKind;
    // For a supplier the limit is not set even when the field still holds text.
    if (input.type != PartyType::supplier && !input.creditLimit.trimmed().isEmpty()) {
        const std::optional<qint64> stored = editing ? editing->creditLimit : std::nullopt;
        // A whole toman stands for 10 rials, so a stored 1234567 rials cannot be recovered from a
        // whole toman figure. When the text is unchanged, the stored value is taken without
        // parsing.
        if (stored && input.creditLimit == creditLimitInitialText(money, stored))
            draft.creditLimit = stored;
        else
            draft.creditLimit = money.parseInput(input.creditLimit);
    }
    return draft;
}

PartyFormController::PartyFormController(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_money(container.read(moneyFormatterProvider))
{
}

QCoro::Task<Party> PartyFormController::load(qint64 id)
{
    // The repository is held by the frame: the read may outlast this object.
    const std::shared_ptr<PartyRepository> repository = m_container.read(partyRepositoryProvider);
    co_return co_await repository->getParty(id);
}

QCoro::Task<PartySaveResult> PartyFormController::save(PartyDraft draft, std::optional<qint64> id)
{
    // Held by the frame, so the actions object lasts through the wait whether or not this
    // controller does.
    const std::shared_ptr<PartyActions> actions = m_container.read(partyActionsProvider);
    co_return co_await actions->save(std::move(draft), id);
}

PartyFormController* makePartyFormController(ProviderContainer& container, QObject* parent)
{
    return new PartyFormController(container, parent);
}

} // namespace orvane
