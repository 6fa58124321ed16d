/*
 * Shows the current fiscal year and the closed ones, redrawn from the controller's state. The
 * constructor builds the fixed frame and then subscribes; each notification leads to render, which
 * picks the error, content or loading view, and for loaded data fill rebuilds both cards from
 * scratch. The card's buttons start the coroutines edit and close, which open a dialog and
 * afterwards only show a snack bar. They do not update the cards themselves: new data arrives
 * through the subscription alone.
 */
#include "features/accounting/fiscal_year_page.h"

#include "accounting/accounting_providers.h"
#include "accounting/fiscal_year_controller.h"
#include "features/accounting/fiscal_year_dialogs.h"
#include "formatting/jalali_format.h"
#include "platform/async/guarded.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/error_state_view.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/layout_clearing.h"
#include "widgets/load_states.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_sub_page_app_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/responsive_layout.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvane {
namespace {

QLabel* text(const QString& value, TextRole role, QWidget* parent, bool muted = false)
{
    auto* label = new QLabel(value, parent);
    label->setFont(currentOrvaneTheme().font(role));
    label->setWordWrap(true);
    if (muted)
        label->setProperty("orvaneTone", QStringLiteral("variant"));
    return label;
}

// A tinted box with the label small and muted above the long Jalali date.
QWidget* dateBlock(const QString& label, const QDateTime& date, const QString& key)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* box = new QFrame;
    // The name doubles as the style selector, so the rule applies to this box only. QLabel is
    // itself a QFrame, and a bare QFrame rule would also give the two labels inside a background
    // and rounded corners.
    box->setObjectName(key);
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                           .arg(key, theme.scheme.surfaceContainerHigh.name()));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    column->addWidget(text(label, TextRole::bodySmall, box, true));
    column->addWidget(text(formatJalaliLong(date.date()), TextRole::titleMedium, box));
    return box;
}

QWidget* openChip()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* chip = new QFrame;
    chip->setObjectName(QStringLiteral("fiscal-year-open-chip"));
    chip->setAttribute(Qt::WA_StyledBackground, true);
    // The first rule is tied to the chip's name for its background, while the second reaches the
    // labels inside to set their text colour.
    chip->setStyleSheet(
        QStringLiteral("QFrame#fiscal-year-open-chip { background: %1; "
                       "border-radius: 12px; } QLabel { color: %2; }")
            .arg(theme.scheme.primaryContainer.name(), theme.scheme.onPrimaryContainer.name()));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(4);
    row->addWidget(
        materialIconLabel(QStringLiteral("lock_open"), theme.scheme.onPrimaryContainer, 16, chip));
    row->addWidget(text(FiscalYearPage::kOpenChipText, TextRole::labelMedium, chip));
    return chip;
}

void showSnack(QWidget* page, const QString& message)
{
    // Without a host for this page the message is dropped quietly; the change it reports has
    // already been made.
    if (SnackBarHost* host = SnackBarHost::of(page))
        host->show(SnackBar{.text = message, .duration = std::chrono::seconds(4)});
}

} // namespace

FiscalYearPage::FiscalYearPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(kPageKey);
    auto* column = bareColumn(this, 0);
    column->addWidget(
        new OrvaneSubPageAppBar(kTitle, m_container.read(routerProvider).get(), this));

    // The callback only starts a reload and does not look at its outcome. What the page shows
    // changes when the listened state does.
    m_views = new LoadStates(
        [this] { runDetached(m_container.read(fiscalYearControllerProvider.notifier()).reload()); },
        this);
    m_views->setLoadingKey(kLoadingKey);

    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    // m_column belongs to m_content and is the only part fill empties, so the scroll area around
    // it survives each redraw.
    m_column->setSpacing(16);
    auto* scroll = new QScrollArea(m_views);
    scroll->setObjectName(QStringLiteral("fiscal-year-content"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_content);
    ResponsiveScrollPadding::install(scroll, 720, QMargins(16, 16, 16, 24));

    m_views->setContent(scroll);
    column->addWidget(m_views, 1);

    // Subscribing comes last because the immediate first call runs render, which needs m_views and
    // m_column. That first call also draws whatever state the controller already holds. The
    // subscription is kept in a member so that it lasts as long as the page.
    m_state = m_container.listen(
        fiscalYearControllerProvider, [this](const auto&, const FiscalYearState&) { render(); },
        FireImmediately::yes);
}

