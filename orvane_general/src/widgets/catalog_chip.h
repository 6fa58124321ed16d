#pragma once

// The chips of the catalog's filter rows: a pill 32 high with an optional leading icon, outlined
// when off and filled with the secondary container when on. Choice and filter chips are
// checkable (clicking reports the click; the screen decides the new selection and sets it);
// action chips are not.

#include <QAbstractButton>

namespace orvane {

class CatalogChip : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kHeight = 32;

    // `iconName` is a Material icon name; empty for none.
    CatalogChip(const QString& text, const QString& iconName = {}, QWidget* parent = nullptr);

    // The screen sets the selection; a click alone does not change it.
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_iconName;
    bool m_selected = false;
    bool m_hovered = false;
};

} // namespace orvane
