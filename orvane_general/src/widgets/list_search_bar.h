#pragma once

// The search field of the paged lists, with an optional date row. The list hears the query
// 400 ms after the last change, trimmed; closing the bar drops a query still waiting.

#include "platform/time/clock.h"

#include <QDate>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace orvane {

class DateRangeFilter;

class ListSearchBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDebounce{400};
    static inline const QString kFieldObjectName = QStringLiteral("list-search-field");
    static inline const QString kClearObjectName = QStringLiteral("list-search-clear");
    static inline const QString kDateToggleObjectName = QStringLiteral("list-date-toggle");
    static inline const QString kDateRowObjectName = QStringLiteral("list-date-row");
    static inline const QString kDateToggleTooltip = QStringLiteral("فیلتر تاریخ");

    using OnChanged = std::function<void(const QString& query)>;
    using OnRangeChanged = std::function<void(std::optional<QDate> from, std::optional<QDate> to)>;

    // `initialQuery` is read once, here. The clock times the debounce and must outlive the bar.
    ListSearchBar(Clock& clock, QString label, QString initialQuery, OnChanged onChanged,
                  QWidget* parent = nullptr);
    ~ListSearchBar() override;

    // Gives the bar its date toggle and row; without this call the bar is a search field alone.
    void setDateRange(std::optional<QDate> from, std::optional<QDate> to, QString fromLabel,
                      QString toLabel, OnRangeChanged onRangeChanged);
    // The range the screen holds now (after a reset, say); shown without calling back.
    void setRange(std::optional<QDate> from, std::optional<QDate> to);

    // The query the screen holds now (after its list was reset, say); shown without calling
    // back, and a query still waiting is dropped.
    void setQuery(const QString& query);

    QString text() const;
    QLineEdit* field() const { return m_field; }
    bool isDateRowShown() const;
    DateRangeFilter* dateFilter() const { return m_filter; }

private:
    void textChanged();
    void fire();
    void toggleDateRow();
    void refreshDateRow();
    void refreshStyle();

    Clock& m_clock;
    OnChanged m_onChanged;
    OnRangeChanged m_onRangeChanged;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
    bool m_userOpened = false;
    bool m_settingQuery = false;
    TimerHandle m_debounce;
    QLineEdit* m_field = nullptr;
    QToolButton* m_toggle = nullptr;
    QWidget* m_dateRow = nullptr;
    DateRangeFilter* m_filter = nullptr;
    QVBoxLayout* m_column = nullptr;
};

} // namespace orvane
