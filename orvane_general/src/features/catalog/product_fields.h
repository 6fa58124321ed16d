#pragma once

// The fields the product forms and the stock adjustment share: a number field with its unit
// after it, and the optional description.

#include <QPlainTextEdit>
#include <QString>

class QLineEdit;

namespace orvane {

// A field for a number (a price, a quantity), left to right, keyed `key`.
QLineEdit* productNumberField(const QString& key, QWidget* parent);

// The field with `suffix` after it in the muted colour; the row holds both.
QWidget* fieldWithSuffix(QLineEdit* field, const QString& suffix, QWidget* parent = nullptr);

// "توضیحات (اختیاری)": several lines, at most 2000 characters (the rest of a paste is cut). It
// grows with its text from one line (compact) or three up to six, then scrolls.
class ProductDescriptionField : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxLength = 2000;
    static constexpr int kMaxLines = 6;
    static inline const QString kLabel = QStringLiteral("توضیحات (اختیاری)");

    ProductDescriptionField(const QString& key, bool compact, QWidget* parent = nullptr);

    int minLines() const { return m_minLines; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    int m_minLines;
};

} // namespace orvane
