#pragma once

// The body of the invoice page: its sections in one centred column on narrow widths; on wide
// ones the invoice itself (the main sections) beside the cards about it (the side sections),
// centred at a wider maximum. The reading order is the same either way: main, then side.

#include <QPointer>
#include <QWidget>

#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace orvane {

class InvoiceDetailColumns : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kGap = 16;
    // From this width of its own the side sections take a column.
    static constexpr int kTwoColumnsFrom = 960;

    InvoiceDetailColumns(int singleMaxWidth, int twoMaxWidth, QWidget* parent = nullptr);

    // Replaces the sections; the old ones are hidden at once and deleted on the next turn.
    void setSections(std::vector<QWidget*> main, std::vector<QWidget*> side);
    bool twoColumns() const { return m_two; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool force);

    int m_singleMaxWidth;
    int m_twoMaxWidth;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_mainBox = nullptr;
    QVBoxLayout* m_main = nullptr;
    QWidget* m_sideBox = nullptr;
    QVBoxLayout* m_side = nullptr;
    std::vector<QPointer<QWidget>> m_mainSections;
    std::vector<QPointer<QWidget>> m_sideSections;
    bool m_two = false;
};

} // namespace orvane
