/*
 * Shows a cheque's photo as a rounded square thumbnail or in a zoomable viewer inside a dialog.
 * Both download the bytes, decode them in the background to a width suited to the target and then
 * show the picture, or a broken image icon or message on failure. A thumbnail can be given a new
 * photo while an older one is on its way, so it numbers its requests to tell late results apart.
 * The viewer's load holds a weak pointer, as the dialog may close first.
 */
#include "features/treasury/cheque_photo_view.h"

#include "platform/async/guarded.h"
#include "platform/async/in_background.h"
#include "platform/ui/detached.h"
#include "platform/ui/modal.h"
#include "treasury/cheque_photo.h"
#include "treasury/treasury_exception.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/pixmap_canvas.h"
#include "widgets/material_icons.h"
#include "widgets/theme_application.h"

#include <QGraphicsPixmapItem>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace orvane {

namespace {

QPixmap roundedChequeThumb(const QImage& image, int side)
{
    QPixmap canvas = clearPixmap(QSize(side, side), 3.0);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), 8, 8);
    painter.setClipPath(clip);
    // Cropped to fill the square.
    const QSizeF scaled =
        QSizeF(image.size()).scaled(QSizeF(side, side), Qt::KeepAspectRatioByExpanding);
    // The overhang is split evenly: a 400 by 200 photo in a 60 pixel square scales to 120 by 60
    // and starts at x = -30, and the clip cuts 30 off either side.
    const QRectF target((side - scaled.width()) / 2, (side - scaled.height()) / 2, scaled.width(),
                        scaled.height());
    painter.drawImage(target, image);
    return canvas;
}

} // namespace

ChequePhotoThumbnail::ChequePhotoThumbnail(int side, QString accessibleLabel, QWidget* parent)
    : QLabel(parent), m_side(side)
{
    setFixedSize(side, side);
    setAlignment(Qt::AlignCenter);
    setAccessibleName(accessibleLabel);
    setAccessibleDescription(QStringLiteral("تصویر"));
}

void ChequePhotoThumbnail::load(ProviderContainer& container, QString photoUrl)
{
    runDetached(fetch(&container, std::move(photoUrl)));
}

// Raising the generation first makes a download still running stale, so its bytes cannot replace
// this picture when they arrive.
void ChequePhotoThumbnail::show(QByteArray bytes)
{
    ++m_generation;
    runDetached(decode(std::move(bytes)));
}

QCoro::Task<> ChequePhotoThumbnail::fetch(ProviderContainer* container, QString photoUrl)
{
    // If a second load raises the number from 1 to 2, the first finds 1 against 2 when its
    // download ends and drops its bytes or its failure silently.
    const int generation = ++m_generation;
    QByteArray bytes;
    try {
        bytes = co_await guarded(this, downloadChequePhoto(*container, photoUrl));
    } catch (...) {
        if (generation == m_generation)
            showBroken();
        co_return;
    }
    if (generation == m_generation)
        co_await decode(std::move(bytes));
}

QCoro::Task<> ChequePhotoThumbnail::decode(QByteArray bytes)
{
    // Notes the number without raising it, as fetch() or show() has already done so. A decoded
    // photo that is stale by now is dropped without emitting settled().
    const int generation = m_generation;
    const int width = m_side * 3;
    try {
        const DecodedChequePhoto photo =
            co_await inBackground(this, [bytes, width] { return decodeChequePhoto(bytes, width); });
        if (generation != m_generation)
            co_return;
        if (photo.failure)
            showBroken();
        else
            showImage(photo.image);
    } catch (...) {
        showBroken();
    }
}

// Clears the style sheet because an earlier failure may have left its tinted panel. settled() goes
// last, when listeners can already read the new state.
void ChequePhotoThumbnail::showImage(const QImage& image)
{
    m_broken = false;
    setStyleSheet({});
    setPixmap(roundedChequeThumb(image, m_side));
    emit settled();
}

void ChequePhotoThumbnail::showBroken()
{
    m_broken = true;
    const OrvaneTheme& theme = currentOrvaneTheme();
    setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                      .arg(theme.scheme.surfaceContainerHighest.name()));
    setPixmap(materialIcon(QStringLiteral("broken_image"), theme.scheme.onSurfaceVariant, 24)
                  .pixmap(24, 24));
    emit settled();
}

