#include "widgets/orvane_date_picker.h"

#include "app/theme_application.h"
#include "formatting/jalali_format.h"
#include "formatting/latin_digits.h"
#include "platform/ui/modal.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace orvane {

namespace {

constexpr int kMaxWidth = 360;
constexpr int kCalendarHeight = 340;

// Day numbers in Persian digits whatever the model hands the view.
class PersianDigitsDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        return toPersianDigits(QStyledItemDelegate::displayText(value, locale));
    }
};

QCalendarWidget* jalaliCalendarWidget(QDate first, QDate initial, QDate last)
{
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("orvane-date-picker"));
    calendar->setLayoutDirection(Qt::RightToLeft);
    calendar->setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    calendar->setCalendar(jalaliCalendar());
    calendar->setFirstDayOfWeek(Qt::Saturday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(first <= last ? std::clamp(initial, first, last) : initial);
    calendar->setFixedHeight(kCalendarHeight);
    if (auto* view = calendar->findChild<QTableView*>())
        view->setItemDelegate(new PersianDigitsDelegate(view));
    return calendar;
}

} // namespace

QCoro::Task<std::optional<QDate>> showOrvaneDatePicker(QWidget* anchor, QDate first, QDate initial,
                                                       QDate last)
{
    auto build = [first, initial, last](ModalCloser<QDate> closer) -> QWidget* {
        const OrvaneTheme& theme = currentOrvaneTheme();
        auto* content = new QWidget;
        content->setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(int(theme.tokens.spaceLg));

        auto* title = new QLabel(kDatePickerTitle);
        title->setFont(theme.font(TextRole::titleLarge));
        title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        layout->addWidget(title);

        QCalendarWidget* calendar = jalaliCalendarWidget(first, initial, last);
        // A click (or Enter) on an allowed day is the answer; paging through months is not.
        QObject::connect(calendar, &QCalendarWidget::clicked, content,
                         [closer](QDate day) { closer.close(day); });
        QObject::connect(calendar, &QCalendarWidget::activated, content,
                         [closer](QDate day) { closer.close(day); });
        layout->addWidget(calendar);

        auto* cancel = new QPushButton(kDatePickerCancel);
        cancel->setObjectName(QStringLiteral("orvane-date-picker-cancel"));
        cancel->setProperty("orvaneVariant", QStringLiteral("text"));
        QObject::connect(cancel, &QPushButton::clicked, content, [closer] { closer.dismiss(); });
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        actions->addWidget(cancel);
        layout->addLayout(actions);
        return content;
    };
    DialogOptions options;
    options.maxWidth = kMaxWidth;
    return showDialog<QDate>(anchor, std::move(build), options);
}

} // namespace orvane
