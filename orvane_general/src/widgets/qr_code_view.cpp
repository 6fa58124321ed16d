/*
 * Encodes a text into an image of one pixel per module and paints it scaled up in a fixed square.
 * Encoding happens on construction and in setData, so painting only reads the stored image; a text
 * that fails to encode leaves an empty white box.
 */
#include "widgets/qr_code_view.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <memory>

namespace orvane {

QImage encodeQrModules(const QString& data)
{
    const QByteArray bytes = data.toUtf8();
    // The deleter frees the library's result on every return. Version 0 lets the library choose
    // the size, and the explicit length counts UTF-8 bytes, not characters.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
                          0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return {};
    const int width = code->width;
    QImage image(width, width, QImage::Format_Mono);
    image.fill(0);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Only the lowest bit of a module's byte says whether it is dark; the other bits are masked
    // off.
    for (int row = 0; row < width; ++row)
        for (int column = 0; column < width; ++column)
            if (code->data[row * width + column] & 1)
                image.setPixel(column, row, 1);
    return image;
}

QrCodeView::QrCodeView(const QString& data, int size, const QString& label, QWidget* parent)
    : QWidget(parent), m_size(size), m_modules(encodeQrModules(data))
{
    setFixedSize(size, size);
    setAccessibleName(label);
    setAccessibleDescription(label);
}

void QrCodeView::setData(const QString& data)
{
    QImage modules = encodeQrModules(data);
    // An unchanged code, or a second failure after a first, causes no repaint.
    if (modules == m_modules)
        return;
    m_modules = std::move(modules);
    update();
}

QSize QrCodeView::sizeHint() const
{
    return QSize(m_size, m_size);
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(box, Qt::white);
    // Returning here also avoids dividing by a width of zero below.
    if (m_modules.isNull())
        return;
    // At size 200 the margin is 12 and the side 176, so a code 25 modules wide gets squares of
    // 7.04.
    const qreal margin = 0.06 * m_size;
    const qreal side = m_size - 2 * margin;
    const qreal module = side / m_modules.width();
    // Smoothing would turn the fractional edges of the squares grey.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(margin, margin);
    // Each square reaches half a unit into its neighbours, so no seams show between them.
    for (int row = 0; row < m_modules.height(); ++row)
        for (int column = 0; column < m_modules.width(); ++column)
            if (m_modules.pixelIndex(column, row) == 1)
                painter.fillRect(QRectF(column * module, row * module, module + 0.5, module + 0.5),
                                 Qt::black);
}

} // namespace orvane
