/*
 * Fills in and submits the form for a new party the way a user would, through the keys of its
 * fields and buttons. The constructor only puts up the empty page; each entry of partyFormScenes()
 * then carries a function that takes the scene as a plain widget, casts it back with of() and
 * calls fill(), type() and save() on it. save() returns after the submission has ended, so the
 * answer is on the form when the picture is taken.
 */
#pragma once

// The party form on a stand-in server of its own, signed in to the demo shop: empty, filled with
// its optional fields open, with the server's field errors, and with the duplicate warning.

#include "features/parties/party_form_page.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/testing/sync_await.h"
#include "platform/ui/snack_bar_host.h"
#include "stand_in_scene.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <vector>

namespace orvane::screenshots {

class PartyFormScene final : public StandInScene
{
public:
    PartyFormScene()
        : StandInScene(standin::kDemoMobile, standin::kDemoPassword,
                       QString::fromUtf8(standin::kDemoShop))
    {
        m_page = new PartyFormPage(container(), std::nullopt, this);
        layout()->addWidget(m_page);
        new SnackBarHost(this);
    }

    // The cast is unchecked, so the functions below may be given only a PartyFormScene.
    static PartyFormScene& of(QWidget* page) { return *static_cast<PartyFormScene*>(page); }

    // The shop's first party, whose name and phone a new one can repeat.
    Party someParty()
    {
        // Failure and a list without phones end the same way, in a default Party, so callers need
        // no error handling but may get empty fields.
        try {
            const PartyPage page =
                testing::syncAwait(container().read(partyRepositoryProvider)->listParties());
            // Parties without a phone are passed over because the duplicate scene types the phone
            // as well as the name.
            for (const Party& party : page.data)
                if (party.phone)
                    return party;
        } catch (...) {
        }
        return {};
    }

    void fill(const QString& name, const QString& phone)
    {
        type(PartyForm::kNameKey, name);
        type(PartyForm::kPhoneKey, phone);
        // The optional fields have to be opened before anything is typed into them. A second
        // fill() on the same scene would click this again.
        click(PartyForm::kMoreKey);
        click(PartyForm::personKindKey(QStringLiteral("legal")));
        type(PartyForm::kNationalIdKey, QStringLiteral("10320456780"));
        type(PartyForm::kEconomicCodeKey, QStringLiteral("411155550000"));
        type(PartyForm::kPostalCodeKey, QStringLiteral("1599616311"));
        // The address is a multi-line editor, so its text is set directly, and the step is left
        // out if the field is not shown.
        if (auto* address = shown<QPlainTextEdit>(PartyForm::kAddressKey))
            address->setPlainText(QStringLiteral("تهران، خیابان انقلاب، پلاک ۱۲"));
        type(PartyForm::kCreditLimitKey, QStringLiteral("25,000,000"));
    }
    void save()
    {
        click(PartyForm::kSubmitKey);
        PartyForm* form = m_page->form();
        // Waits for the flag to drop rather than for a result, so success and refusal both end it.
        // The pause after it leaves time for messages to appear.
        wait([form] { return form && !form->isSubmitting(); });
        wait([] { return false; }, 200);
    }

private:
    PartyFormPage* m_page = nullptr;
};

struct PartyFormSceneEntry
{
    QString name;
    // May be empty, as it is for "party-new"; test it before the call, since calling an empty
    // std::function throws.
    std::function<void(QWidget*)> prepare;
};

inline std::vector<PartyFormSceneEntry> partyFormScenes()
{
    return {
        {QStringLiteral("party-new"), {}},
        {QStringLiteral("party-filled"),
         [](QWidget* page) {
             PartyFormScene::of(page).fill(QStringLiteral("پخش مواد غذایی نوین"),
                                           QStringLiteral("021 8877 6600"));
         }},
        {QStringLiteral("party-errors"),
         [](QWidget* page) {
             // The phone is words instead of digits, and the national id gets a second, five-digit
             // entry after fill(), so the save sends fields the server can object to.
             PartyFormScene& scene = PartyFormScene::of(page);
             scene.fill(QStringLiteral("پخش مواد غذایی نوین"), QStringLiteral("تماس بگیرید"));
             scene.type(PartyForm::kNationalIdKey, QStringLiteral("12345"));
             scene.save();
         }},
        {QStringLiteral("party-duplicate"),
         [](QWidget* page) {
             PartyFormScene& scene = PartyFormScene::of(page);
             // Only the name and phone are repeated; the optional fields stay closed. If no party
             // was found, both entries are empty strings.
             const Party twin = scene.someParty();
             scene.type(PartyForm::kNameKey, twin.name);
             scene.type(PartyForm::kPhoneKey, twin.phone.value_or(QString()));
             scene.save();
         }},
    };
}

} // namespace orvane::screenshots
