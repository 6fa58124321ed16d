#pragma once

// The Jalali date dialog every date field and filter opens.

#include <QDate>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace orvane {

inline const QString kDatePickerTitle = QStringLiteral("انتخاب تاریخ");
inline const QString kDatePickerCancel = QStringLiteral("انصراف");

// A dialog over the window of `anchor` with a Jalali month calendar that opens on `initial`
// (kept within first..last) and allows days from `first` to `last`. A click on a day closes it
// with that day at once; "انصراف", Esc or a tap outside close it with nothing.
QCoro::Task<std::optional<QDate>> showOrvaneDatePicker(QWidget* anchor, QDate first, QDate initial,
                                                       QDate last);

} // namespace orvane
