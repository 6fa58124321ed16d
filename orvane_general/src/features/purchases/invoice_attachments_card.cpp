/*
 * Shows the files kept with a purchase invoice and runs the flows around them: picking and
 * uploading a file, opening an image, deleting after a question. render builds one of three faces
 * (nothing, an open button, the full card) from m_invoice and the controller's state, and thumb
 * starts a load for each image. showBytes reads loaded bytes back from the controller's cache and
 * finds their box through m_boxes. The flows are coroutines started detached from clicks; they
 * leave m_invoice as it is, and the controller's changed signal is passed on to the owner's
 * callback.
 */
#include "features/purchases/invoice_attachments_card.h"

#include "handoff/handoff_providers.h"
#include "invoicing/invoicing_providers.h"
#include "platform/async/guarded.h"
#include "platform/async/resume_later.h"
#include "platform/providers/providers.h"
#include "platform/ui/detached.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/modal.h"
#include "platform/ui/snack_bar_host.h"
#include "widgets/catalog_question.h"
#include "widgets/flow_layout.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/icon_text_button.h"
#include "widgets/material_icons.h"
#include "widgets/picker_option_row.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace orvane {

namespace {

constexpr int kThumbRadius = 12;

// The square of a thumbnail: the image cropped to cover it, or an icon for what has no image yet.
class ThumbBox : public QAbstractButton
{
public:
    // paintEvent and the hand-placed delete button both count on this fixed size. The strong focus
    // policy lets Tab reach the box as well as a click.
    ThumbBox(QString iconName, QWidget* parent) : QAbstractButton(parent), m_iconName(iconName)
    {
        setFixedSize(InvoiceAttachmentsCard::kThumbSize, InvoiceAttachmentsCard::kThumbSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    // A null pixmap brings the icon back, since paintEvent chooses by isNull; update() only queues
    // the repaint.
    void setImage(QPixmap image)
    {
        m_image = std::move(image);
        update();
    }
    bool hasImage() const { return !m_image.isNull(); }

protected:
    // QAbstractButton draws nothing itself, so the picture, the outline and the focus mark all
    // have to come from here.
    void paintEvent(QPaintEvent*) override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps a 1-pixel outline on whole pixels: in a box of 96 the path
        // runs from 0.5 to 95.5, so the line covers 0 to 96 and is not cut at the edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, kThumbRadius, kThumbRadius);
        if (!m_image.isNull()) {
            // Scaled in device pixels to stay sharp on a dense screen, then divided back for
            // placing. At ratio 2 a 512 × 384 image becomes 256 × 192, is shown as 128 × 96 and
            // starts at x = (96 - 128) / 2 = -16, so 16 are cut from each side.
            const QPixmap cover =
                m_image.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                               Qt::SmoothTransformation);
            const QSizeF shown = QSizeF(cover.size()) / devicePixelRatioF();
            // The clip has to end before the outline is drawn, or the outer half of that line
            // would be cut away along the shape.
            painter.save();
            painter.setClipPath(shape);
            painter.drawPixmap(
                QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       shown),
                cover, QRectF(cover.rect()));
            painter.restore();
        } else {
            painter.fillPath(shape, theme.scheme.surfaceContainerLow);
            const int iconSize = 36;
            materialIcon(m_iconName, theme.scheme.onSurfaceVariant, iconSize)
                .paint(&painter, QRect((width() - iconSize) / 2, (height() - iconSize) / 2,
                                       iconSize, iconSize));
        }
        painter.setPen(QPen(hasFocus() ? theme.scheme.primary : theme.scheme.outlineVariant,
                            hasFocus() ? 2 : 1));
        painter.drawPath(shape);
    }

private:
    QString m_iconName;
    QPixmap m_image;
};

