/*
 * Shows the required-update notice and its single action. The constructor builds the widgets,
 * colours them through refreshStyle() and subscribes to the version check, whose first call fills
 * in the changelog at once. From then on two paths run apart: a new check state reaches render(),
 * which changes only the changelog, and a palette or style change reaches refreshStyle(), which
 * changes only looks. A press starts applyUpdate() detached and alters nothing on the page itself.
 */
#include "features/version/force_update_page.h"

#include "features/version/apply_update.h"
#include "platform/ui/detached.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_markdown.h"
#include "widgets/responsive_layout.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kUpdateBadgeSize = 96;
constexpr int kBadgeIconSize = 48;

// Plain text keeps characters that look like markup as they are. The label has no parent until a
// layout takes it in.
QLabel* plainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A label draws its text in the WindowText role. Starting from the widget's present palette leaves
// its other roles alone.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

QString ForceUpdatePage::cardText(const VersionCheckState& state)
{
    if (const auto* required = std::get_if<VersionCheckUpdateRequired>(&state))
        return required->changelog;
    return kNotRequiredText;
}

ForceUpdatePage::ForceUpdatePage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("force-update-page"));
    setAutoFillBackground(true);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 32, 24, 24);
    layout->setSpacing(12);

    m_badge = new QLabel;
    m_badge->setFixedSize(kUpdateBadgeSize, kUpdateBadgeSize);
    m_badge->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_badge, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    m_title = plainLabel(kTitle);
    layout->addWidget(m_title);
    m_subtitle = plainLabel(kSubtitle);
    layout->addWidget(m_subtitle);
    layout->addSpacing(12);

    // The card takes the height that is left; its changelog scrolls inside it.
    auto* cardBody = new QWidget;
    QVBoxLayout* cardColumn = bareColumn(cardBody, 8);
    m_changesTitle = new QLabel(kChangesTitle);
    m_changesTitle->setTextFormat(Qt::PlainText);
    cardColumn->addWidget(m_changesTitle);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The text widget follows the viewport's width instead of keeping its own size, which goes
    // with the horizontal bar being off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_changelog = new OrvaneMarkdown(container);
    m_changelog->setObjectName(kChangelogKey);
    m_changelog->setAutoFillBackground(false);
    scroll->setWidget(m_changelog);
    scroll->viewport()->setAutoFillBackground(false);
    // The card's colour shows through the scrolling text.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    cardColumn->addWidget(scroll, 1);
    auto* card = new QFrame;
    // refreshStyle() selects the card by this name, so the two must change together.
    card->setObjectName(QStringLiteral("force-update-card"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->addWidget(cardBody);
    m_card = card;
    layout->addWidget(card, 1);
    layout->addSpacing(8);

    // The symbol and the label centred together across the whole width.
    m_button = new QPushButton;
    m_button->setObjectName(kButtonKey);
    // The button has no text of its own, only child labels, so assistive tools need the name set
    // by hand.
    m_button->setAccessibleName(kButtonLabel);
    auto* buttonRow = new QHBoxLayout(m_button);
    buttonRow->setContentsMargins(24, 0, 24, 0);
    buttonRow->setSpacing(8);
    buttonRow->addStretch(1);
    m_buttonIcon = new QLabel;
    // Mouse events pass through the symbol and the label to the button under them.
    m_buttonIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonRow->addWidget(m_buttonIcon);
    m_buttonLabel = new QLabel(kButtonLabel);
    m_buttonLabel->setTextFormat(Qt::PlainText);
    m_buttonLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonRow->addWidget(m_buttonLabel);
    buttonRow->addStretch(1);
    m_button->setCursor(Qt::PointingHandCursor);
    // A default button takes Return as well as Space while it has the focus, which the constructor
    // gives it near the end.
    m_button->setDefault(true);
    m_button->setMinimumHeight(44);
    // Stays for another press: the page changes only with the check's state.
    connect(m_button, &QPushButton::clicked, this,
            [this] { runDetached(applyUpdate(this, m_container)); });
    layout->addWidget(m_button);

    auto* outer = bareColumn(this);
    outer->addWidget(new ResponsiveCenter(column, kMaxWidth));

    refreshStyle();
    // Comes after the widgets are built, because the immediate first call runs render(), which
    // needs m_changelog.
    m_subscription = container.listen(
        versionCheckControllerProvider,
        [this](const auto&, const VersionCheckState& state) { render(state); },
        FireImmediately::yes);
    m_button->setFocus();
    onChanges(this, {QEvent::PaletteChange, QEvent::StyleChange}, [this] { refreshStyle(); });
}

void ForceUpdatePage::render(const VersionCheckState& state)
{
    m_changelog->setData(cardText(state));
}

// Restyles child widgets only. Setting a palette or a style sheet on the page itself would send it
// the same change events that lead here.
void ForceUpdatePage::refreshStyle()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const OrvaneColorScheme& scheme = theme.scheme;
    m_badge->setPixmap(
        materialIcon(QStringLiteral("system_update"), scheme.onPrimaryContainer, kBadgeIconSize)
            .pixmap(kBadgeIconSize, kBadgeIconSize));
    // The radius is half the badge's size, 96 / 2 = 48, which turns the square into a circle.
    m_badge->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                               .arg(scheme.primaryContainer.name())
                               .arg(kUpdateBadgeSize / 2));
    m_title->setFont(theme.font(TextRole::headlineSmall));
    setTextColor(m_title, scheme.onSurface);
    m_subtitle->setFont(theme.font(TextRole::bodyLarge));
    setTextColor(m_subtitle, scheme.onSurfaceVariant);
    m_changesTitle->setFont(theme.font(TextRole::titleMedium));
    // The scheme's colour is drawn into the pixmap, so a new scheme needs a new pixmap.
    m_buttonIcon->setPixmap(
        materialIcon(QStringLiteral("download"), scheme.onPrimary, 20).pixmap(20, 20));
    m_buttonLabel->setFont(theme.font(TextRole::labelLarge));
    setTextColor(m_buttonLabel, scheme.onPrimary);
    // QLabel and QScrollArea are frames too; without the name in the selector, the rule would
    // reach those inside the card as well.
    m_card->setStyleSheet(QStringLiteral("QFrame#force-update-card { background: %1; "
                                         "border-radius: %2px; }")
                              .arg(theme.cardColor.name())
                              .arg(theme.tokens.borderRadiusLg()));
}

} // namespace orvane
