/*
 * Shows a strip above the app's content when an update is offered, with its changelog in a dialog.
 * UpdateBannerHost listens to the version check and creates, updates or retires the banner; the
 * banner turns clicks into a dismissal, the update action or the dialog, started as detached tasks
 * since no caller waits for them. Its preview is cut to a few lines by elidedLines(), which serves
 * both measuring and painting, so that the height reserved fits the lines drawn.
 */
#include "widgets/update_banner.h"

#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "version/app_downloads.h"
#include "version/version_check_controller.h"
#include "version/version_providers.h"
#include "widgets/feature_entries.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/orvane_markdown.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kPaddingV = 12;
constexpr int kDialogTextHeight = 360;
const QString kEllipsis = QStringLiteral("…");

QWidget* buildChangelog(ProviderContainer& container, const QString& changelog,
                        ModalCloser<bool> closer)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* content = new QWidget;
    content->setObjectName(DismissibleUpdateBanner::kDialogObjectName);
    QVBoxLayout* column = bareColumn(content, 0);

    auto* title = new QLabel(DismissibleUpdateBanner::kDialogTitle);
    title->setTextFormat(Qt::PlainText);
    title->setFont(theme.font(TextRole::headlineSmall));
    column->addWidget(title);
    column->addSpacing(16);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* markdown = new OrvaneMarkdown(container, changelog);
    markdown->setObjectName(QStringLiteral("update-banner-changelog-text"));
    scroll->setWidget(markdown);
    // Must follow setWidget(), which turns the widget's background filling on; cleared earlier, it
    // would come back and cover the dialog's own surface.
    scroll->viewport()->setAutoFillBackground(false);
    markdown->setAutoFillBackground(false);
    // A text 200 high gives a minimum of 200, so a short changelog shows in full; one 900 high is
    // held to 360 and scrolls.
    scroll->setMinimumHeight(qMin(kDialogTextHeight, markdown->sizeHint().height()));
    scroll->setMaximumHeight(kDialogTextHeight);
    column->addWidget(scroll, 1);
    column->addSpacing(24);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* close = new QPushButton(DismissibleUpdateBanner::kCloseLabel);
    close->setObjectName(DismissibleUpdateBanner::kDialogCloseObjectName);
    close->setProperty("orvaneVariant", QStringLiteral("text"));
    close->setCursor(Qt::PointingHandCursor);
    QObject::connect(close, &QPushButton::clicked, [closer] { closer.close(true); });
    actions->addWidget(close);
    column->addLayout(actions);
    close->setFocus();
    return content;
}

// The text is copied into the coroutine and the banner is held weakly, as it may be retired while
// the dialog is open. The container is a plain reference and must outlive the dialog.
QCoro::Task<> openChangelog(QPointer<DismissibleUpdateBanner> banner, ProviderContainer& container,
                            QString changelog)
{
    try {
        auto dialog = showDialog<bool>(banner, [&container, changelog](ModalCloser<bool> closer) {
            return buildChangelog(container, changelog, std::move(closer));
        });
        // The result is ignored: closing is the dialog's sole outcome.
        co_await std::move(dialog);
    } catch (...) {
    }
}

} // namespace

// Lays out each paragraph on its own and stops at line maxLines, marking it with an ellipsis if
// anything follows. With maxLines 2, "a\nb\nc" gives "a" and "b…". A trailing line break counts as
// a further paragraph, so "a\n" with maxLines 1 gives "a…". Empty text, or a width or limit of
// zero or less, gives no lines.
QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0 || maxLines <= 0)
        return lines;
    const QFontMetrics metrics(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs[p], font);
        QTextOption option;
        // Breaks between words where it can, and inside a word too long for the width.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set first: it decides how much text the line takes, which the
            // lines below read.
            line.setLineWidth(width);
            const QString piece = paragraphs[p].mid(line.textStart(), line.textLength()).trimmed();
            // Uses the line's untrimmed length, since the trimmed piece may have lost the space at
            // the break and no longer tells where the line ended.
            const bool moreInParagraph =
                line.textStart() + line.textLength() < paragraphs[p].size();
            const bool more = moreInParagraph || p + 1 < paragraphs.size();
            if (lines.size() + 1 == maxLines && more) {
                // The last line shown: whatever follows is cut off with the ellipsis.
                QString last = piece + kEllipsis;
                // The added ellipsis can push a full line past the width; eliding then drops
                // characters from the end to make room.
                if (metrics.horizontalAdvance(last) > width)
                    last = metrics.elidedText(last, Qt::ElideRight, width);
                lines << last;
                layout.endLayout();
                return lines;
            }
            lines << piece;
        }
        layout.endLayout();
    }
    // Reached when the whole text fits, so no ellipsis was needed.
    return lines;
}

