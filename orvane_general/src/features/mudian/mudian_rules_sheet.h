#pragma once

// The plain-words rules of sending invoices to the tax system, in a sheet. Two rules carry the
// business's settings: the deadline in days and the nightly send time.

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <vector>

namespace orvane {

class ProviderContainer;

struct MudianRule
{
    QString title;
    QString icon; // a Material icon name
    QString body;

    friend bool operator==(const MudianRule&, const MudianRule&) = default;
};

inline constexpr int kMudianDefaultDeadlineDays = 7;
inline const QString kMudianDefaultSendTime = QStringLiteral("23:30");

// The eleven rules in order, with the values put in as given.
std::vector<MudianRule> mudianRules(int deadlineDays, const QString& sendTime);

// The sheet's content: one scrolling list, the header and then a card per rule.
class RulesBody : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kListKey = QStringLiteral("mudian-rules-list");
    static inline const QString kTitleText = QStringLiteral("قوانین مؤدیان");
    static inline const QString kSubtitleText =
        QStringLiteral("چیزهایی که خوبه بدونی؛ کوتاه و بدون اصطلاح.");

    RulesBody(int deadlineDays, const QString& sendTime, QWidget* parent = nullptr);
};

// Opens the sheet over the window of `anchor`; completes when it is closed.
QCoro::Task<> showMudianRulesSheet(QWidget* anchor, int deadlineDays = kMudianDefaultDeadlineDays,
                                   QString sendTime = kMudianDefaultSendTime);

// The sheet with the active business's deadline and send time, read from its tax-system
// settings; with the defaults above when those cannot be read. Never throws.
QCoro::Task<> openMudianRulesSheet(ProviderContainer& container, QWidget* anchor);

} // namespace orvane
