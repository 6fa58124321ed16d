/*
 * Shows two date buttons and a clear button, and keeps the range they stand for. A click on a date
 * button runs pick(), which awaits the picker, fits the answer into the range through
 * rangeAfterPick() and hands the result to display(). Every change of m_range goes through
 * display(), so the button texts and the clear button agree with it. Picks and the clear button
 * then emit rangeChanged, while setRange() stays silent.
 */
#include "widgets/date_range_filter.h"

#include "formatting/jalali_format.h"
#include "platform/async/guarded.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/event_hook.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_date_picker.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QLayout>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <utility>
#include <vector>

namespace orvane {

namespace {

constexpr int kGap = 8;
constexpr int kDateRangeFilterIconSize = 18;
constexpr int kYearsBack = 10;
constexpr int kYearsAhead = 2;

// The button starts with no text and no icon: display() writes the one and applyIcons() the other.
QPushButton* dateButton(const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setProperty("orvaneVariant", QStringLiteral("outlined"));
    button->setIconSize(QSize(kDateRangeFilterIconSize, kDateRangeFilterIconSize));
    return button;
}

} // namespace

QString dateRangeButtonText(DateRangeEnd end, const QString& placeholder, std::optional<QDate> date)
{
    if (!date)
        return placeholder;
    return (end == DateRangeEnd::from ? kDateRangeFromPrefix : kDateRangeToPrefix) +
           formatJalali(*date);
}

// For a day in 1403 this gives 1393/01/01 to 1405/12/29. Esfand has a 30th only in leap years, so
// the 29th exists whatever the year.
DatePickerBounds datePickerBounds(QDate today)
{
    const int year = toJalali(today).year;
    return {fromJalali(year - kYearsBack, 1, 1), fromJalali(year + kYearsAhead, 12, 29)};
}

// `current` is a copy, so the caller's range stays as it was. With 1403/02/05 to 1403/02/10,
// picking 1403/02/12 as `from` drops `to`, while picking 1403/02/10 keeps both, a range of one
// day.
DateRange rangeAfterPick(DateRange current, DateRangeEnd end, QDate picked)
{
    if (end == DateRangeEnd::from) {
        current.from = picked;
        if (current.to && *current.to < picked)
            current.to.reset();
    } else {
        current.to = picked;
        if (current.from && *current.from > picked)
            current.from.reset();
    }
    return current;
}

DateRangeFilter::DateRangeFilter(QString fromPlaceholder, QString toPlaceholder,
                                 std::function<QDate()> today, QWidget* parent)
    : QWidget(parent), m_fromPlaceholder(std::move(fromPlaceholder)),
      m_toPlaceholder(std::move(toPlaceholder)), m_today(std::move(today)),
      m_fromButton(dateButton(QStringLiteral("date-range-from"), this)),
      m_toButton(dateButton(QStringLiteral("date-range-to"), this)),
      m_clearButton(new QPushButton(kDateRangeClear, this))
{
    m_clearButton->setObjectName(QStringLiteral("date-range-clear"));
    m_clearButton->setProperty("orvaneVariant", QStringLiteral("text"));

    auto* layout = new FlowLayout(this, kGap);
    layout->setCentresLines(true);
    layout->addWidget(m_fromButton);
    layout->addWidget(m_toButton);
    layout->addWidget(m_clearButton);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // Started and left running: the task guards itself and lets nothing escape.
    connect(m_fromButton, &QPushButton::clicked, this, [this] { pick(DateRangeEnd::from); });
    connect(m_toButton, &QPushButton::clicked, this, [this] { pick(DateRangeEnd::to); });
    connect(m_clearButton, &QPushButton::clicked, this, [this] {
        display({});
        emit rangeChanged(std::nullopt, std::nullopt);
    });

    applyIcons();
    // Writes the placeholders, as the date buttons were made without text, and hides the clear
    // button.
    display({});
    onPaletteChange(this, [this] { applyIcons(); });
}

void DateRangeFilter::setRange(std::optional<QDate> from, std::optional<QDate> to)
{
    display({from, to});
}

std::optional<QDate> DateRangeFilter::from() const
{
    return m_range.from;
}

std::optional<QDate> DateRangeFilter::to() const
{
    return m_range.to;
}

QCoro::Task<> DateRangeFilter::pick(DateRangeEnd end)
{
    // One picker at a time: a second click while it opens does nothing.
    if (m_picking)
        co_return;
    try {
        const QDate today = m_today();
        const DatePickerBounds bounds = datePickerBounds(today);
        const std::optional<QDate> current = end == DateRangeEnd::from ? m_range.from : m_range.to;
        // Set before the first co_await, so no other click can get between the check above and
        // this line.
        m_picking = true;
        auto task = showOrvaneDatePicker(this, bounds.first, current.value_or(today), bounds.last);
        const std::optional<QDate> picked = co_await guarded(this, std::move(task));
        // Cleared ahead of the early return, so closing the picker without a date leaves both
        // buttons usable.
        m_picking = false;
        if (!picked)
            co_return;
        // Reads m_range again after the wait, so a setRange() or a clear made while the picker was
        // open is built upon, not overwritten by the older range.
        const DateRange next = rangeAfterPick(m_range, end, *picked);
        display(next);
        emit rangeChanged(next.from, next.to);
    } catch (...) {
        // Nothing here can fail in a way the user could act on; the filter stays as it was.
        m_picking = false;
    }
}

void DateRangeFilter::display(DateRange range)
{
    m_range = range;
    m_fromButton->setText(dateRangeButtonText(DateRangeEnd::from, m_fromPlaceholder, range.from));
    m_toButton->setText(dateRangeButtonText(DateRangeEnd::to, m_toPlaceholder, range.to));
    m_clearButton->setVisible(range.from || range.to);
    // New texts and a shown or hidden clear button change the room the row needs, so the parent's
    // layout has to ask again.
    updateGeometry();
}

// The scheme's primary colour is fixed in the icon when it is made, so a palette change needs a
// new one.
void DateRangeFilter::applyIcons()
{
    const QIcon icon = materialIcon(QStringLiteral("calendar_today_outlined"),
                                    currentOrvaneTheme().scheme.primary, kDateRangeFilterIconSize);
    m_fromButton->setIcon(icon);
    m_toButton->setIcon(icon);
}

} // namespace orvane
