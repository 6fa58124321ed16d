/*
 * Offers a debt reminder for one party and carries a click through the confirmation, the sending
 * and the message about the outcome. The controller holds the sending state: its sendingChanged
 * signal drives showSending, which locks the button and swaps the icon for a spinner, while remind
 * waits for the result and shows its text. A separate subscription to the preferences shows or
 * hides the whole widget. The phone number is checked once, at construction, so a party whose
 * number changes needs a new widget.
 */
#include "features/parties/party_debt_reminder_button.h"

#include "platform/async/guarded.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "portal/party_debt_reminder_controller.h"
#include "portal/portal_invite.h"
#include "preferences/models/user_preferences.h"
#include "preferences/preferences_providers.h"
#include "preferences/prefs_access.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/catalog_question.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/theme_application.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

QIcon bellIcon()
{
    return materialIcon(QStringLiteral("notifications_active"), currentOrvaneTheme().scheme.primary,
                        18);
}

// Holds the icon's place while the spinner stands there, so the label does not move under it.
QIcon blankIcon()
{
    QPixmap blank(18, 18);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

} // namespace

// The members are initialised in the order the header declares them: m_party takes over the
// argument first, and m_hasMobile and m_controller then read m_party. Moving m_party below them in
// the class would make them read a member that is not yet built.
PartyDebtReminderButton::PartyDebtReminderButton(ProviderContainer& container, Party party,
                                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_party(std::move(party)),
      m_hasMobile(isPortalMobile(m_party.phone)),
      m_controller(makePartyDebtReminderController(container, m_party.id, this))
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* column = bareColumn(this, 4);

    m_button = new QPushButton(kButtonText);
    m_button->setObjectName(kButtonKey);
    m_button->setProperty("orvaneVariant", QStringLiteral("outlined"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setIcon(bellIcon());
    // While sending, a small progress circle stands where the icon was.
    auto* inside = new QHBoxLayout(m_button);
    inside->setContentsMargins(24, 0, 24, 0);
    m_spinner = new ProgressSpinner(16, m_button);
    m_spinner->setObjectName(kSpinnerKey);
    m_spinner->hide();
    inside->addWidget(m_spinner, 0, Qt::AlignLeading | Qt::AlignVCenter);
    inside->addStretch(1);
    // A clicked handler cannot wait for a coroutine, so the task is started detached and remind
    // must deal with its own failures.
    connect(m_button, &QPushButton::clicked, this, [this] { runDetached(remind()); });
    column->addWidget(m_button, 0, Qt::AlignLeading);

    if (!m_hasMobile) {
        auto* hint = new QLabel(kNeedsMobileText);
        hint->setObjectName(kNeedsMobileKey);
        hint->setProperty("orvaneTone", QStringLiteral("variant"));
        hint->setFont(theme.font(TextRole::bodySmall));
        hint->setWordWrap(true);
        column->addWidget(hint);
    }

    connect(m_controller, &PartyDebtReminderController::sendingChanged, this,
            &PartyDebtReminderButton::showSending);
    // No signal has come yet, so this sets the first state, including a disabled button for a
    // party without a mobile number.
    showSending(false);

    // While the preferences load the check answers yes.
    m_preferences = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& next) {
            // Hides the hint along with the button, since both are children of this widget.
            setVisible(canIn(next, permissions::kPartiesManage));
        },
        FireImmediately::yes);
}

PartyDebtReminderButton::~PartyDebtReminderButton() = default;

void PartyDebtReminderButton::showSending(bool sending)
{
    // Both conditions must hold, so the end of a send does not enable the button for a party
    // without a mobile number.
    m_button->setEnabled(m_hasMobile && !sending);
    m_button->setIcon(sending ? blankIcon() : bellIcon());
    m_spinner->setVisible(sending);
}

// Asks, sends and reports, in that order. The spinner is not touched here: it follows the
// controller's signal, so it shows the controller's state whichever step this coroutine has
// reached.
QCoro::Task<> PartyDebtReminderButton::remind()
{
    try {
        CatalogQuestion question;
        question.objectName = kDialogKey;
        question.title = QStringLiteral("یادآوری بدهی");
        question.message =
            QStringLiteral("یک پیام از طرف کسب‌وکار شما برای «") +
            m_party.name +
            QStringLiteral(
                "» فرستاده می‌شود: مانده‌ی حسابش و لینکی که با آن "
                "حسابش را می‌بیند و تأیید می‌کند.");
        question.yesText = QStringLiteral("ارسال پیام");
        question.yesKey = kConfirmKey;
        question.yesFilled = true;
        // Holds three cases: yes, no, or empty when no answer was given. An empty optional also
        // differs from true, so the test below treats it as a no.
        const std::optional<bool> yes =
            co_await guarded(this, askCatalogQuestion(this, std::move(question)));
        // A confirmation that comes while another send runs is dropped.
        if (yes != true || m_controller->sending())
            co_return;
        const PartyDebtReminderOutcome outcome = co_await guarded(this, m_controller->send());
        // An ignored call has nothing to tell the user, so it ends without a message; the other
        // kinds show the text the controller supplied.
        if (outcome.kind == PartyDebtReminderOutcome::Kind::ignored)
            co_return;
        // Without a snack bar host the outcome goes unshown, though the send itself has already
        // run its course.
        if (SnackBarHost* host = SnackBarHost::of(this))
            host->show(SnackBar{.text = outcome.message});
    } catch (...) {
        // The controller reports every failure as an outcome; nothing may end the program.
    }
}

} // namespace orvane