// ---- TwoLineText ----

TwoLineText::TwoLineText(QWidget* parent) : TextBlock(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TwoLineText::setText(const QString& text)
{
    m_text = text;
    // The full text, so that assistive tools also get what the ellipsis cuts off on screen.
    setAccessibleName(text);
    updateGeometry();
    update();
}

void TwoLineText::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QStringList TwoLineText::lines() const
{
    return elidedLines(m_text, font(), width(), kMaxLines);
}

// Counts the same lines that paintEvent() draws at this width: two lines with a spacing of 18 need
// 36, an empty text needs 0.
int TwoLineText::heightForWidth(int width) const
{
    const auto count = elidedLines(m_text, font(), width, kMaxLines).size();
    return int(count) * QFontMetrics(font()).lineSpacing();
}

// The first paragraph unwrapped on a single line. The height for a narrower width, where the text
// wraps, comes from heightForWidth().
QSize TwoLineText::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text.section(QLatin1Char('\n'), 0, 0)),
            m_text.isEmpty() ? 0 : metrics.lineSpacing()};
}

void TwoLineText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Until setColor() is given a valid colour, the palette's text colour is used.
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    painter.setFont(font());
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    int y = 0;
    for (const QString& line : lines()) {
        painter.drawText(QRect(0, y, width(), lineHeight),
                         Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

void TwoLineText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new font changes both the wrapping and the line height, so the layout has to ask for the
    // size again.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
}

// ---- DismissibleUpdateBanner ----

DismissibleUpdateBanner::DismissibleUpdateBanner(ProviderContainer& container,
                                                 VersionCheckUpdateAvailable update,
                                                 QWidget* parent)
    : BannerStrip(Tone::primary, QStringLiteral("system_update"), kPaddingV, parent),
      m_container(container), m_update(std::move(update))
{
    setObjectName(kObjectName);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    QHBoxLayout* row = this->row();

    m_details = new QWidget;
    m_details->setObjectName(kDetailsObjectName);
    m_details->setCursor(Qt::PointingHandCursor);
    m_details->setFocusPolicy(Qt::StrongFocus);
    m_details->setAccessibleName(kDialogTitle);
    // A plain QWidget has no clicked signal; eventFilter() below makes this area act as a button
    // for mouse and keyboard.
    m_details->installEventFilter(this);
    QVBoxLayout* texts = bareColumn(m_details, 2);
    QLabel* title = makeTitle(kTitle);
    // The title and the preview let the mouse through, so that a click on them reaches m_details,
    // the one widget the filter watches.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(title);
    m_preview = new TwoLineText;
    m_preview->setObjectName(kPreviewObjectName);
    m_preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_preview);
    row->addWidget(m_details, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(4);
    m_later = new QPushButton(kLaterLabel);
    m_later->setObjectName(kLaterObjectName);
    m_later->setProperty("orvaneVariant", QStringLiteral("text"));
    m_later->setCursor(Qt::PointingHandCursor);
    connect(m_later, &QPushButton::clicked, this, &DismissibleUpdateBanner::later);
    actions->addWidget(m_later);

    m_updateButton = new QPushButton(kUpdateLabel);
    m_updateButton->setObjectName(kUpdateObjectName);
    m_updateButton->setCursor(Qt::PointingHandCursor);
    connect(m_updateButton, &QPushButton::clicked, this, &DismissibleUpdateBanner::applyUpdate);
    actions->addWidget(m_updateButton);
    row->addLayout(actions);

    refreshTexts();
    // Comes after the widgets are built, as it styles m_preview and m_later.
    refreshStyle();
}

// Identifies a release by version and build together: version 2.4.0 with build 51 gives
// "2.4.0+51", so a new build of the same version counts as another release.
QString DismissibleUpdateBanner::releaseKey(const VersionCheckUpdateAvailable& update)
{
    return update.version + QLatin1Char('+') + QString::number(update.buildNumber);
}

// Replaces the details in place and leaves m_dismissedHere alone, so a banner already put off
// stays hidden.
void DismissibleUpdateBanner::setUpdate(VersionCheckUpdateAvailable update)
{
    m_update = std::move(update);
    refreshTexts();
}

void DismissibleUpdateBanner::later()
{
    // A second call does nothing, so one banner sends at most one dismissal.
    if (m_dismissedHere)
        return;
    // The banner goes now, whatever the store does; the dismissal is not awaited.
    m_dismissedHere = true;
    hide();
    auto dismissal = m_container.read(versionCheckControllerProvider.notifier())
                         .dismiss(m_update.version, m_update.buildNumber);
    runDetached(std::move(dismissal));
}

void DismissibleUpdateBanner::applyUpdate()
{
    auto update = m_container.read(updateActionProvider)(this, m_container);
    runDetached(std::move(update));
}

void DismissibleUpdateBanner::showChangelog()
{
    runDetached(openChangelog(this, m_container, m_update.changelog));
}

// A recent web attempt puts its own message in place of the changelog preview, while the dialog
// still shows the changelog. An empty text hides the preview, leaving the title alone.
void DismissibleUpdateBanner::refreshTexts()
{
    m_preview->setText(m_update.webAttemptRecent ? kWebAttemptText
                                                 : markdownToPlainText(m_update.changelog));
    m_preview->setVisible(!m_preview->text().isEmpty());
}

bool DismissibleUpdateBanner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_details) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Only a left release inside the area counts, so dragging off before letting go
            // cancels the click.
            if (mouse->button() == Qt::LeftButton &&
                m_details->rect().contains(mouse->position().toPoint())) {
                showChangelog();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                showChangelog();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The preview and the "later" button belong to this class, so they are given the strip's
// foreground colour here, after the base has done its own part.
void DismissibleUpdateBanner::refreshStyle()
{
    BannerStrip::refreshStyle();
    const QColor on = onColor();
    m_preview->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    m_preview->setColor(on);
    m_later->setStyleSheet(textButtonStyle(on, false));
}

// ---- UpdateBannerHost ----

UpdateBannerHost::UpdateBannerHost(ProviderContainer& container, QWidget* content, QWidget* parent)
    : QWidget(parent), m_container(container), m_content(content)
{
    QVBoxLayout* column = bareColumn(this, 0);
    if (m_content)
        column->addWidget(m_content, 1);
    // Calls place() before the constructor returns, so the column layout must already be set up
    // for the banner to be inserted.
    m_subscription = container.listen(
        versionCheckControllerProvider,
        [this](const auto&, const VersionCheckState& state) { place(state); },
        FireImmediately::yes);
}

// No offer or a dismissed one removes the banner, the release already shown is updated in place,
// and a different release gets a new banner.
void UpdateBannerHost::place(const VersionCheckState& state)
{
    const auto* offered = std::get_if<VersionCheckUpdateAvailable>(&state);
    if (!offered || offered->dismissed) {
        retireBanner(m_banner);
        return;
    }
    // Keeping the widget for the same release matters: a fresh one would start with
    // m_dismissedHere false and reappear after the user had put it off, if the dismissal is not
    // yet in the state.
    if (m_banner && DismissibleUpdateBanner::releaseKey(m_banner->update()) ==
                        DismissibleUpdateBanner::releaseKey(*offered)) {
        m_banner->setUpdate(*offered);
        return;
    }
    retireBanner(m_banner);
    m_banner = new DismissibleUpdateBanner(m_container, *offered, this);
    // Index 0 puts the banner above the content. The cast relies on the constructor having given
    // this widget a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_banner);
}

} // namespace orvane