void FiscalYearPage::render()
{
    // The state is copied, so the pointers taken from it below stay valid while the cards are
    // built, whatever happens to the provider's value in the meantime.
    const FiscalYearState state = m_container.read(fiscalYearControllerProvider);
    if (const auto* failed = std::get_if<FiscalYearError>(&state)) {
        m_views->showError(failed->message);
    } else if (const auto* loaded = std::get_if<FiscalYearLoaded>(&state)) {
        // The cards are filled before the content is shown, so the view does not switch to the
        // previous data first.
        fill(*loaded);
        m_views->showContent();
    } else {
        // Any state that is neither an error nor loaded data counts as loading.
        m_views->showLoading();
    }
}

void FiscalYearPage::fill(const FiscalYearLoaded& loaded)
{
    // Everything is removed and built anew, so a redraw cannot leave entries of an earlier state
    // behind. No member points at a widget inside the column for this reason; such a pointer would
    // dangle after the next redraw.
    clearLayout(m_column);
    m_column->addWidget(currentYearCard(loaded.current));
    m_column->addWidget(text(QStringLiteral("سال‌های بسته‌شده"),
                             TextRole::titleMedium, m_content));
    m_column->addWidget(history(loaded));
    // Takes up the spare height so that the cards keep their natural size at the top.
    m_column->addStretch(1);
}

QWidget* FiscalYearPage::currentYearCard(const FiscalYear& year)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* body = new QWidget;
    auto* column = bareColumn(body, 16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* badge = new QFrame(body);
    badge->setObjectName(QStringLiteral("fiscal-year-badge"));
    badge->setFixedSize(44, 44);
    // A radius of 22 is half of the fixed 44, which makes the square a circle; the two numbers
    // have to change together.
    badge->setStyleSheet(QStringLiteral("QFrame#fiscal-year-badge { background: %1; "
                                        "border-radius: 22px; }")
                             .arg(theme.scheme.primaryContainer.name()));
    auto* badgeLayout = bareColumn(badge);
    badgeLayout->addWidget(
        materialIconLabel(QStringLiteral("event_note"), theme.scheme.onPrimaryContainer, 24, badge),
        0, Qt::AlignCenter);
    header->addWidget(badge);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(text(QStringLiteral("سال مالی جاری"), TextRole::bodySmall, body, true));
    titles->addWidget(text(year.label, TextRole::titleLarge, body));
    header->addLayout(titles, 1);
    // Always "open": the current year is the open one, whatever its status says.
    header->addWidget(openChip(), 0, Qt::AlignTop);
    column->addLayout(header);

    auto* dates = new QHBoxLayout;
    dates->setSpacing(12);
    dates->addWidget(dateBlock(QStringLiteral("شروع"), year.startDate, kCurrentStartKey), 1);
    dates->addWidget(dateBlock(QStringLiteral("پایان"), year.endDate, kCurrentEndKey), 1);
    column->addLayout(dates);

    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name()));
    column->addWidget(divider);

    auto* actions = new QHBoxLayout;
    auto* edit = new QPushButton(QStringLiteral("ویرایش بازه"), body);
    edit->setObjectName(kEditKey);
    edit->setProperty("orvaneVariant", QStringLiteral("tonal"));
    edit->setIcon(
        materialIcon(QStringLiteral("edit_calendar"), theme.scheme.onSecondaryContainer, 18));
    // The year is captured by value because the state it comes from is gone once render returns,
    // long before a click. The local button has the same name as the method, so the call has to go
    // through this; the same holds for close below.
    connect(edit, &QPushButton::clicked, this, [this, year] { runDetached(this->edit(year)); });
    actions->addWidget(edit);
    actions->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("بستن سال مالی"), body);
    close->setObjectName(kCloseKey);
    close->setProperty("orvaneVariant", QStringLiteral("outlined"));
    close->setIcon(materialIcon(QStringLiteral("lock"), theme.scheme.error, 18));
    close->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }")
                             .arg(theme.scheme.error.name()));
    connect(close, &QPushButton::clicked, this, [this, year] { runDetached(this->close(year)); });
    actions->addWidget(close);
    column->addLayout(actions);

    auto* card = new SoftCard(body);
    card->setObjectName(kCurrentCardKey);
    card->setPadding(QMargins(16, 16, 16, 16));
    return card;
}

