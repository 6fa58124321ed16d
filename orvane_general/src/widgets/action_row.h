#pragma once

// A row of a page's closing actions (save, issue): on compact and medium windows the buttons share
// the row's width; from the expanded width up each keeps its natural width at the row's end, as a
// desktop program's buttons do.

#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

namespace orvane {

class ActionRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 12;

    explicit ActionRow(QWidget* parent = nullptr);

    // Added after the buttons before, in reading order.
    void addButton(QAbstractButton* button);
    // Whether the buttons keep their natural width.
    bool isNatural() const { return m_natural; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QHBoxLayout* m_row;
    bool m_natural = false;
};

} // namespace orvane
