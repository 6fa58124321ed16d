/*
 * Looks up two parties by name, gives each a card with a reminder button, and then drives a button
 * to its question, its sending state or the message after the answer. The constructor keeps the id
 * of the first party found, because send() builds the request's path from it. send() sets up the
 * server's answer before it presses anything, then confirms and waits for the state that the entry
 * is about. All entries use the same scene and differ in the prepare step.
 */
#pragma once

// The debt reminder of two demo supermarket parties, each on a card under its name: one with a
// mobile number, one with only a landline (the button off and the hint under it). Then the
// confirmation, the sending state and the messages of a send that went and of one refused.

#include "features/parties/party_debt_reminder_button.h"
#include "parties/parties_providers.h"
#include "parties/party_repository.h"
#include "platform/ui/snack_bar_host.h"
#include "tools/screenshots/invoice_attachments_scene.h"
#include "tools/screenshots/stand_in_scene.h"
#include "tools/stand_in_server/request_hold.h"
#include "widgets/soft_card.h"

#include <QLabel>
#include <QScrollArea>

#include <functional>
#include <vector>

namespace orvane::screenshots {

class PartyDebtReminderScene final : public StandInScene
{
public:
    PartyDebtReminderScene()
        : StandInScene(standin::kMarketOwnerMobile, standin::kMarketOwnerPassword,
                       QStringLiteral("سوپرمارکت برادران رضایی"))
    {
        new SnackBarHost(this);
        PartyRepository& parties = *container().read(partyRepositoryProvider);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(16);
        // The order matters: the first party found supplies m_mobilePartyId, so the one whose
        // reminder is sent has to come first.
        for (const char* name : {"حمید کریمی", "رستوران شب‌های تهران"}) {
            const std::optional<std::vector<Party>> found =
                settled(parties.searchParties(QString::fromUtf8(name)));
            // A failed search and one with no match are treated alike: that party gets no card.
            if (!found || found->empty())
                continue;
            const Party& party = found->front();
            // Zero means that no party has been kept yet, so later ones do not replace the first.
            if (!m_mobilePartyId)
                m_mobilePartyId = party.id;
            auto* content = new QWidget;
            auto* inside = new QVBoxLayout(content);
            inside->setContentsMargins(0, 0, 0, 0);
            inside->setSpacing(8);
            // Without a phone the name and the dot still show, with nothing after them.
            auto* title =
                new QLabel(party.name + QStringLiteral(" · ") + party.phone.value_or(QString()));
            inside->addWidget(title);
            inside->addWidget(new PartyDebtReminderButton(container(), party));
            auto* card = new SoftCard(content);
            card->setPadding(QMargins(16, 12, 16, 12));
            column->addWidget(card);
        }
        column->addStretch();
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(body);
        layout()->addWidget(scroll);
    }

    static PartyDebtReminderScene& of(QWidget* scene)
    {
        return *static_cast<PartyDebtReminderScene*>(scene);
    }

    void openQuestion()
    {
        click(PartyDebtReminderButton::kButtonKey);
        coverWithSheet();
    }

    // Confirms a reminder that the server answers with `status`; the answer is held when
    // `hold`, so the button stays in its sending state.
    void send(const std::string& status, bool hold)
    {
        // The outcome and the hold have to be in place before the button is pressed; set later,
        // they could miss a request already answered.
        server().setPortalInviteOutcome(status);
        // For a party with id 42 this is /api/parties/42/portal/invite. It has to be the path the
        // button's request goes to, or the hold would not catch it.
        const std::string path =
            "/api/parties/" + std::to_string(m_mobilePartyId) + "/portal/invite";
        if (hold)
            server().answers().hold(path);
        click(PartyDebtReminderButton::kButtonKey);
        wait([] { return false; }, 300);
        // The confirm button is looked for in all top-level windows, because the dialog may be a
        // window of its own. The visibility test passes over a button that is not on screen.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* confirm =
                    top->findChild<QAbstractButton*>(PartyDebtReminderButton::kConfirmKey);
                confirm && confirm->isVisible())
                QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
        // The two cases end differently. A held answer brings no message, so the visible spinner
        // is the sign; otherwise it is a message in the snack bar. A success and a refusal both
        // count, so one wait serves "sent" and "daily_limit".
        wait([this, hold] {
            if (hold)
                return findChild<QWidget*>(PartyDebtReminderButton::kSpinnerKey)->isVisible();
            SnackBarHost* host = findChild<SnackBarHost*>();
            return host && host->current() != nullptr;
        });
        // The condition never holds, so this is a pause of 400 in which the spinner or the message
        // can settle.
        wait([] { return false; }, 400);
    }

private:
    qint64 m_mobilePartyId = 0;
};

struct PartyDebtReminderSceneEntry
{
    QString name;
    std::function<void(QWidget*)> prepare;
};

// Only the sending entry holds the answer. The other two that call send() let it through and show
// the message that follows.
inline std::vector<PartyDebtReminderSceneEntry> partyDebtReminderScenes()
{
    return {
        {QStringLiteral("party-debt-reminder"), [](QWidget*) {}},
        {QStringLiteral("party-debt-reminder-question"),
         [](QWidget* scene) { PartyDebtReminderScene::of(scene).openQuestion(); }},
        {QStringLiteral("party-debt-reminder-sending"),
         [](QWidget* scene) { PartyDebtReminderScene::of(scene).send("sent", true); }},
        {QStringLiteral("party-debt-reminder-sent"),
         [](QWidget* scene) { PartyDebtReminderScene::of(scene).send("sent", false); }},
        {QStringLiteral("party-debt-reminder-daily-limit"),
         [](QWidget* scene) { PartyDebtReminderScene::of(scene).send("daily_limit", false); }},
    };
}

} // namespace orvane::screenshots