QWidget* FiscalYearPage::history(const FiscalYearLoaded& loaded)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    // With no closed years a flat card with a hint takes the place of the list. It has an object
    // name of its own, so the two cases can be told apart.
    if (loaded.closedYears.empty()) {
        auto* body = new QWidget;
        auto* row = bareRow(body, 12);
        row->addWidget(
            materialIconLabel(QStringLiteral("history"), theme.scheme.onSurfaceVariant, 24, body),
            0, Qt::AlignTop);
        row->addWidget(
            text(
                QStringLiteral(
                    "هنوز هیچ سال مالی بسته نشده است. سال‌هایی که ببندید "
                    "اینجا نمایش داده می‌شوند."),
                TextRole::bodyMedium, body, true),
            1);
        auto* card = new SoftCard(body);
        card->setObjectName(kHistoryEmptyKey);
        card->setFlat(true);
        card->setColor(theme.scheme.surfaceContainerLow);
        card->setPadding(QMargins(16, 16, 16, 16));
        return card;
    }
    auto* body = new QWidget;
    auto* column = bareColumn(body, 12);
    // Dividers go between entries and not before the first one: three closed years give two
    // dividers, and a single year gives none.
    bool first = true;
    for (const FiscalYear& year : loaded.closedYears) {
        if (!first) {
            auto* divider = new QFrame(body);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(
                QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name()));
            column->addWidget(divider);
        }
        first = false;
        auto* entry = new QWidget(body);
        // Each entry is named after its year's id, so an id of 7 gives "fiscal-year-history-7".
        // Unlike a position in the list, this name stays with the same year when others are added.
        entry->setObjectName(QStringLiteral("fiscal-year-history-%1").arg(year.id));
        QVBoxLayout* lines = leadingRow(entry, QMargins(),
                                        materialIconLabel(QStringLiteral("lock"),
                                                          theme.scheme.onSurfaceVariant, 20, entry),
                                        Qt::AlignTop)
                                 .texts;
        lines->addWidget(text(year.label, TextRole::titleSmall, entry));
        lines->addWidget(text(formatJalaliLong(year.startDate.date()) + QStringLiteral(" تا ") +
                                  formatJalaliLong(year.endDate.date()),
                              TextRole::bodyMedium, entry));
        // The closing day is optional; without it the entry has just its label and its range.
        if (year.closedAt)
            lines->addWidget(text(QStringLiteral("بسته‌شده در ") +
                                      formatJalaliLong(year.closedAt->date()),
                                  TextRole::bodySmall, entry, true));
        column->addWidget(entry);
    }
    auto* card = new SoftCard(body);
    card->setObjectName(kHistoryKey);
    card->setPadding(QMargins(16, 16, 16, 16));
    return card;
}

// The year is taken by value so that it lives in the coroutine frame. A successful save changes
// the controller's state while this coroutine still waits, and the redraw then removes the button
// whose click handler held the original.
QCoro::Task<> FiscalYearPage::edit(FiscalYear year)
{
    try {
        const std::optional<bool> changed =
            co_await guarded(this, showFiscalYearEditSheet(this, m_container, std::move(year)));
        // A dismissed sheet gives no value, which counts as false here, so the message appears
        // only after a change that went through.
        if (changed.value_or(false))
            showSnack(this,
                      QStringLiteral("بازه سال مالی به‌روزرسانی شد."));
    } catch (...) {
        // The sheet ends its own failures in its panel; nothing else can go wrong here.
    }
}

QCoro::Task<> FiscalYearPage::close(FiscalYear year)
{
    // Copied before the year is moved into the dialog, because the message at the end still needs
    // it. By then the page may already show the next year as the current one.
    const QString label = year.label;
    try {
        const std::optional<bool> closed = co_await guarded(
            this, showDialogOf<FiscalYearCloseDialog>(this, m_container, std::move(year)));
        // Cancelling gives false and a dialog that ends without an answer gives nothing; both
        // leave the page as it is, without a message.
        if (closed.value_or(false))
            showSnack(this, QStringLiteral("سال مالی ") + label +
                                QStringLiteral(" بسته شد و سال مالی بعد باز شد."));
    } catch (...) {
    }
}

} // namespace orvane
