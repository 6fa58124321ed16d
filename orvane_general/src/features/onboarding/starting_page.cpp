/*
 * Shows a loading face, or an error face with two ways on, according to the state of the user
 * preferences controller. The constructor builds the loading face, subscribes to the controller
 * and shows the state that already holds. From then on showState switches faces, building the
 * error face on the first failure. The buttons don't change the page themselves: they call the
 * controller, and its next state comes back through the subscription.
 */
#include "features/onboarding/starting_page.h"

#include "platform/ui/detached.h"
#include "preferences/preferences_providers.h"
#include "preferences/user_preferences_controller.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/plain_label.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kMaxWidth = 360;
constexpr int kPageMargin = 24;
constexpr int kErrorIconSize = 44;

// Plain: the error line shows a message that came from elsewhere.
QLabel* centredLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

StartingPage::StartingPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    m_faces.stack = new QStackedWidget(this);
    m_faces.stack->setMaximumWidth(kMaxWidth);
    // The column takes all of the width it may have, centred, and not just what its text needs.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The stretches of 1, 1000 and 1 give the stack nearly the whole row until it reaches its
    // maximum. In a row 1000 wide it stops at 360, and the remaining 640 is split into about 320
    // on either side.
    row->addWidget(m_faces.stack, 1000);
    row->addStretch(1);
    outer->addLayout(row);

    const OrvaneTokens& tokens = orvaneTokens();

    m_faces.loading = new QWidget(m_faces.stack);
    m_faces.loading->setObjectName(kLoadingKey);
    {
        auto* column = new QVBoxLayout(m_faces.loading);
        column->setSpacing(int(tokens.spaceLg));
        column->addStretch();
        column->addWidget(new ProgressSpinner(36, m_faces.loading), 0, Qt::AlignHCenter);
        column->addWidget(
            centredLabel(QStringLiteral("در حال آماده‌سازی…"), m_faces.loading));
        column->addStretch();
    }

    // The first widget added to a QStackedWidget becomes the current one, so this face shows
    // before any state is read.
    m_faces.stack->addWidget(m_faces.loading);

    // The callback captures `this`, so the subscription must not outlive the page.
    m_subscription = m_container.listen(
        userPreferencesControllerProvider,
        [this](const auto&, const UserPreferencesState& next) { showState(next); });
    // The callback gets a previous and a next state, which is a change; this call covers the state
    // already there, such as a failure from before the page was made.
    showState(m_container.read(userPreferencesControllerProvider));
    onPaletteChange(this, [this] { applyColours(); });
}

// Made with the first failure: a start that goes well, the usual one, never builds its buttons.
void StartingPage::buildErrorFace()
{
    const OrvaneTokens& tokens = orvaneTokens();
    m_faces.error = new QWidget(m_faces.stack);
    m_faces.error->setObjectName(kErrorKey);
    auto* column = new QVBoxLayout(m_faces.error);
    column->setSpacing(int(tokens.spaceMd));
    column->addStretch();
    // Left without a picture here; applyColours draws it once the face is showing.
    m_errorIcon = new QLabel(m_faces.error);
    m_errorIcon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_errorIcon);
    auto* title = centredLabel(QStringLiteral("بارگذاری اطلاعات شما انجام نشد"), m_faces.error);
    title->setFont(currentOrvaneTheme().font(TextRole::titleMedium));
    column->addWidget(title);
    m_faces.errorMessage = centredLabel(QString(), m_faces.error);
    m_faces.errorMessage->setProperty("orvaneTone", QStringLiteral("variant"));
    m_faces.errorMessage->setObjectName(QStringLiteral("starting-page-message"));
    column->addWidget(m_faces.errorMessage);
    column->addSpacing(int(tokens.spaceSm));

    auto* retry = new QPushButton(QStringLiteral("تلاش دوباره"), m_faces.error);
    retry->setObjectName(kRetryKey);
    // The notifier is read at the press, not kept from when the button was built. The slot cannot
    // wait for the task, so it is started detached.
    connect(retry, &QPushButton::clicked, this, [this] {
        // The controller reports a failure through its state.
        runDetached(m_container.read(userPreferencesControllerProvider.notifier()).reload());
    });
    column->addWidget(retry);

    auto* proceed = new QPushButton(QStringLiteral("ادامه بدون بارگذاری"), m_faces.error);
    proceed->setObjectName(kContinueKey);
    proceed->setProperty("orvaneVariant", QStringLiteral("text"));
    connect(proceed, &QPushButton::clicked, this, [this] {
        m_container.read(userPreferencesControllerProvider.notifier()).continueWithDefaults();
    });
    column->addWidget(proceed);
    column->addStretch();
    // Adding a second widget leaves the current one in place; the switch happens in showError.
    m_faces.stack->addWidget(m_faces.error);
}

// Any state but a failure brings the loading face, a finished load included; leaving the page is
// not decided here.
void StartingPage::showState(const UserPreferencesState& state)
{
    if (const auto* failed = std::get_if<UserPreferencesFailed>(&state)) {
        // Built once and kept: a second failure changes the message alone, where building again
        // would add another face to the stack.
        if (!m_faces.error)
            buildErrorFace();
        // Must come before applyColours, which returns early unless the error face is showing.
        m_faces.showError(failed->message);
        applyColours();
    } else {
        m_faces.showLoading();
    }
}

// Runs on each palette change as well, possibly before buildErrorFace has made m_errorIcon; the
// early return also keeps that null pointer from being used.
void StartingPage::applyColours()
{
    // Drawn once the failure shows: a start that goes well never reads the icon font.
    if (!m_faces.showsError())
        return;
    // The colour is fixed in the pixmap, so a theme change needs a new one drawn.
    m_errorIcon->setPixmap(
        materialIcon(QStringLiteral("cloud_off"), currentOrvaneTheme().scheme.error, kErrorIconSize)
            .pixmap(kErrorIconSize));
}

} // namespace orvane
