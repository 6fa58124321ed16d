/*
 * Shows one of four things after a list's rows: a failure with a retry, a spinner, a "show more"
 * button or nothing. The setters store their flags and compare modeFor(), the mode wanted now,
 * with m_mode, the mode on screen; rebuild() runs when these differ or when the content on screen
 * has gone stale. It replaces the content widget, except that the button and its loading spinner
 * swap as pages of one row. Clicks and the automatic spinner call the stored callbacks, whose
 * owner reports back through the setters.
 */
#include "widgets/paged_list_footer.h"

#include "platform/ui/after_next_frame.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/kit/form_controls.h"
#include "widgets/material_icons.h"
#include "widgets/progress_spinner.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {
namespace {

constexpr int kFailedIconSize = 18;

} // namespace

PagedListFooter::PagedListFooter(std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent), m_onRetry(std::move(onRetry))
{
    // The layout must exist before rebuild(). With the default flags the mode is none, so the
    // footer starts empty.
    m_layout = bareColumn(this, 0);
    rebuild();
    // Colours are baked into the failed row's icon and label.
    onPaletteChange(this, [this] {
        if (m_mode == Mode::failed)
            rebuild();
    });
}

void PagedListFooter::setState(bool hasMore, bool loadMoreFailed, QString failure)
{
    m_hasMore = hasMore;
    m_loadMoreFailed = loadMoreFailed;
    // Compared before the move below overwrites the old message. Only the message button shows
    // this text, so a new message leaves the generic row as it is.
    const bool newText = !m_messageRetryKey.isEmpty() && failure != m_failure;
    m_failure = std::move(failure);
    if (modeFor() != m_mode || (newText && m_mode == Mode::failed))
        rebuild();
}

void PagedListFooter::setRetryWithMessage(QString retryKey)
{
    m_messageRetryKey = std::move(retryKey);
    if (m_mode == Mode::failed)
        rebuild();
}

void PagedListFooter::setLoading(bool loading)
{
    // Without a "show more" action modeFor() ignores this flag, and the footer stays as it was.
    m_loading = loading;
    if (modeFor() != m_mode)
        rebuild();
}

void PagedListFooter::setOnShowMore(std::function<void()> onShowMore, QString showMoreKey)
{
    m_onShowMore = std::move(onShowMore);
    m_showMoreKey = std::move(showMoreKey);
    // The button is made again under its new key.
    if (modeFor() != m_mode || m_requestPages)
        rebuild();
}

void PagedListFooter::setOnReachedEnd(std::function<void()> onReachedEnd)
{
    // No rebuild is needed: a spinner reads this callback when its turn comes, not when it is
    // built.
    m_onReachedEnd = std::move(onReachedEnd);
}

PagedListFooter::Mode PagedListFooter::modeFor() const
{
    // The order decides. A page on its way on request hides an earlier failure, even while the
    // failed flag is still set. A failure in turn comes before the end of the list: hasMore =
    // false with loadMoreFailed = true gives failed, not none.
    if (m_loading && m_onShowMore)
        return Mode::spinner;
    if (m_loadMoreFailed)
        return Mode::failed;
    if (!m_hasMore)
        return Mode::none;
    return m_onShowMore ? Mode::showMore : Mode::spinner;
}

void PagedListFooter::rebuild()
{
    const Mode mode = modeFor();
    // The button and its spinner take turns in the row they share.
    const bool onRequest =
        m_onShowMore && (mode == Mode::showMore || (mode == Mode::spinner && m_loading));
    // Only a change of mode takes this short way. A call with the mode unchanged, as after a new
    // button key, falls through and builds the row again.
    if (onRequest && m_requestPages && m_mode != mode) {
        m_mode = mode;
        m_requestPages->setCurrentWidget(mode == Mode::showMore ? m_showMorePage : m_loadingPage);
        return;
    }
    // A rebuild can start from a click on a button inside this very content, so deletion waits for
    // the event loop. Until then the old widget is out of the layout and hidden, so it neither
    // takes room nor shows beside its successor.
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    // These point into the content just discarded; a page switch through them later would reach
    // deleted widgets.
    m_requestPages = nullptr;
    m_showMorePage = nullptr;
    m_loadingPage = nullptr;
    // Set before building, because buildRequestRow() reads it to choose its first page.
    m_mode = mode;
    if (onRequest) {
        m_content = buildRequestRow();
        m_layout->addWidget(m_content);
        updateGeometry();
        return;
    }
    switch (m_mode) {
    case Mode::failed:
        m_content = m_messageRetryKey.isEmpty() ? buildFailedRow() : buildMessageRetry();
        break;
    case Mode::none:
        m_content = nullptr;
        break;
    case Mode::spinner:
        m_content = buildSpinner();
        break;
    case Mode::showMore:
        // Only with an action, which the request row carries.
        m_content = nullptr;
        break;
    }
    if (m_content)
        m_layout->addWidget(m_content);
    updateGeometry();
}

