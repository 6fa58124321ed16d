#pragma once

// The "from" and "to" date buttons under a list's search field, with a button that clears both.

#include <QDate>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QPushButton;

namespace orvane {

inline const QString kDateRangeFromPrefix = QStringLiteral("از ");
inline const QString kDateRangeToPrefix = QStringLiteral("تا ");
inline const QString kDateRangeClear = QStringLiteral("حذف فیلتر");

enum class DateRangeEnd { from, to };

struct DateRange
{
    std::optional<QDate> from;
    std::optional<QDate> to;

    friend bool operator==(const DateRange&, const DateRange&) = default;
};

// What a button of one end reads: its placeholder while unset, otherwise the prefix of that
// end followed by the Jalali date in Latin digits ("از 1403/02/05").
QString dateRangeButtonText(DateRangeEnd end, const QString& placeholder,
                            std::optional<QDate> date);

// The days the picker allows: from 1 Farvardin ten Jalali years before today's year to
// 29 Esfand two Jalali years after it.
struct DatePickerBounds
{
    QDate first;
    QDate last;

    friend bool operator==(const DatePickerBounds&, const DatePickerBounds&) = default;
};
DatePickerBounds datePickerBounds(QDate today);

// The range after `picked` is chosen for one end: the other end is dropped when the two would
// be out of order; equal ends are kept.
DateRange rangeAfterPick(DateRange current, DateRangeEnd end, QDate picked);

class DateRangeFilter : public QWidget
{
    Q_OBJECT

public:
    // today: the program's clock, so the picker's range agrees with the rest of the program.
    DateRangeFilter(QString fromPlaceholder, QString toPlaceholder, std::function<QDate()> today,
                    QWidget* parent = nullptr);

    void setRange(std::optional<QDate> from,
                  std::optional<QDate> to); // shows them; does not call back
    std::optional<QDate> from() const;
    std::optional<QDate> to() const;

signals:
    // A pick or the clear button. The filter already shows the new range when this is sent.
    void rangeChanged(std::optional<QDate> from, std::optional<QDate> to);

private:
    QCoro::Task<> pick(DateRangeEnd end);
    void display(DateRange range);
    void applyIcons();

    QString m_fromPlaceholder;
    QString m_toPlaceholder;
    std::function<QDate()> m_today;
    DateRange m_range;
    QPushButton* m_fromButton;
    QPushButton* m_toButton;
    QPushButton* m_clearButton;
    bool m_picking = false;
};

} // namespace orvane
