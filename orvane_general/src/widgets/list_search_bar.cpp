/*
 * Edits travel from the line edit through a single debounce timer to the list's callback, while a
 * range picked in the filter is passed on at once. The first setDateRange() call builds the date
 * row, and until then the bar works as a plain search field. Whether the row shows is worked out
 * by isDateRowShown() from the two dates and the user's toggle, so a change to one of these must
 * be followed by refreshDateRow().
 */
#include "widgets/list_search_bar.h"

#include "widgets/date_range_filter.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/search_field.h"
#include "widgets/theme_application.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kSearchIconSize = 20;
constexpr int kToggleIconSize = 24;

} // namespace

ListSearchBar::ListSearchBar(Clock& clock, QString label, QString initialQuery, OnChanged onChanged,
                             QWidget* parent)
    : QWidget(parent), m_clock(clock), m_onChanged(std::move(onChanged))
{
    const OrvaneTokens& tokens = orvaneTokens();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(qRound(tokens.spaceLg), qRound(tokens.spaceSm),
                                 qRound(tokens.spaceLg), qRound(tokens.spaceXs));
    m_column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setSpacing(qRound(tokens.spaceSm));
    // The initial text goes in before textChanged is connected below, so it starts no timer and is
    // not reported to the callback.
    m_field = new QLineEdit(std::move(initialQuery), this);
    m_field->setObjectName(kFieldObjectName);
    m_field->setPlaceholderText(label);
    m_field->setAccessibleName(label);
    // This action must stay the field's first, because refreshStyle() finds it as
    // actions().first() to give it its icon.
    m_field->addAction(new QAction(m_field), QLineEdit::LeadingPosition);
    row->addWidget(m_field, 1);
    row->addWidget(searchClearButton(m_field, kClearObjectName, this));

    m_toggle = new QToolButton;
    m_toggle->setObjectName(kDateToggleObjectName);
    m_toggle->setToolTip(kDateToggleTooltip);
    m_toggle->setAccessibleName(kDateToggleTooltip);
    m_toggle->setCheckable(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setIconSize(QSize(kToggleIconSize, kToggleIconSize));
    m_toggle->hide();
    // Unlike toggled, clicked is not emitted by setChecked(), so refreshDateRow() can correct the
    // button without coming back here.
    connect(m_toggle, &QToolButton::clicked, this, &ListSearchBar::toggleDateRow);
    row->addWidget(m_toggle);
    m_column->addLayout(row);

    connect(m_field, &QLineEdit::textChanged, this, &ListSearchBar::textChanged);
    // The keyboard's search action: no need to wait for the pause.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_debounce.isActive())
            fire();
    });
    refreshStyle();
    onPaletteChange(this, [this] { refreshStyle(); });
}

ListSearchBar::~ListSearchBar()
{
    // The waiting callback captures this, so it must not outlive the bar.
    m_debounce.cancel();
}

// The row and its filter are made once. Later calls replace the dates and the callback, but the
// labels of the first call stay.
void ListSearchBar::setDateRange(std::optional<QDate> from, std::optional<QDate> to,
                                 QString fromLabel, QString toLabel, OnRangeChanged onRangeChanged)
{
    m_onRangeChanged = std::move(onRangeChanged);
    m_from = from;
    m_to = to;
    if (!m_dateRow) {
        m_dateRow = new QWidget;
        m_dateRow->setObjectName(kDateRowObjectName);
        auto* layout = new QVBoxLayout(m_dateRow);
        layout->setContentsMargins(0, qRound(orvaneTokens().spaceSm), 0, 0);
        m_filter = new DateRangeFilter(std::move(fromLabel), std::move(toLabel),
                                       [this] { return m_clock.now().date(); });
        layout->addWidget(m_filter);
        m_column->addWidget(m_dateRow);
        connect(m_filter, &DateRangeFilter::rangeChanged, this,
                [this](std::optional<QDate> from, std::optional<QDate> to) {
                    m_from = from;
                    m_to = to;
                    refreshDateRow();
                    if (m_onRangeChanged) {
                        // The copy keeps the function alive while it runs, even if the callback
                        // calls setDateRange() and so replaces m_onRangeChanged.
                        auto changed = m_onRangeChanged;
                        changed(from, to);
                    }
                });
    }
    m_filter->setRange(from, to);
    m_toggle->show();
    refreshDateRow();
}

void ListSearchBar::setRange(std::optional<QDate> from, std::optional<QDate> to)
{
    m_from = from;
    m_to = to;
    if (m_filter)
        m_filter->setRange(from, to);
    refreshDateRow();
}

void ListSearchBar::setQuery(const QString& query)
{
    // Cancelled before the comparison: even when the text is already the same, a typed query may
    // still be waiting.
    m_debounce.cancel();
    if (m_field->text() == query)
        return;
    // setText() emits textChanged before it returns; the flag makes the slot ignore it, so no
    // timer starts.
    m_settingQuery = true;
    m_field->setText(query);
    m_settingQuery = false;
}

QString ListSearchBar::text() const
{
    return m_field->text();
}

bool ListSearchBar::isDateRowShown() const
{
    return m_dateRow && (m_from || m_to || m_userOpened);
}

// Each edit by the user restarts the full wait: keys at 0, 100 and 300 ms lead to one call, at
// about 700 ms.
void ListSearchBar::textChanged()
{
    if (m_settingQuery)
        return;
    // Assigning a new handle cancels the pending one.
    m_debounce = m_clock.singleShot(kDebounce, [this] { fire(); });
}

void ListSearchBar::fire()
{
    // When Return got here first, the timer must not report the same text a second time.
    m_debounce.cancel();
    if (m_onChanged) {
        auto changed = m_onChanged;
        changed(m_field->text().trimmed());
    }
}

// A hidden row opens and a shown one closes, unless a date holds it open. In that case the click
// only clears the flag, so the row goes away once both dates are cleared.
void ListSearchBar::toggleDateRow()
{
    // While a date is set the row stays whatever the flag says.
    m_userOpened = !isDateRowShown();
    refreshDateRow();
}

void ListSearchBar::refreshDateRow()
{
    const bool shown = isDateRowShown();
    if (m_dateRow)
        m_dateRow->setVisible(shown);
    // A checkable button flips itself on a click, so its state is set back to what the row really
    // does.
    m_toggle->setChecked(shown);
    refreshStyle();
}

void ListSearchBar::refreshStyle()
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const QList<QAction*> actions = m_field->actions();
    if (!actions.isEmpty())
        actions.first()->setIcon(
            materialIcon(QStringLiteral("search"), theme.scheme.onSurfaceVariant, kSearchIconSize));
    const bool selected = isDateRowShown();
    m_toggle->setIcon(materialIcon(
        selected ? QStringLiteral("date_range") : QStringLiteral("date_range_outlined"),
        selected ? theme.scheme.onSecondaryContainer : theme.scheme.onSurfaceVariant,
        kToggleIconSize));
    m_toggle->setStyleSheet(selected ? QStringLiteral("QToolButton { background: %1; }")
                                           .arg(theme.scheme.secondaryContainer.name())
                                     : QString());
}

} // namespace orvane
