#pragma once

// A cheque's status as a fully rounded pill: the label in the status colour on the same colour
// at 14 % opacity. Follows the theme when it changes.

#include "treasury/models/cheque.h"

#include <QColor>
#include <QLabel>

namespace orvane {

class ChequeStatusBadge : public QLabel
{
    Q_OBJECT

public:
    ChequeStatusBadge(ChequeStatus status, ChequeDirection direction, QWidget* parent = nullptr);

    void setStatus(ChequeStatus status, ChequeDirection direction);
    // The colour of the text; the background is the same at 14 % opacity.
    QColor color() const { return m_color; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();

    ChequeStatus m_status;
    ChequeDirection m_direction;
    QColor m_color;
};

} // namespace orvane
