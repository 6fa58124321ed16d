/*
 * Shows a dialog with a Jalali month calendar and gives back the day picked in it.
 * showOrvaneDatePicker supplies a builder that makes the dialog's content around
 * jalaliCalendarWidget and ties its signals to the closer: picking a day closes with that date,
 * and the cancel button dismisses without one. The calendar is a QCalendarWidget restyled through
 * its inner widgets, with DayDelegate painting the cells. The colours are taken from the theme as
 * the content is built, apart from those the delegate reads at each paint.
 */
#include "widgets/orvane_date_picker.h"

#include "formatting/jalali_format.h"
#include "formatting/latin_digits.h"
#include "platform/ui/modal.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

constexpr int kMaxWidth = 360;
constexpr int kCalendarHeight = 340;

QString css(const QColor& color)
{
    // HexArgb gives "#AARRGGBB", which Qt style sheets accept, so a translucent scheme colour
    // keeps its alpha.
    return color.name(QColor::HexArgb);
}

// Day numbers in Persian digits whatever the model hands the view; the chosen day on a circle
// of the primary colour, days outside the allowed range dimmed.
class DayDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        return toPersianDigits(QStyledItemDelegate::displayText(value, locale));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        // Fills item.text by way of displayText, so the text drawn below already has Persian
        // digits.
        initStyleOption(&item, index);
        const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
        const bool selected = item.state & QStyle::State_Selected;
        QColor text = scheme.onSurface;
        // A colour supplied by the model wins over the scheme's text colour; a brush without a
        // style carries no colour and is passed over.
        if (const QVariant foreground = index.data(Qt::ForegroundRole);
            foreground.canConvert<QBrush>() && foreground.value<QBrush>().style() != Qt::NoBrush)
            text = foreground.value<QBrush>().color();
        // The calendar's model disables days outside the date range. They fade whatever colour was
        // chosen above.
        if (!(index.flags() & Qt::ItemIsEnabled))
            text.setAlphaF(0.38f);

        // The view uses one painter for many cells, so the pen, brush, font and hint set here must
        // not leak into the next one.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected) {
            // The circle fits the smaller side of the cell, capped at 40, less 4 for a margin: a
            // 48 by 44 cell gives 36, a 48 by 34 cell gives 30.
            const qreal diameter = std::min({item.rect.width(), item.rect.height(), 40}) - 4;
            QRectF circle(0, 0, diameter, diameter);
            circle.moveCenter(QRectF(item.rect).center());
            painter->setPen(Qt::NoPen);
            painter->setBrush(scheme.primary);
            painter->drawEllipse(circle);
            // Set after the dimming, so the number on the circle is drawn in the full contrast
            // colour.
            text = scheme.onPrimary;
        }
        painter->setFont(item.font);
        painter->setPen(text);
        painter->drawText(item.rect, Qt::AlignCenter, item.text);
        painter->restore();
    }
};