QWidget* PagedListFooter::buildFailedRow()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* row = new QWidget;
    row->setObjectName(kFailedObjectName);
    auto* layout = new QHBoxLayout(row);
    const int vertical = qRound(theme.tokens.spaceMd);
    layout->setContentsMargins(0, vertical, 0, vertical);
    layout->setSpacing(0);
    // This stretch and the one after the button share the spare width, which keeps the icon, text
    // and button together in the middle.
    layout->addStretch(1);

    auto* icon = new QLabel;
    icon->setPixmap(
        materialIcon(QStringLiteral("error_outline"), theme.scheme.error, kFailedIconSize)
            .pixmap(kFailedIconSize));
    layout->addWidget(icon);
    layout->addSpacing(qRound(theme.tokens.spaceSm));

    auto* text = new QLabel(kFailedText);
    text->setTextFormat(Qt::PlainText);
    text->setFont(theme.font(TextRole::bodyMedium));
    layout->addWidget(text);

    layout->addWidget(actionButton(kRetryLabel, kRetryObjectName, &PagedListFooter::m_onRetry));
    layout->addStretch(1);
    return row;
}

QWidget* PagedListFooter::buildMessageRetry()
{
    // The message is part of the label, so a changed message needs a new button, which setState()
    // sees to.
    return centred(actionButton(m_failure + kRetryAfterMessage, m_messageRetryKey,
                                &PagedListFooter::m_onRetry),
                   0);
}

QWidget* PagedListFooter::buildSpinner()
{
    auto* spinner = new ProgressSpinner;
    spinner->setObjectName(kSpinnerObjectName);
    QWidget* box = centred(spinner, qRound(orvaneTokens().spaceLg));

    // Each spinner asks once. Replaced or hidden by then, it stays quiet.
    QPointer<QWidget> shown(spinner);
    // By the time this runs a rebuild may have replaced the spinner, which can outlive its place
    // until the deferred deletion. Its parent is the box from centred(), so comparing that with
    // m_content tells whether it is still the current one.
    afterNextFrame(spinner, [this, shown] {
        if (!shown || !shown->isVisible() || m_content != shown->parentWidget())
            return;
        if (m_onReachedEnd) {
            // The copy keeps the running function alive if the call sets another callback.
            auto reached = m_onReachedEnd;
            reached();
        }
    });
    return box;
}

QWidget* PagedListFooter::buildRequestRow()
{
    auto* row = new QWidget;
    m_requestPages = new QStackedLayout(row);
    m_requestPages->setContentsMargins(0, 0, 0, 0);
    m_showMorePage =
        centred(actionButton(kShowMoreLabel, m_showMoreKey, &PagedListFooter::m_onShowMore), 0);
    // Unlike the one from buildSpinner(), this spinner does not ask for a page: it only shows that
    // one was requested.
    auto* spinner = new ProgressSpinner;
    spinner->setObjectName(kSpinnerObjectName);
    m_loadingPage = centred(spinner, 0);
    m_requestPages->addWidget(m_showMorePage);
    m_requestPages->addWidget(m_loadingPage);
    m_requestPages->setCurrentWidget(m_mode == Mode::showMore ? m_showMorePage : m_loadingPage);
    // As tall as the taller of the two, whichever shows.
    row->setFixedHeight(
        std::max(m_showMorePage->sizeHint().height(), m_loadingPage->sizeHint().height()));
    return row;
}

QPushButton* PagedListFooter::actionButton(const QString& text, const QString& key,
                                           std::function<void()> PagedListFooter::*action)
{
    QPushButton* button = keyedButton(text, key, QStringLiteral("text"), nullptr);
    // The member pointer is followed at the click, so the button runs whichever action is stored
    // then, and an empty one does nothing.
    connect(button, &QPushButton::clicked, this, [this, action] {
        // A copy: the call may hand the footer a new action.
        if (std::function<void()> run = this->*action)
            run();
    });
    return button;
}

QWidget* PagedListFooter::centred(QWidget* child, int padding)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(padding, padding, padding, padding);
    // Adding the child makes the box its parent, which the check in buildSpinner() relies on.
    layout->addWidget(child, 0, Qt::AlignCenter);
    return box;
}

} // namespace orvane
