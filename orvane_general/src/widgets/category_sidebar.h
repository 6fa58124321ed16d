#pragma once

// The category tree as a vertical sidebar for wide layouts: the frequent and all entries, the
// categories that hold products (or lead to the selection), indented by depth and opened by the
// user, a search over the names once the tree is large, and the manage button. It loads nothing:
// the host passes the tree and the selection and hears taps through the callbacks.

#include "widgets/category_browser_widget.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace orvane {

// One entry: a label with its depth, state, optional icon or open/close button and count.
class CategorySidebarItem : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kIndentStep = 16;
    static constexpr int kLeadingSlot = 32;

    struct Look
    {
        QString label;
        bool selected = false;
        QString iconName; // the frequent and all entries; empty for categories
        std::optional<qint64> count;
        int depth = 0;
        bool onPath = false;
        std::optional<bool> open; // none: nothing to open
    };

    // `onToggle` null leaves the open/close button disabled.
    CategorySidebarItem(Look look, std::function<void()> onTap, std::function<void()> onToggle,
                        QWidget* parent = nullptr);

    const Look& look() const { return m_look; }
    QToolButton* toggle() const { return m_toggle; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshStyle();
    int minimumRowHeight() const;

    Look m_look;
    bool m_hovered = false;
    QLabel* m_label = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_count = nullptr;
    QToolButton* m_toggle = nullptr;
};

// A small heading followed by a thin horizontal rule.
class SidebarSectionLabel : public QWidget
{
    Q_OBJECT

public:
    explicit SidebarSectionLabel(const QString& text, QWidget* parent = nullptr);
};

class CategorySidebar final : public CategoryBrowserWidget
{
    Q_OBJECT

public:
    static inline const QString kSectionTitle = QStringLiteral("دسته‌بندی‌ها");
    static inline const QString kNoMatchText =
        QStringLiteral("دسته‌ای با این نام پیدا نشد.");
    static inline const QString kNoMatchObjectName = QStringLiteral("category-sidebar-no-match");

    CategorySidebar(ProductCategoryTree tree, bool frequentOffered, bool frequentSelected,
                    std::optional<qint64> selectedId, Callbacks callbacks, QString keyPrefix,
                    QWidget* parent = nullptr);

    const QSet<qint64>& opened() const { return m_opened; }
    QString searchText() const { return m_search; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild() override;
    void toggleOpen(qint64 id);

    QSet<qint64> m_opened;
    QString m_search;

    QLineEdit* m_searchField = nullptr;
    QAction* m_searchIcon = nullptr;
    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_list;
};

} // namespace orvane
