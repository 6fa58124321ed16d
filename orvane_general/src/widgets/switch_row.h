#pragma once

// A row with a title, a subtitle and a switch at its end; the whole row toggles.

#include <QAbstractButton>

class QLabel;

namespace orvane {

class SwitchRow : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kSwitchWidth = 52;
    static constexpr int kSwitchHeight = 32;

    SwitchRow(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    // A new subtitle (one row that serves several pages).
    void setSubtitle(const QString& subtitle);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Set quietly (signals blocked) it still repaints.
    void checkStateSet() override;

private:
    QWidget* m_track = nullptr;
    QLabel* m_subtitle = nullptr;
};

} // namespace orvane
