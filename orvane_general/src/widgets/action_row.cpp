/*
 * Shares a row's width among its buttons or leaves them their natural width, deciding again on
 * each resize by asking showsTableRows.
 */
#include "widgets/action_row.h"

#include "widgets/row_columns.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace orvane {

ActionRow::ActionRow(QWidget* parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(kSpacing);
    // Takes the room the buttons leave when they keep their natural width.
    m_row->addStretch(0);
}

void ActionRow::addButton(QAbstractButton* button)
{
    m_row->addWidget(button, m_natural ? 0 : 1);
}

void ActionRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void ActionRow::refresh()
{
    const bool natural = showsTableRows(this);
    if (natural == m_natural)
        return;
    m_natural = natural;
    m_row->setStretch(0, natural ? 1 : 0);
    // Item 0 is the stretch from the constructor, so the buttons start at 1. Exactly one side, the
    // stretch or the buttons, takes the spare width.
    for (int i = 1; i < m_row->count(); ++i)
        m_row->setStretch(i, natural ? 0 : 1);
}

} // namespace orvane