// The calendar is returned without a parent; the caller gives it one by adding it to a layout.
QCalendarWidget* jalaliCalendarWidget(QDate first, QDate initial, QDate last)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const OrvaneColorScheme& scheme = theme.scheme;
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("orvane-date-picker"));
    calendar->setLayoutDirection(Qt::RightToLeft);
    calendar->setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    calendar->setCalendar(jalaliCalendar());
    calendar->setFirstDayOfWeek(Qt::Saturday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendar->setGridVisible(false);
    calendar->setDateRange(first, last);
    // An initial day outside the range moves to the nearest end: for 1 to 31 March, 5 April
    // becomes 31 March. std::clamp is undefined when the lower bound exceeds the upper, so a
    // reversed range skips it.
    calendar->setSelectedDate(first <= last ? std::clamp(initial, first, last) : initial);
    calendar->setFixedHeight(kCalendarHeight);

    // No weekend colours: every day in the text colour, the day names in the muted one.
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        calendar->setWeekdayTextFormat(day, QTextCharFormat());
    QTextCharFormat header;
    header.setForeground(scheme.onSurfaceVariant);
    header.setBackground(Qt::transparent);
    calendar->setHeaderTextFormat(header);

    // The selectors use the object names Qt gives the calendar's inner widgets. The view's own
    // selection background is made transparent so that the delegate's circle is the mark of the
    // chosen day.
    calendar->setStyleSheet(
        QStringLiteral(
            "#qt_calendar_navigationbar { background: transparent; }"
            "#qt_calendar_navigationbar QToolButton { color: %1; font-weight: 600; }"
            "#qt_calendar_navigationbar QToolButton::menu-indicator { image: none; width: 0; }"
            "#qt_calendar_navigationbar QSpinBox { padding: 2px 6px; min-width: 64px; }"
            "QCalendarWidget QAbstractItemView { background: transparent; outline: 0; "
            "selection-background-color: transparent; selection-color: %2; }")
            .arg(css(scheme.onSurface), css(scheme.onPrimary)));
    // Read back from the calendar, so the arrows follow the direction set above. In a
    // right-to-left layout the previous month lies to the right and its arrow points that way.
    const bool rtl = calendar->layoutDirection() == Qt::RightToLeft;
    const QColor arrows = scheme.onSurfaceVariant;
    if (auto* previous = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(materialIcon(
            rtl ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left"), arrows));
    if (auto* next = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(materialIcon(
            rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), arrows));
    // setItemDelegate does not take ownership, so the view is made the delegate's parent and
    // deletes it along with itself.
    if (auto* view = calendar->findChild<QTableView*>())
        view->setItemDelegate(new DayDelegate(view));
    return calendar;
}

} // namespace

QCoro::Task<std::optional<QDate>> showOrvaneDatePicker(QWidget* anchor, QDate first, QDate initial,
                                                       QDate last)
{
    // The dates are captured by value, so the builder does not depend on this function's
    // parameters still existing when it runs.
    auto build = [first, initial, last](ModalCloser<QDate> closer) -> QWidget* {
        const OrvaneTheme& theme = currentOrvaneTheme();
        auto* content = new QWidget;
        // Set on the container so that the title and the button row run right to left even when
        // the application does not.
        content->setLayoutDirection(Qt::RightToLeft);
        QVBoxLayout* layout = bareColumn(content, int(theme.tokens.spaceLg));

        auto* title = new QLabel(kDatePickerTitle);
        title->setFont(theme.font(TextRole::titleLarge));
        title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        layout->addWidget(title);

        QCalendarWidget* calendar = jalaliCalendarWidget(first, initial, last);
        // A click (or Enter) on an allowed day is the answer; paging through months is not.
        QObject::connect(calendar, &QCalendarWidget::clicked, content,
                         [closer](QDate day) { closer.close(day); });
        // Qt reports Enter and a double click through activated, so without this connection the
        // keyboard could not confirm a day.
        QObject::connect(calendar, &QCalendarWidget::activated, content,
                         [closer](QDate day) { closer.close(day); });
        layout->addWidget(calendar);

        auto* cancel = new QPushButton(kDatePickerCancel);
        cancel->setObjectName(QStringLiteral("orvane-date-picker-cancel"));
        cancel->setProperty("orvaneVariant", QStringLiteral("text"));
        QObject::connect(cancel, &QPushButton::clicked, content, [closer] { closer.dismiss(); });
        auto* actions = new QHBoxLayout;
        // The stretch comes first and pushes the button to the trailing edge, which is the left
        // one here.
        actions->addStretch(1);
        actions->addWidget(cancel);
        layout->addLayout(actions);
        return content;
    };
    DialogOptions options;
    options.maxWidth = kMaxWidth;
    // Passes on the dialog's own task, so the caller has to await it to receive the day.
    return showDialog<QDate>(anchor, std::move(build), options);
}

} // namespace orvane