// The opened image: fitted at first, then zoomed with the wheel and panned by dragging.
class ZoomView : public QGraphicsView
{
public:
    explicit ZoomView(const QPixmap& image)
    {
        // setScene takes no ownership, so the view is made the scene's parent and the two end
        // together.
        setScene(new QGraphicsScene(this));
        scene()->addPixmap(image)->setTransformationMode(Qt::SmoothTransformation);
        setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        setDragMode(QGraphicsView::ScrollHandDrag);
        // Keeps the image point under the cursor in place while wheelEvent scales.
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        setFrameShape(QFrame::NoFrame);
        setLayoutDirection(Qt::LeftToRight);
    }

protected:
    // Refits the image at each resize until the first turn of the wheel. The opening fit comes
    // from here too, with the first size the view is given; after a zoom, a resize leaves the
    // user's scale alone.
    void resizeEvent(QResizeEvent* event) override
    {
        QGraphicsView::resizeEvent(event);
        if (!m_zoomed)
            fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    }
    // The base handler is not called, so the wheel zooms and does not scroll. The two factors undo
    // each other (1.25 × 0.8 = 1): one step in and one step out give the earlier scale.
    void wheelEvent(QWheelEvent* event) override
    {
        m_zoomed = true;
        const double factor = event->angleDelta().y() > 0 ? 1.25 : 0.8;
        scale(factor, factor);
    }

private:
    bool m_zoomed = false;
};

// file leaves the switch for the return at the end, which also answers for a value outside the
// enumerators; sourceIcon and sourceKey are built the same way.
QString sourceText(AttachmentSource source)
{
    switch (source) {
    case AttachmentSource::camera:
        return QStringLiteral("عکس گرفتن");
    case AttachmentSource::gallery:
        return QStringLiteral("انتخاب از گالری");
    case AttachmentSource::file:
        break;
    }
    return QStringLiteral("انتخاب فایل (تصویر یا PDF)");
}

QString sourceIcon(AttachmentSource source)
{
    switch (source) {
    case AttachmentSource::camera:
        return QStringLiteral("camera_alt");
    case AttachmentSource::gallery:
        return QStringLiteral("photo_library");
    case AttachmentSource::file:
        break;
    }
    return QStringLiteral("attach_file");
}

// The sources this device offers: a camera only where a photo can be taken.
QWidget* buildSourceSheet(ModalCloser<AttachmentSource> close, bool camera)
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("attachment-source-sheet"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(8, 8, 8, 16);
    column->setSpacing(0);
    // The order of this list is the order of the rows. Without a camera two rows are left, the
    // gallery and then the file.
    for (const AttachmentSource source :
         {AttachmentSource::camera, AttachmentSource::gallery, AttachmentSource::file}) {
        if (source == AttachmentSource::camera && !camera)
            continue;
        auto* row =
            new PickerOptionRow(sourceIcon(source), sourceText(source), QString(), 1, sheet);
        row->setObjectName(InvoiceAttachmentsCard::sourceKey(source));
        // close and source are captured by value, because the click comes after this function has
        // returned.
        QObject::connect(row, &QAbstractButton::clicked, sheet,
                         [close, source] { close.close(source); });
        column->addWidget(row);
    }
    return sheet;
}

} // namespace

// The camera is answered before any dialog opens. The other two sources share one dialog and
// differ only in the name filter, and an empty answer from the dialog is passed on as it is.
QCoro::Task<std::optional<AttachmentPickedFile>> pickInvoiceAttachment(QWidget* parent,
                                                                       AttachmentSource source)
{
    if (source == AttachmentSource::camera)
        co_return std::nullopt;
    std::optional<OpenedFile> opened = co_await chooseFileToOpen(
        parent, {QStringLiteral("انتخاب فایل"), QStringLiteral("open-attachment-dialog"),
                 source == AttachmentSource::gallery
                     ? QStringLiteral("تصویر (*.jpg *.jpeg *.png *.webp)")
                     : QStringLiteral("تصویر یا PDF (*.pdf *.jpg *.jpeg *.png *.webp)")});
    if (!opened)
        co_return std::nullopt;
    co_return AttachmentPickedFile{std::move(opened->bytes), std::move(opened->fileName)};
}

const Provider<InvoiceAttachmentPicker> invoiceAttachmentPickerProvider{
    [](Ref&) { return InvoiceAttachmentPicker(&pickInvoiceAttachment); }};

QString InvoiceAttachmentsCard::thumbKey(qint64 attachmentId)
{
    return QStringLiteral("attachment-%1").arg(attachmentId);
}

QString InvoiceAttachmentsCard::deleteKey(qint64 attachmentId)
{
    return QStringLiteral("attachment-%1-delete").arg(attachmentId);
}

