#pragma once

// The breadcrumb trail above a page: the page's place in the route hierarchy, each ancestor a
// link back to it.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QScrollArea;

namespace orvane {

struct BreadcrumbItem
{
    QString title;
    QString path;

    friend bool operator==(const BreadcrumbItem&, const BreadcrumbItem&) = default;
};

// The trail of a location (its query is ignored) and the invoice type of its address: one item
// for each prefix of the path whose pattern (a whole-number segment read as ":id") names a
// page; inside a purchase document "/invoices" stands as "خرید" linking to "/purchases".
std::vector<BreadcrumbItem> breadcrumbTrailFor(const QString& location,
                                               const std::optional<QString>& invoiceType);

// The trail as a row 44 high that scrolls sideways; nothing when it has fewer than two items.
// Every item but the last is a link that replaces the current location with its path; the last
// is the current page as plain text.
class OrvaneBreadcrumbs : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 44;
    static inline const QString kAccessibleName = QStringLiteral("مسیر صفحه");
    static inline const QString kCurrentSuffix = QStringLiteral("، صفحه فعلی");
    // "breadcrumb-" followed by the item's path.
    static QString itemKey(const QString& path);

    // `navigate` goes to a path without pushing a page.
    explicit OrvaneBreadcrumbs(std::function<void(const QString& path)> navigate,
                               QWidget* parent = nullptr);

    void setLocation(const QString& location, const std::optional<QString>& invoiceType);
    const std::vector<BreadcrumbItem>& trail() const { return m_trail; }
    // Fewer than two items: the bar shows nothing and takes no room.
    bool isEmpty() const { return m_trail.size() < 2; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    std::function<void(const QString&)> m_navigate;
    std::vector<BreadcrumbItem> m_trail;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_items = nullptr;
};

} // namespace orvane
