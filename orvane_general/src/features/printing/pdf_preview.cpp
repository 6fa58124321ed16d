#include "features/printing/pdf_preview.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace orvane {

namespace {
constexpr int kSideMargin = 12;
} // namespace

PdfPreview::PdfPreview(QByteArray pdf, QWidget* parent)
    : QScrollArea(parent), m_document(readPdf(pdf))
{
    setObjectName(kKey);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    m_pages = new QVBoxLayout(content);
    m_pages->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kSideMargin);
    m_pages->setSpacing(12);
    m_pages->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidget(content);
}

PdfPreview::~PdfPreview() = default;

int PdfPreview::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

int PdfPreview::pageWidth() const
{
    // Room for the vertical scroll bar is kept whether it shows or not. Measured on the viewport,
    // a page taller than the view brings the bar, which narrows the viewport, which draws the
    // pages again narrower and, while they are not yet shown, without the bar: the preview
    // redrew itself for ever and never showed a page once it was narrower than its widest size.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int room = width() - 2 * frameWidth() - bar - 2 * kSideMargin;
    return std::max(1, std::min(kMaxPageWidth, room));
}

void PdfPreview::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (pageWidth() != m_renderedWidth)
        renderPages();
}

void PdfPreview::renderPages()
{
    m_renderedWidth = pageWidth();
    while (QLayoutItem* item = m_pages->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const qreal ratio = devicePixelRatioF();
    for (int page = 0; page < pageCount(); ++page) {
        const QSizeF points = m_document->pagePointSize(page);
        if (points.width() <= 0)
            continue;
        // A page is never drawn larger than its paper at screen size: a receipt stays narrow.
        const int width = std::min(m_renderedWidth, int(std::lround(points.width() * 96 / 72)));
        const int height = int(std::lround(points.height() * width / points.width()));
        const QSize pixels(int(std::lround(width * ratio)), int(std::lround(height * ratio)));
        // Pages render transparent: paper is white in either theme.
        QImage paper(pixels, QImage::Format_ARGB32_Premultiplied);
        paper.fill(Qt::white);
        {
            QPainter painter(&paper);
            painter.drawImage(0, 0, m_document->render(page, pixels));
        }
        paper.setDevicePixelRatio(ratio);
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("invoice-print-preview-page"));
        label->setPixmap(QPixmap::fromImage(paper));
        label->setFixedSize(width, height);
        label->setStyleSheet(QStringLiteral("border: 1px solid rgba(0,0,0,40);"));
        m_pages->addWidget(label, 0, Qt::AlignHCenter);
    }
}

const Provider<InvoicePdfPreviewBuilder> invoicePdfPreviewBuilderProvider{[](Ref&) {
    return InvoicePdfPreviewBuilder(
        [](QWidget* parent, QByteArray pdf, PdfPageFormat, QString) -> QWidget* {
            return new PdfPreview(std::move(pdf), parent);
        });
}};

} // namespace orvane
