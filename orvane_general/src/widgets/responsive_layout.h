#pragma once

// Page layout by width: the window's size class, the side gutter that keeps content centred at
// a maximum width, and the widgets that apply them.

#include "widgets/kit/item_list_layout.h"

#include <QLayout>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractScrollArea;
class QVBoxLayout;

namespace orvane {

enum class WindowSizeClass { compact, medium, expanded };

inline constexpr int kMediumWindowWidth = 600;
inline constexpr int kExpandedWindowWidth = 1024;
// The content width of grouped scrolling sections.
inline constexpr int kSliverGroupWidth = 960;
// The content width of lists from the expanded width up, where they show table rows.
inline constexpr int kTableListWidth = 1440;

// 1024 or more is expanded, 600 or more medium, anything less compact.
WindowSizeClass windowSizeClassOf(int windowWidth);
// Of the window that holds `widget`.
WindowSizeClass windowSizeClassOf(const QWidget* widget);

// The side margin that centres content of at most `maxContent` in `available`: never negative.
int responsiveGutter(int available, int maxContent);

// Lays out one widget at most `maxWidth` wide at the top centre of its rectangle. A widget that
// expands vertically fills the height; any other keeps its own.
class CenterLayout : public QLayout
{
public:
    explicit CenterLayout(int maxWidth, QWidget* parent = nullptr);
    ~CenterLayout() override;

    void setMaxWidth(int maxWidth);
    int maxWidth() const { return m_maxWidth; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    int innerWidth(int width) const;

    QLayoutItem* m_item = nullptr;
    int m_maxWidth;
};

// Fields that share a row in equal parts, 12 apart and aligned at their tops, when the width
// reaches the breakpoint and there are two or more; stacked at full width, 12 apart, otherwise.
class FieldRowLayout : public ItemListLayout
{
public:
    static constexpr int kSpacing = 12;

    explicit FieldRowLayout(int breakpoint, QWidget* parent = nullptr);

    // Whether a rectangle `width` wide puts the visible fields side by side.
    bool sideBySide(int width) const;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QLayoutItem*> visibleItems() const;
    static int itemHeight(QLayoutItem* item, int width);

    int m_breakpoint;
};

// The widest a page's column is: most forms, details, settings and short lists.
inline constexpr int kPageColumnWidth = 720;

// A child at most `maxWidth` wide at the top centre.
class ResponsiveCenter : public QWidget
{
    Q_OBJECT

public:
    explicit ResponsiveCenter(QWidget* child, int maxWidth = kPageColumnWidth,
                              QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    // Holds `child` (made with this centre as its parent) from now on; once only.
    void setChild(QWidget* child);
    void setMaxWidth(int maxWidth);
    // A wider maximum from the expanded width up, for content that shows table rows; 0 for none.
    void setExpandedMaxWidth(int maxWidth);
    // For the window's width now, also before this widget was laid out for it (hidden, say).
    int currentMaxWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshMaxWidth();

    QPointer<QWidget> m_child;
    CenterLayout* m_layout;
    int m_maxWidth;
    int m_expandedMaxWidth = 0;
};

// A column centred at most `maxWidth` wide inside margins of `margin`, at the top or in the
// middle: what the scrolling area of a form or a sign-in page holds (centredScrollingColumn).
class CentredColumn : public QWidget
{
    Q_OBJECT

public:
    CentredColumn(int maxWidth, int margin, bool centreVertically, QWidget* parent = nullptr);

    int maxWidth() const { return m_maxWidth; }
    // Where the column goes: made with this as its parent, then handed to setColumn.
    QWidget* columnParent() const;
    void setColumn(QWidget* column);

private:
    ResponsiveCenter* m_centre;
    int m_maxWidth;
};

// Form fields in one row when there is room (at least `breakpoint` wide), else stacked. Forms
// use breakpoints of 420 and 500.
class ResponsiveFieldRow : public QWidget
{
    Q_OBJECT

public:
    explicit ResponsiveFieldRow(std::vector<QWidget*> children = {}, int breakpoint = 420,
                                QWidget* parent = nullptr);

    void addWidget(QWidget* child);
    // Whether the fields share one row at the current width.
    bool isSideBySide() const;

private:
    FieldRowLayout* m_layout;
};

// Keeps a scrolling list's content at most `maxWidth` wide and centred while its scroll bar
// stays at the window's edge: on every width change of the viewport it hands `apply` the
// padding plus the gutter on both sides. Lives as long as the scroll area.
class ResponsiveScrollPadding : public QObject
{
    Q_OBJECT

public:
    using Apply = std::function<void(const QMargins& padding)>;

    // `padding` plus the gutter of `width` and `maxWidth` on the left and right.
    static QMargins paddingFor(int width, int maxWidth, const QMargins& padding);

    ResponsiveScrollPadding(QAbstractScrollArea* area, int maxWidth, QMargins padding, Apply apply);
    // For a QScrollArea: the padding goes to the contents margins of its widget's layout.
    static ResponsiveScrollPadding* install(QAbstractScrollArea* area, int maxWidth,
                                            QMargins padding = {});

    QMargins current() const { return m_current; }
    // A wider maximum from the expanded width up, for content that shows table rows; 0 for none.
    void setExpandedMaxWidth(int maxWidth);
    int maxWidth() const { return m_maxWidth; }
    // The maximum for the window's present width: the expanded one where it applies.
    int currentMaxWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    QPointer<QAbstractScrollArea> m_area;
    int m_maxWidth;
    int m_expandedMaxWidth = 0;
    QMargins m_padding;
    Apply m_apply;
    QMargins m_current;
    int m_width = -1;
};

// A column of sections padded on both sides by the gutter of its width and 960.
class ResponsiveSliverGroup : public QWidget
{
    Q_OBJECT

public:
    explicit ResponsiveSliverGroup(QWidget* parent = nullptr);

    void addWidget(QWidget* section);
    QVBoxLayout* column() const { return m_column; }

private:
    QVBoxLayout* m_column;
};

} // namespace orvane
