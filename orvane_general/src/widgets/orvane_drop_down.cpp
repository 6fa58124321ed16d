#include "widgets/orvane_drop_down.h"

#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QAbstractItemView>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace orvane {
namespace {

// Every row of the pop-up as tall as a menu entry, however short its text.
class DropDownRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), OrvaneDropDown::kRowHeight));
        return size;
    }
};

} // namespace

OrvaneDropDown::OrvaneDropDown(QWidget* parent) : QComboBox(parent)
{
    // The theme's rules for this property hide the style's arrow and shape the list.
    setProperty("orvaneDropDown", true);
    auto* list = new QListView(this);
    list->setObjectName(QStringLiteral("orvane-drop-down-list"));
    setView(list);
    setItemDelegate(new DropDownRowDelegate(this));
}

void OrvaneDropDown::showPopup()
{
    QComboBox::showPopup();
    // The combo box sizes its list for its own rows; ours are taller, and every one should show
    // without scrolling (the lists are short).
    QAbstractItemView* list = view();
    int rows = 0;
    for (int row = 0; row < count(); ++row)
        rows += list->sizeHintForRow(row);
    QWidget* popup = list->window();
    const int needed = popup->height() - list->viewport()->height() + rows;
    if (popup->height() < needed)
        popup->resize(popup->width(), needed);
}

void OrvaneDropDown::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    const OrvaneColorScheme& s = currentOrvaneTheme().scheme;
    QColor color = s.onSurfaceVariant;
    if (!isEnabled())
        color.setAlphaF(0.38);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int inset = 10;
    const QRect arrow(rtl ? inset : width() - inset - kArrowSize, (height() - kArrowSize) / 2,
                      kArrowSize, kArrowSize);
    QPainter painter(this);
    materialIcon(QStringLiteral("arrow_drop_down"), color, kArrowSize).paint(&painter, arrow);
}

} // namespace orvane