QString InvoiceAttachmentsCard::sourceKey(AttachmentSource source)
{
    switch (source) {
    case AttachmentSource::camera:
        return QStringLiteral("attachment-source-camera");
    case AttachmentSource::gallery:
        return QStringLiteral("attachment-source-gallery");
    case AttachmentSource::file:
        break;
    }
    return QStringLiteral("attachment-source-file");
}

QString InvoiceAttachmentsCard::pdfNotOpenedText(const QString& fileName)
{
    return QStringLiteral("«") + fileName +
           QStringLiteral("» یک فایل PDF است و از اینجا باز نمی‌شود.");
}

// The controller and the column must exist before the render call at the end: render reads the
// controller's state and puts its content into layout(). The container is kept by reference and
// has to outlive the card.
InvoiceAttachmentsCard::InvoiceAttachmentsCard(ProviderContainer& container, Invoice invoice,
                                               bool canEdit, std::function<void()> onChanged,
                                               QWidget* parent)
    : QWidget(parent), m_container(container), m_invoice(std::move(invoice)), m_canEdit(canEdit),
      m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("invoice-attachments"));
    m_controller = makeInvoiceAttachmentsController(m_container, m_invoice.id, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // With the card up, a state change only adjusts the add button and the busy bar in place. The
    // content is rebuilt only while something else is shown, which is how an expansion replaces
    // the open button. Rebuilding the card at each change would make new boxes and start every
    // image's load again.
    connect(m_controller, &InvoiceAttachmentsController::stateChanged, this, [this] {
        if (m_add)
            m_add->setEnabled(!m_controller->state().busy);
        if (m_busy)
            m_busy->setVisible(m_controller->state().busy);
        if (!m_content || m_content->objectName() != kCardKey)
            render();
    });
    connect(m_controller, &InvoiceAttachmentsController::changed, this, [this] {
        if (m_onChanged)
            m_onChanged();
    });
    connect(m_controller, &InvoiceAttachmentsController::failed, this,
            [this](const QString& message) {
                if (SnackBarHost* host = SnackBarHost::of(this))
                    host->show(SnackBar{.text = message});
            });
    render();
}

// Throws the old content away and builds the face that fits now. m_content stays null when there
// is nothing to show.
void InvoiceAttachmentsCard::render()
{
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        // Deletion waits for the event loop, because render can be reached from a click on a
        // button inside this very content, which must outlive its own signal.
        m_content->deleteLater();
    }
    // These pointers lead into the old content, and the state handler tests them for null. They
    // are reset before the early returns below, which do not set m_add or m_busy again.
    m_content = nullptr;
    m_add = nullptr;
    m_busy = nullptr;
    m_boxes.clear();

    const OrvaneTheme& theme = currentOrvaneTheme();
    // An invoice with files gets the card in any case. An empty one gets it only once the
    // controller is expanded; until then an editor sees the open button and anyone else sees
    // nothing.
    if (m_invoice.attachments.empty() && !m_controller->state().expanded) {
        if (!m_canEdit) {
            setVisible(false);
            return;
        }
        auto* open = iconTextButton(kOpenText, kOpenKey, QStringLiteral("text"),
                                    QStringLiteral("attach_file"), theme.scheme.primary);
        connect(open, &QPushButton::clicked, this, [this] { m_controller->expand(); });
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(open, 0, Qt::AlignLeading);
        rowLayout->addStretch();
        m_content = row;
        layout()->addWidget(m_content);
        return;
    }
    setVisible(true);

    const auto [body, column] = columnBox(8);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(kTitleText);
    title->setObjectName(QStringLiteral("invoice-attachments-title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(16);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch();
    if (m_canEdit) {
        m_add = iconTextButton(kAddText, kAddKey, QStringLiteral("text"), QStringLiteral("add"),
                               theme.scheme.primary);
        // The state handler acts on changes only, so a button built while the controller is busy
        // takes its state here, as the busy bar does below.
        m_add->setEnabled(!m_controller->state().busy);
        connect(m_add, &QPushButton::clicked, this, [this] { runDetached(add()); });
        header->addWidget(m_add);
    }
    column->addLayout(header);

    m_busy = new QProgressBar;
    m_busy->setObjectName(kBusyKey);
    // A range of 0 to 0 makes Qt show a moving bar with no value, for work whose progress is not
    // known.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(2);
    m_busy->setVisible(m_controller->state().busy);
    column->addWidget(m_busy);

    if (m_invoice.attachments.empty()) {
        auto* empty = new QLabel(kEmptyText);
        empty->setObjectName(kEmptyKey);
        empty->setProperty("orvaneTone", QStringLiteral("variant"));
        column->addWidget(empty);
    } else {
        auto* thumbs = new QWidget;
        auto* flow = new FlowLayout(thumbs, 12, 12, FlowLayout::Hint::widestItem);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const InvoiceAttachment& attachment : m_invoice.attachments)
            flow->addWidget(thumb(attachment));
        column->addWidget(thumbs);
    }

    auto* card = new SoftCard(body);
    // The state handler recognises the full card by this name; under another one it would rebuild
    // the content at each state change.
    card->setObjectName(kCardKey);
    card->setPadding(QMargins(16, 8, 16, 16));
    m_content = card;
    layout()->addWidget(m_content);
}

