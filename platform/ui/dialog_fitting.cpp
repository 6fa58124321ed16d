/*
 * Sizes a dialog and centres it in the window it covers, or on the screen when that is too small.
 * The print dialog is measured first, for the width its fields lack and the height its hidden
 * parts would add, and both are handed to the placing function.
 */
#include "platform/ui/dialog_fitting.h"

#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>

namespace orvane {
namespace {

constexpr int kEdge = 16;

// The width a one-line field needs to show `text` whole.
int widthFor(const QLineEdit* field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    const QMargins margins = field->textMargins();
    const int text = field->fontMetrics().horizontalAdvance(field->text()) + margins.left() +
                     margins.right() + field->fontMetrics().averageCharWidth() * 2;
    return field->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, field->height()), field)
        .width();
}

} // namespace

void placeInsideItsWindow(QWidget* dialog, QSize wanted, int growth)
{
    const QSize needed(wanted.width(), wanted.height() + growth);
    QRect room;
    if (QWidget* over = dialog->parentWidget())
        room = over->window()->geometry();
    // Without a parent the room is still empty, so the screen is taken here too.
    if (room.width() < needed.width() + 2 * kEdge || room.height() < needed.height() + 2 * kEdge)
        if (const QScreen* screen = dialog->screen())
            room = screen->availableGeometry();
    // The minimum is applied last, so it wins over a room too small for it.
    const QSize size = wanted.boundedTo(room.size() - QSize(2 * kEdge, 2 * kEdge))
                           .expandedTo(dialog->minimumSizeHint());
    dialog->resize(size);
    if (room.isEmpty())
        return;
    // Centred as if already grown: 300 high with growth 200, in a room 700 high from y 0, starts
    // at 349 - 250 = 99.
    const int height = std::min(size.height() + growth, room.height() - 2 * kEdge);
    dialog->move(room.center().x() - size.width() / 2, room.center().y() - height / 2);
}

void fitPrintDialogToContent(QDialog* dialog)
{
    QLayout* layout = dialog->layout();
    if (layout)
        layout->activate();
    QSize size = dialog->size().expandedTo(dialog->sizeHint());
    dialog->resize(size);
    // Laid out again so that the field widths read below belong to the new size.
    if (layout)
        layout->activate();
    // Each field that holds a text (the output file's path) shows it whole.
    int wider = 0;
    // The largest shortfall counts, not the sum: fields short by 40 and 120 widen the dialog by
    // 120.
    for (const QLineEdit* field : dialog->findChildren<QLineEdit*>())
        if (field->isVisibleTo(dialog) && !field->text().isEmpty() && !field->isReadOnly())
            wider = std::max(wider, widthFor(field) - field->width());
    size.rwidth() += wider;
    // The parts of its column shown only on request (the print settings) take their room below.
    int growth = 0;
    if (layout)
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* part = layout->itemAt(i)->widget(); part && part->isHidden())
                growth += part->sizeHint().height() + std::max(layout->spacing(), 0);
    placeInsideItsWindow(dialog, size, growth);
}

} // namespace orvane
