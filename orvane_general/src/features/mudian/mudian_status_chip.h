#pragma once

// What the tax-system screens share: the status pill with its style table and the way a moment
// of the tax system is written.

#include "theme/orvane_colors.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>

class QPainter;

namespace orvane {

struct MudianStatusStyle
{
    QColor background;
    QColor foreground;
    QString icon; // a Material icon name

    friend bool operator==(const MudianStatusStyle&, const MudianStatusStyle&) = default;
};

// The known statuses in their colour roles; any other status (none included) is neutral, since
// the server may send statuses this client does not know.
MudianStatusStyle mudianStatusStyle(const OrvaneColorScheme& scheme, const QString& status);

// In local time: the Jalali date as 1403/01/05, " - ", then the hour and minute as 09:07.
QString formatMudianMoment(const QDateTime& moment);

// The pill's font, its size for `label`, and the pill painted in `box`: the chip below and the
// painted rows that show a status share them.
QFont mudianStatusChipFont();
QSize mudianStatusChipSize(const QString& label, const QFont& font);
void paintMudianStatusChip(QPainter* painter, const QRect& box, const MudianStatusStyle& chip,
                           const QString& label, const QFont& font, Qt::LayoutDirection direction);

// A pill with fully rounded ends in the status's colours, its icon and the server's label; as
// wide as its content.
class MudianStatusChip : public QWidget
{
    Q_OBJECT

public:
    MudianStatusChip(QString status, QString label, QWidget* parent = nullptr);

    const QString& status() const { return m_status; }
    const QString& label() const { return m_label; }
    MudianStatusStyle style() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_status;
    QString m_label;
};

} // namespace orvane
