#pragma once

// A text drawn as a QR code (byte mode, error correction M, the smallest version that holds it)
// in a white rounded box, announced to accessibility tools as an image with its label.

#include <QImage>
#include <QWidget>

namespace orvane {

// The code's modules, one pixel each, black on white; a null image when the text cannot be
// encoded.
QImage encodeQrModules(const QString& data);

class QrCodeView : public QWidget
{
    Q_OBJECT

public:
    QrCodeView(const QString& data, int size, const QString& label, QWidget* parent = nullptr);

    void setData(const QString& data);
    const QImage& modules() const { return m_modules; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    QImage m_modules;
};

} // namespace orvane