ChequePhotoViewer::ChequePhotoViewer(QWidget* parent) : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    setBackgroundBrush(Qt::black);
    setFrameShape(QFrame::NoFrame);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHint(QPainter::SmoothPixmapTransform);
    // With no frame and no scroll bars the viewport fills the widget, so fit() and zoomBy() can
    // measure by width() and height(). Dragging still pans.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLayoutDirection(Qt::LeftToRight);
    m_message = new QLabel(this);
    m_message->setObjectName(kMessageKey);
    m_message->setStyleSheet(QStringLiteral("color: white;"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->hide();
}

// Twice the longer side leaves detail for zooming in, with 640 as the least: 800 by 600 asks for
// 1600, and 300 by 200 for 640 instead of 600.
int ChequePhotoViewer::decodeWidthFor(QSize size)
{
    return std::max(640, 2 * std::max(size.width(), size.height()));
}

bool ChequePhotoViewer::hasImage() const
{
    return m_item != nullptr;
}

// Clearing deletes the former item, so m_item is replaced at once. The scene rect is set by hand
// because the one Qt works out grows but does not shrink, which would leave a smaller photo too
// much room to pan.
void ChequePhotoViewer::setImage(const QImage& image)
{
    scene()->clear();
    m_item = scene()->addPixmap(QPixmap::fromImage(image));
    m_item->setTransformationMode(Qt::SmoothTransformation);
    scene()->setSceneRect(m_item->boundingRect());
    m_message->hide();
    fit();
}

// m_item has to become null along with the clearing, which deletes the item; fit(), zoomBy() and
// hasImage() go by that pointer.
void ChequePhotoViewer::setMessage(const QString& message)
{
    scene()->clear();
    m_item = nullptr;
    m_message->setText(message);
    m_message->setGeometry(rect().adjusted(24, 0, -24, 0));
    m_message->show();
}

// The smallest ratio wins: 1600 by 900 in 800 by 600 gives 0.5 by width and 0.67 by height, so
// 0.5. Bounds below 1 count as 1, which avoids dividing by zero.
void ChequePhotoViewer::fit()
{
    if (!m_item)
        return;
    resetTransform();
    const QRectF bounds = m_item->boundingRect();
    // Never blown up past its own size to fill the window.
    const double scale = std::min(
        {1.0, width() / std::max(1.0, bounds.width()), height() / std::max(1.0, bounds.height())});
    setTransform(QTransform::fromScale(scale, scale));
    centerOn(m_item);
    m_fitted = true;
}

void ChequePhotoViewer::zoomBy(double factor)
{
    if (!m_item)
        return;
    const QRectF bounds = m_item->boundingRect();
    const double fitted = std::min(
        {1.0, width() / std::max(1.0, bounds.width()), height() / std::max(1.0, bounds.height())});
    const double next = std::clamp(zoom() * factor, fitted, kMaxZoom);
    // scale() multiplies the present transform, so it gets the ratio to the target, not the target
    // itself.
    scale(next / zoom(), next / zoom());
    m_fitted = false;
}

// 1.25 and 0.8 cancel out, so a step in and a step out return to the same scale unless a limit
// intervenes. The base class is not called, as it would scroll.
void ChequePhotoViewer::wheelEvent(QWheelEvent* event)
{
    zoomBy(event->angleDelta().y() > 0 ? 1.25 : 0.8);
    event->accept();
}

void ChequePhotoViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
        zoomBy(1.25);
        return;
    }
    if (event->key() == Qt::Key_Minus) {
        zoomBy(0.8);
        return;
    }
    if (event->key() == Qt::Key_0) {
        fit();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

// The message is in no layout, so it is placed again by hand. A scale the user chose is kept; the
// fitted one follows the window.
void ChequePhotoViewer::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    m_message->setGeometry(rect().adjusted(24, 0, -24, 0));
    if (m_fitted)
        fit();
}

namespace {

// The viewer may be deleted while this waits; QPointer then turns null, which the handlers test
// before writing a message. Parameters are copies or pointers because the caller has moved on by
// then, so the container has to outlive the load.
QCoro::Task<> loadChequePhotoInto(QPointer<ChequePhotoViewer> viewer, ProviderContainer* container,
                                  QString photoUrl, QSize window)
{
    try {
        const QByteArray bytes =
            co_await guarded(viewer.data(), downloadChequePhoto(*container, photoUrl));
        const int width = ChequePhotoViewer::decodeWidthFor(window);
        const DecodedChequePhoto photo = co_await inBackground(
            viewer.data(), [bytes, width] { return decodeChequePhoto(bytes, width); });
        if (photo.failure)
            viewer->setMessage(*photo.failure);
        else
            viewer->setImage(photo.image);
    } catch (const TreasuryException& error) {
        if (viewer)
            viewer->setMessage(error.message());
    } catch (...) {
        if (viewer)
            viewer->setMessage(kChequePhotoUnavailableText);
    }
}

} // namespace

QCoro::Task<> showChequePhotoViewer(QWidget* anchor, ProviderContainer& container, QString photoUrl)
{
    QWidget* window = anchor ? anchor->window() : nullptr;
    const QSize size = window ? window->size() : QSize(800, 600);
    ProviderContainer* scope = &container;
    co_await showDialog<bool>(
        anchor,
        [size, scope, photoUrl](ModalCloser<bool> closer) -> QWidget* {
            auto* frame = new QWidget;
            frame->setObjectName(QStringLiteral("cheque-detail-photo-viewer"));
            frame->setAutoFillBackground(true);
            frame->setStyleSheet(QStringLiteral("background: black;"));
            frame->setFixedSize(size);
            auto* column = bareColumn(frame);
            auto* viewer = new ChequePhotoViewer(frame);
            column->addWidget(viewer);
            auto* close = new QToolButton(frame);
            close->setObjectName(ChequePhotoViewer::kCloseKey);
            close->setToolTip(QStringLiteral("بستن"));
            close->setAccessibleName(QStringLiteral("بستن"));
            close->setIcon(materialIcon(QStringLiteral("close"), Qt::white, 24));
            close->setIconSize(QSize(24, 24));
            close->setAutoRaise(true);
            // The 48 pixels plus a margin of 8 make the 56 used below: in a window 800 wide the
            // button runs from 744 to 792.
            close->setFixedSize(48, 48);
            // The top start corner: the right in this right-to-left window.
            close->move(frame->layoutDirection() == Qt::RightToLeft ? size.width() - 56 : 8, 8);
            close->raise();
            QObject::connect(close, &QToolButton::clicked, frame, [closer] { closer.dismiss(); });
            runDetached(loadChequePhotoInto(viewer, scope, photoUrl, size));
            // The zoom keys reach keyPressEvent() through the focus.
            viewer->setFocus();
            return frame;
        },
        DialogOptions{.barrierDismissible = true, .maxWidth = size.width()});
}

} // namespace orvane