// Builds one tile without a parent; the flow layout in render adopts it. For an image it also
// registers the box and starts the load, so a call does more than return a widget.
QWidget* InvoiceAttachmentsCard::thumb(const InvoiceAttachment& attachment)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* tile = new QWidget;
    tile->setFixedWidth(kThumbSize);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* box = new ThumbBox(attachment.isImage() ? QStringLiteral("image_outlined")
                                                  : QStringLiteral("picture_as_pdf"),
                             tile);
    box->setObjectName(thumbKey(attachment.id));
    box->setToolTip(attachment.name);
    // The attachment is captured by value, as the reference belongs to the loop in render and
    // clicks come later.
    connect(box, &QAbstractButton::clicked, this,
            [this, attachment] { runDetached(open(attachment)); });
    column->addWidget(box);

    if (m_canEdit) {
        // A child of the box but in no layout, so it lies over the picture and is placed by hand.
        // Its clicks stay its own and do not open the image. On a left-to-right page it starts at
        // 96 - 28 = 68, which leaves 4 pixels after its width of 24.
        auto* remove = new QToolButton(box);
        remove->setObjectName(deleteKey(attachment.id));
        remove->setToolTip(QStringLiteral("حذف"));
        remove->setAutoRaise(true);
        remove->setIcon(materialIcon(QStringLiteral("close"), theme.scheme.onSurface, 16));
        remove->setFixedSize(24, 24);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 12px; }")
                                  .arg(theme.scheme.surfaceContainerHighest.name()));
        // The end corner: the left on a right-to-left page.
        remove->move(layoutDirection() == Qt::RightToLeft ? 4 : kThumbSize - 28, 4);
        // The method needs this-> here, because the local button of the same name hides it.
        connect(remove, &QToolButton::clicked, this,
                [this, attachment] { runDetached(this->remove(attachment)); });
    }

    auto* name = new QLabel;
    name->setObjectName(thumbKey(attachment.id) + QStringLiteral("-name"));
    // Cut to the width of the tile with an ellipsis; the tooltip keeps the whole name.
    name->setText(name->fontMetrics().elidedText(attachment.name, Qt::ElideRight, kThumbSize));
    name->setToolTip(attachment.name);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);

    if (attachment.isImage()) {
        // Registered before the load starts, since a load that finished at once would otherwise
        // find no box. PDF files are never registered and keep their icon.
        m_boxes.insert(attachment.id, box);
        runDetached(loadThumb(attachment.id));
    }
    return tile;
}

// Does nothing when the id has no box, the box is already destroyed, the bytes are not cached or
// they do not decode; the box then stays as it was.
void InvoiceAttachmentsCard::showBytes(qint64 attachmentId)
{
    const auto box = m_boxes.value(attachmentId);
    const auto bytes = m_controller->state().bytesCache.constFind(attachmentId);
    if (!box || bytes == m_controller->state().bytesCache.cend())
        return;
    QPixmap image;
    // A thumbnail needs no more than a few times its size.
    QImage decoded = QImage::fromData(*bytes);
    if (decoded.isNull())
        return;
    // The limit is 4 × 96 = 384 pixels. An image of 1600 × 1200 becomes 512 × 384: the shorter
    // side comes down to 384 and the longer one keeps the proportion, so the box can still be
    // covered. One within 384 both ways is kept as it is.
    image = QPixmap::fromImage(decoded.width() > 4 * kThumbSize || decoded.height() > 4 * kThumbSize
                                   ? decoded.scaled(4 * kThumbSize, 4 * kThumbSize,
                                                    Qt::KeepAspectRatioByExpanding,
                                                    Qt::SmoothTransformation)
                                   : decoded);
    // The cast relies on thumb being the only place that fills m_boxes, and it stores nothing but
    // ThumbBox.
    static_cast<ThumbBox*>(box.data())->setImage(std::move(image));
}

