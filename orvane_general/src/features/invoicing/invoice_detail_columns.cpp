/*
 * Places two ordered groups of section widgets in a main and a side box, and moves the same
 * widgets between the boxes when the width crosses the two-column limit. New sections and resizes
 * both end in arrange, which sets the margins each time but moves sections only when forced or
 * when the column count changes. Sections are held through QPointer, so one deleted elsewhere is
 * skipped.
 */
#include "features/invoicing/invoice_detail_columns.h"

#include "widgets/responsive_layout.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orvane {
namespace {

constexpr int kSidePadding = 16;

// Deletes the layout items, not the widgets they hold. The stretch at the end goes too, so
// repeated arranging does not pile up stretches.
void takeAll(QVBoxLayout* column)
{
    while (QLayoutItem* item = column->takeAt(0))
        delete item;
}

} // namespace

InvoiceDetailColumns::InvoiceDetailColumns(int singleMaxWidth, int twoMaxWidth, QWidget* parent)
    : QWidget(parent), m_singleMaxWidth(singleMaxWidth), m_twoMaxWidth(twoMaxWidth)
{
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(24);
    m_mainBox = new QWidget(this);
    m_main = new QVBoxLayout(m_mainBox);
    m_main->setContentsMargins(0, 0, 0, 0);
    m_main->setSpacing(kGap);
    m_sideBox = new QWidget(this);
    m_side = new QVBoxLayout(m_sideBox);
    m_side->setContentsMargins(0, 0, 0, 0);
    m_side->setSpacing(kGap);
    // While the side box is hidden the row gives it no space, and the main box has the whole
    // width.
    m_row->addWidget(m_mainBox, 3);
    m_row->addWidget(m_sideBox, 2);
    m_sideBox->hide();
    arrange(true);
}

void InvoiceDetailColumns::setSections(std::vector<QWidget*> main, std::vector<QWidget*> side)
{
    takeAll(m_main);
    takeAll(m_side);
    // Later, not now: the press that asked for the change may come from a button among them.
    for (const auto* sections : {&m_mainSections, &m_sideSections})
        for (const QPointer<QWidget>& old : *sections)
            if (old) {
                old->hide();
                old->deleteLater();
            }
    m_mainSections.assign(main.begin(), main.end());
    m_sideSections.assign(side.begin(), side.end());
    // Forced, because new sections need placing even when the column count stays as it was.
    arrange(true);
}

void InvoiceDetailColumns::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(false);
}

void InvoiceDetailColumns::arrange(bool force)
{
    // Without side sections a wide page keeps one column, rather than leaving an empty one beside
    // it.
    const bool two = width() >= kTwoColumnsFrom && !m_sideSections.empty();
    const int gutter =
        responsiveGutter(width() - 2 * kSidePadding, two ? m_twoMaxWidth : m_singleMaxWidth);
    m_row->setContentsMargins(kSidePadding + gutter, kSidePadding, kSidePadding + gutter, 24);
    if (two == m_two && !force)
        return;
    m_two = two;
    takeAll(m_main);
    takeAll(m_side);
    for (const QPointer<QWidget>& section : m_mainSections)
        if (section) {
            section->setParent(m_mainBox);
            m_main->addWidget(section);
        }
    QVBoxLayout* sideColumn = two ? m_side : m_main;
    QWidget* sideOwner = two ? m_sideBox : m_mainBox;
    for (const QPointer<QWidget>& section : m_sideSections)
        if (section) {
            section->setParent(sideOwner);
            sideColumn->addWidget(section);
        }
    m_main->addStretch(1);
    if (two)
        m_side->addStretch(1);
    m_sideBox->setVisible(two);
    // Parenting hides a widget that was shown; the sections show as they are placed.
    for (const auto* sections : {&m_mainSections, &m_sideSections})
        for (const QPointer<QWidget>& section : *sections)
            if (section)
                section->show();
}

} // namespace orvane
