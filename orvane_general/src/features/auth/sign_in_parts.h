#pragma once

// Small pieces the sign-in forms share: the mobile format, captioned fields, error lines and the
// 48-high action row that turns into a spinner.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace orvane {

class ProgressSpinner;

// Eleven Latin digits beginning with "09"; other scripts' digits do not match.
bool matchesMobileFormat(const QString& text);

// A caption above a field.
QLabel* fieldCaption(const QString& text, QWidget* parent);
// A line in the theme's error colour (see paintErrorLine), hidden until given a text.
QLabel* errorLine(QWidget* parent, Qt::Alignment alignment);
// Puts the theme's current error colour on the line; call again when the palette changes.
void paintErrorLine(QLabel* line);
// Shows `text` on the line, or hides it when there is none.
void setErrorText(QLabel* line, const QString& text);

// A scrollable page whose content sits in a column at most `maxWidth` wide, centred, with at
// least `margin` around it; at the top, or vertically centred while it is shorter than the page.
QWidget* centredScrollingColumn(QWidget* column, int maxWidth, int margin, bool centreVertically);

// A full-width row 48 high holding either buttons or a spinner in their place.
class BusyRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 48;

    explicit BusyRow(QWidget* parent = nullptr);

    // A full-width button in the row; the first one added shows until another is chosen.
    QPushButton* addButton(const QString& text, const QString& key);
    void showButton(QPushButton* button);
    void setBusy(bool busy);
    bool isBusy() const;

private:
    QStackedWidget* m_stack;
    QWidget* m_spinnerPage;
    QWidget* m_shownButton = nullptr;
};

} // namespace orvane