// The awaited bytes are not used directly. showBytes looks up both cache and box after the wait,
// when a render may have put a new box in place of the old one.
QCoro::Task<> InvoiceAttachmentsCard::loadThumb(qint64 attachmentId)
{
    try {
        co_await guarded(this, m_controller->bytes(attachmentId));
        showBytes(attachmentId);
    } catch (...) {
        // The image icon stays; the next showing tries again.
    }
}

// Three waits in a row: the source sheet, the picker, the upload. An empty answer from either of
// the first two ends the flow with nothing changed.
QCoro::Task<> InvoiceAttachmentsCard::add()
{
    try {
        const std::optional<AttachmentSource> source = co_await guarded(
            this,
            showSheet<AttachmentSource>(this, [camera = m_container.read(cameraAvailableProvider)](
                                                  ModalCloser<AttachmentSource> close) {
                return buildSourceSheet(std::move(close), camera);
            }));
        if (!source)
            co_return;
        // Read at each use, so the picker is whatever the container provides at that moment.
        const InvoiceAttachmentPicker picker = m_container.read(invoiceAttachmentPickerProvider);
        const std::optional<AttachmentPickedFile> file =
            co_await guarded(this, picker(this, *source));
        if (!file)
            co_return;
        co_await guarded(this, m_controller->upload(file->bytes, file->fileName));
    } catch (...) {
        // The controller reports its failures; nothing else may end the program.
    }
}

// The attachment is taken by value so that the coroutine has its own copy across the waits; the
// click handler's copy goes with its button when the content is rebuilt.
QCoro::Task<> InvoiceAttachmentsCard::open(InvoiceAttachment attachment)
{
    try {
        if (!attachment.isImage()) {
            if (SnackBarHost* host = SnackBarHost::of(this))
                host->show(SnackBar{.text = pdfNotOpenedText(attachment.name)});
            co_return;
        }
        const std::optional<QByteArray> bytes =
            co_await guarded(this, m_controller->bytes(attachment.id));
        if (!bytes)
            co_return;
        // Gives the tile its picture as well, in case its own load failed earlier.
        showBytes(attachment.id);
        // Decoded again at full size, because the tile's copy may have been reduced. Bytes that do
        // not decode end the flow before a dialog opens.
        const QPixmap image = QPixmap::fromImage(QImage::fromData(*bytes));
        if (image.isNull())
            co_return;
        co_await guarded(this, showDialog<bool>(
                                   this,
                                   [image](ModalCloser<bool>) -> QWidget* {
                                       auto* view = new ZoomView(image);
                                       view->setObjectName(kPreviewKey);
                                       view->setMinimumSize(480, 360);
                                       return view;
                                   },
                                   DialogOptions{.maxWidth = 960}));
    } catch (...) {
        // Nothing opens; the thumbnail stays as it is.
    }
}

// Asks first and deletes only on a clear yes. By value for the same reason as in open.
QCoro::Task<> InvoiceAttachmentsCard::remove(InvoiceAttachment attachment)
{
    try {
        CatalogQuestion question;
        question.objectName = kDeleteDialogKey;
        question.title = QStringLiteral("حذف پیوست");
        question.message = QStringLiteral("«") + attachment.name + QStringLiteral("» حذف شود؟");
        question.noKey = kDeleteCancelKey;
        question.yesText = QStringLiteral("حذف");
        question.yesKey = kDeleteConfirmKey;
        question.yesDanger = true;
        question.destructive = true;
        const std::optional<bool> yes =
            co_await guarded(this, askCatalogQuestion(this, std::move(question)));
        // The answer is an optional, and this one comparison stops for both a no and a question
        // closed without an answer.
        if (yes != true)
            co_return;
        co_await guarded(this, m_controller->remove(attachment.id));
    } catch (...) {
        // The controller reports its failures; nothing else may end the program.
    }
}

} // namespace orvane
