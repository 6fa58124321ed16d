#include "widgets/date_range_filter.h"

#include "app/theme_application.h"
#include "formatting/jalali_format.h"
#include "platform/async/guarded.h"
#include "widgets/material_icons.h"
#include "widgets/orvane_date_picker.h"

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

// Items side by side from the leading edge, moved to a new line when the next one does not fit;
// each line's items centred on the line's height.
class WrapLayout final : public QLayout
{
public:
    WrapLayout(QWidget* parent, int spacing) : QLayout(parent), m_spacing(spacing)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    ~WrapLayout() override
    {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { m_items.push_back(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override
    {
        return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
    }
    QLayoutItem* takeAt(int index) override
    {
        if (index < 0 || index >= count())
            return nullptr;
        QLayoutItem* item = m_items[size_t(index)];
        m_items.erase(m_items.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        // Everything on one line.
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty())
                continue;
            width += (width > 0 ? m_spacing : 0) + item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        const QMargins m = contentsMargins();
        return {width + m.left() + m.right(), height + m.top() + m.bottom()};
    }
    QSize minimumSize() const override
    {
        // The widest item alone on a line, and the height of every item stacked.
        QSize size;
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty())
                continue;
            size = size.expandedTo(item->minimumSize());
        }
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    int arrange(const QRect& rect, bool apply) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        std::vector<QLayoutItem*> line;
        int lineWidth = 0;
        int y = area.y();
        const auto flush = [&] {
            int lineHeight = 0;
            for (QLayoutItem* item : line)
                lineHeight = std::max(lineHeight, item->sizeHint().height());
            if (apply) {
                int x = area.x();
                for (QLayoutItem* item : line) {
                    const QSize hint = item->sizeHint();
                    const QRect logical(x, y + (lineHeight - hint.height()) / 2,
                                        std::min(hint.width(), area.width()), hint.height());
                    // Right to left: the first item at the right edge.
                    item->setGeometry(
                        QStyle::visualRect(parentWidget()->layoutDirection(), area, logical));
                    x += logical.width() + m_spacing;
                }
            }
            y += lineHeight;
            line.clear();
            lineWidth = 0;
        };
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty())
                continue;
            const int width = item->sizeHint().width();
            if (!line.empty() && lineWidth + m_spacing + width > area.width()) {
                flush();
                y += m_spacing;
            }
            lineWidth += (line.empty() ? 0 : m_spacing) + width;
            line.push_back(item);
        }
        if (!line.empty())
            flush();
        return y - rect.y() + contentsMargins().bottom();
    }

    std::vector<QLayoutItem*> m_items;
    int m_spacing;
};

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

DatePickerBounds datePickerBounds(QDate today)
{
    const int year = toJalali(today).year;
    return {fromJalali(year - kYearsBack, 1, 1), fromJalali(year + kYearsAhead, 12, 29)};
}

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

DateRangeFilter::DateRangeFilter(QString fromPlaceholder, QString toPlaceholder, QWidget* parent)
    : QWidget(parent), m_fromPlaceholder(std::move(fromPlaceholder)),
      m_toPlaceholder(std::move(toPlaceholder)), m_today([] { return QDate::currentDate(); }),
      m_fromButton(dateButton(QStringLiteral("date-range-from"), this)),
      m_toButton(dateButton(QStringLiteral("date-range-to"), this)),
      m_clearButton(new QPushButton(kDateRangeClear, this))
{
    m_clearButton->setObjectName(QStringLiteral("date-range-clear"));
    m_clearButton->setProperty("orvaneVariant", QStringLiteral("text"));

    auto* layout = new WrapLayout(this, kGap);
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
    display({});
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

void DateRangeFilter::setToday(std::function<QDate()> today)
{
    m_today = std::move(today);
}

void DateRangeFilter::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        applyIcons();
    QWidget::changeEvent(event);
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
        m_picking = true;
        auto task = showOrvaneDatePicker(this, bounds.first, current.value_or(today), bounds.last);
        const std::optional<QDate> picked = co_await guarded(this, std::move(task));
        m_picking = false;
        if (!picked)
            co_return;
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
    updateGeometry();
}

void DateRangeFilter::applyIcons()
{
    const QIcon icon = materialIcon(QStringLiteral("calendar_today_outlined"),
                                    currentOrvaneTheme().scheme.primary, kDateRangeFilterIconSize);
    m_fromButton->setIcon(icon);
    m_toButton->setIcon(icon);
}

} // namespace orvane
