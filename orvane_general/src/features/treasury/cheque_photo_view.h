#pragma once

// A cheque's photo on screen: a small thumbnail decoded at three times its box (a broken-image
// box when it cannot be read), and a full-window viewer on black that fits the picture to the
// window, zooms with the wheel or the keys and pans by dragging.

#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>

class QGraphicsPixmapItem;

namespace orvane {

class ChequePhotoThumbnail : public QLabel
{
    Q_OBJECT

public:
    // `side` logical pixels square, the picture decoded at `side` * 3 wide.
    ChequePhotoThumbnail(int side, QString accessibleLabel, QWidget* parent = nullptr);

    // Reads the photo at the address (through the safe reader) and shows it.
    void load(ProviderContainer& container, QString photoUrl);
    // Shows picked bytes.
    void show(QByteArray bytes);
    bool isBroken() const { return m_broken; }
    bool isLoaded() const { return !pixmap().isNull() && !m_broken; }

signals:
    void settled();

private:
    QCoro::Task<> fetch(ProviderContainer* container, QString photoUrl);
    QCoro::Task<> decode(QByteArray bytes);
    void showImage(const QImage& image);
    void showBroken();

    int m_side;
    bool m_broken = false;
    int m_generation = 0;
};

class ChequePhotoViewer : public QGraphicsView
{
    Q_OBJECT

public:
    static inline const QString kCloseKey = QStringLiteral("cheque-detail-photo-close-button");
    static inline const QString kMessageKey = QStringLiteral("cheque-detail-photo-message");
    static constexpr double kMaxZoom = 8.0;

    explicit ChequePhotoViewer(QWidget* parent = nullptr);

    // The width a photo is decoded at for a viewer of `size`: twice what fits the window, so a
    // zoom to twice stays sharp while a 12-megapixel photo costs a fraction of its full decode.
    static int decodeWidthFor(QSize size);

    void setImage(const QImage& image);
    void setMessage(const QString& message);
    // The picture whole inside the view.
    void fit();
    void zoomBy(double factor);
    double zoom() const { return transform().m11(); }
    bool hasImage() const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QGraphicsPixmapItem* m_item = nullptr;
    QLabel* m_message = nullptr;
    bool m_fitted = true;
};

// The full-window viewer of the photo at the address; closes with its button or Esc.
QCoro::Task<> showChequePhotoViewer(QWidget* anchor, ProviderContainer& container,
                                    QString photoUrl);

} // namespace orvane
