/*
 * Builds two widgets about an invoice's later life: a card listing the returns made against it,
 * and a tile showing one revision before and after. The card is built once, in its constructor,
 * and a click on a row pushes that return's detail route through the router. The tile is stateful:
 * a click on its header flips the expanded flag, and render() redraws the subtitle, the chevron
 * and the details from that flag, the stored revision and the nearest money formatter scope. The
 * scope is looked up when the tile is shown, and a unit change renders again.
 */
#include "features/invoicing/invoice_returns_card.h"

#include "formatting/jalali_format.h"
#include "formatting/money_format.h"
#include "invoicing/invoice_labels.h"
#include "platform/router/router.h"
#include "platform/ui/detached.h"
#include "widgets/invoice_status_badge.h"
#include "widgets/kit/bare_layout.h"
#include "widgets/kit/column_box.h"
#include "widgets/kit/hover_button.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/money_text.h"
#include "widgets/router_entry.h"
#include "widgets/soft_card.h"
#include "widgets/theme_application.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

namespace orvane {
namespace {

// A row that reacts to the pointer and the keyboard as a whole: its own widgets lay it out, the
// row paints the hover layer under them.
class TappableRow : public HoverButton
{
public:
    explicit TappableRow(QWidget* parent = nullptr) : HoverButton(parent)
    {
        // Makes Qt repaint the row when the pointer enters or leaves, which a tint that depends on
        // hovering needs.
        setAttribute(Qt::WA_Hover);
    }

    // The size comes from the row's own layout, so the row follows its labels. Without a layout
    // the hint is an invalid QSize, which Qt reads as no preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void paintTint(QPainter& painter) override
    {
        QColor hover = currentOrvaneTheme().scheme.onSurface;
        // The layer is a little stronger while the button is held down.
        hover.setAlphaF(isDown() ? 0.12 : 0.08);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // One pixel is left free above and below, so the layers of two adjoining rows do not
        // touch: a row 40 high is tinted from 1 to 39.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 12, 12);
        painter.fillPath(shape, hover);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return and the keypad's Enter are separate keys in Qt. Both go through click(), so the
        // keyboard reaches the same clicked handler as the pointer; other keys, Space among them,
        // are left to QAbstractButton.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(currentOrvaneTheme().font(TextRole::bodySmall));
    label->setProperty("orvaneTone", QStringLiteral("variant"));
    return label;
}

// At the start edge of the reading direction whatever script the text begins with: a date or a
// Latin name would otherwise sit at the far end of a right-to-left row.
QLabel* startAligned(QLabel* label)
{
    // The side is worked out here from the application's direction, and AlignAbsolute stops Qt
    // from mirroring it again. Without that flag the label could swap left and right once more.
    // The same label is returned so that the call can wrap a new expression.
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    label->setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                        Qt::AlignVCenter);
    return label;
}

// Whole quantities without a point, others in their shortest decimal form.
QString quantityText(double quantity)
{
    // Adding 0.0 turns a negative zero into a plain one, so it prints "0" and not "-0". The 'f'
    // format keeps large values out of exponent notation: 2.0 gives "2" and 2.5 gives "2.5".
    return QString::number(quantity + 0.0, 'f', QLocale::FloatingPointShortest);
}

// A line of a snapshot: "<description> × <quantity>", and its total at the end.
QWidget* revisionLineRow(const InvoiceRevisionLine& line, const MoneyFormatter& money,
                         QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("revision-line"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(12);
    auto* what = startAligned(
        new QLabel(line.description + QStringLiteral(" × ") + quantityText(line.quantity), row));
    // A long description wraps within the stretched space, while the total keeps its width and
    // stays level with the first line.
    what->setWordWrap(true);
    layout->addWidget(what, 1);
    auto* total = new QLabel(money.format(line.lineTotal), row);
    total->setObjectName(QStringLiteral("revision-line-total"));
    layout->addWidget(total, 0, Qt::AlignTrailing | Qt::AlignTop);
    return row;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(currentOrvaneTheme().font(TextRole::titleSmall));
    return label;
}

} // namespace

// Sales and purchases map to their return types. Every other type gives nullopt, for which the
// card uses a general title and the invoice's own type in the route.
std::optional<InvoiceType> returnsTypeOf(InvoiceType type)
{
    switch (type) {
    case InvoiceType::sales:
        return InvoiceType::salesReturn;
    case InvoiceType::purchase:
        return InvoiceType::purchaseReturn;
    default:
        return std::nullopt;
    }
}

QString InvoiceReturnsCard::rowKey(qint64 returnId)
{
    return QStringLiteral("invoice-return-%1").arg(returnId);
}

// A missing type compares unequal to both cases and keeps the general label. A missing number
// leaves a trailing space, which trimmed() removes, so the title is then the label alone.
QString InvoiceReturnsCard::rowTitle(std::optional<InvoiceType> returnsType,
                                     const std::optional<QString>& number)
{
    QString label = QStringLiteral("برگشت");
    if (returnsType == InvoiceType::salesReturn)
        label = QStringLiteral("برگشت از فروش");
    else if (returnsType == InvoiceType::purchaseReturn)
        label = QStringLiteral("برگشت از خرید");
    const QString numbered = number ? QStringLiteral("شماره ") + *number : QString();
    return (label + u' ' + numbered).trimmed();
}

// The type is read from m_invoice, since the parameter has already been moved from; this relies on
// m_invoice being declared before m_returnsType.
InvoiceReturnsCard::InvoiceReturnsCard(ProviderContainer& container, Invoice invoice,
                                       QWidget* parent)
    : QWidget(parent), m_container(container), m_invoice(std::move(invoice)),
      m_returnsType(returnsTypeOf(m_invoice.type))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // With no returns the card hides itself explicitly, so showing the parent does not bring it
    // up, and the layout stays empty.
    if (m_invoice.returns.empty()) {
        setVisible(false);
        return;
    }
    const auto [body, column] = columnBox(4);
    auto* title = new QLabel(kTitle, body);
    title->setFont(currentOrvaneTheme().font(TextRole::titleMedium));
    column->addWidget(title);
    for (const InvoiceReturnRef& ref : m_invoice.returns)
        column->addWidget(row(ref));
    auto* card = new SoftCard(body, this);
    card->setPadding(QMargins(16, 12, 16, 12));
    card->setObjectName(kCardKey);
    outer->addWidget(card);
}

QWidget* InvoiceReturnsCard::row(const InvoiceReturnRef& ref)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    // Created without a parent; adding it to the constructor's column gives it one.
    auto* row = new TappableRow;
    row->setObjectName(rowKey(ref.id));
    const QString title = rowTitle(m_returnsType, ref.number);
    // The text sits in a child label, so the button itself has none to offer a screen reader.
    row->setAccessibleName(title);
    const auto [layout, texts] = leadingRow(
        row, QMargins(8, 6, 8, 6),
        materialIconLabel(QStringLiteral("undo"), theme.scheme.onSurfaceVariant, 20, row));
    auto* titleLabel = startAligned(new QLabel(title, row));
    titleLabel->setObjectName(QStringLiteral("invoice-return-title"));
    texts->addWidget(titleLabel);
    auto* under = new QHBoxLayout;
    under->setSpacing(8);
    auto* date = mutedLabel(formatJalali(ref.date.date()), row);
    date->setObjectName(QStringLiteral("invoice-return-date"));
    under->addWidget(date);
    under->addWidget(new InvoiceStatusBadge(ref.status, row));
    under->addStretch(1);
    texts->addLayout(under);

    auto* total = new MoneyText(ref.total, row);
    total->setObjectName(QStringLiteral("invoice-return-total"));
    layout->addWidget(total, 0, Qt::AlignVCenter);

    // The route needs the return's type, not this invoice's: a return of a sales invoice opens as
    // salesReturn.
    const QString route = invoiceDetailRouteOf(ref.id, m_returnsType.value_or(m_invoice.type));
    ProviderContainer* container = &m_container;
    // The route is copied into the handler, which outlives this call, and the container is held by
    // pointer, so it must outlive the card. The slot cannot wait for the push, so its result is
    // handed to runDetached.
    connect(row, &QAbstractButton::clicked, this,
            [container, route] { runDetached(container->read(routerProvider)->push(route)); });
    return row;
}

QString RevisionTile::key(qint64 revisionId)
{
    return QStringLiteral("invoice-revision-%1").arg(revisionId);
}

RevisionTile::RevisionTile(ProviderContainer&, InvoiceRevision revision, QWidget* parent)
    : QWidget(parent), m_revision(std::move(revision))
{
    setObjectName(key(m_revision.id));
    const OrvaneTheme& theme = currentOrvaneTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new TappableRow(this);
    header->setObjectName(kHeaderKey);
    m_header = header;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    if (m_revision.isCancellation) {
        // Nothing unfolds: the row is plain.
        header->setCursor(Qt::ArrowCursor);
        // Together these keep both keyboard focus and the pointer away from the row, and no
        // clicked handler is connected for it below. m_chevron is not created either, so render()
        // has to return before using it.
        header->setFocusPolicy(Qt::NoFocus);
        header->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(materialIconLabel(QStringLiteral("block"), theme.scheme.error, 22, header));
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(startAligned(new QLabel(formatJalaliDateTime(m_revision.createdAt), header)));
    // Left empty here; render() fills it at the end of the constructor.
    m_subtitle = startAligned(mutedLabel(QString(), header));
    m_subtitle->setObjectName(kSubtitleKey);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    column->addWidget(header);
    if (!m_revision.isCancellation) {
        m_chevron = new QLabel(header);
        m_chevron->setFixedSize(24, 24);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
        header->setAccessibleName(formatJalaliDateTime(m_revision.createdAt));
        connect(header, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    }
    render();
}

// Asking for the current state does nothing, which spares a rebuild of the details. A cancellation
// can never be expanded.
void RevisionTile::setExpanded(bool expanded)
{
    if (m_revision.isCancellation || m_expanded == expanded)
        return;
    m_expanded = expanded;
    render();
}

// Runs at each showing, not just the first; follow() returns early while the scope is the same.
void RevisionTile::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    follow();
}

void RevisionTile::follow()
{
    // The unit is the screen's: the scope above, found once the tile sits in its page.
    MoneyFormatterScope* scope = MoneyFormatterScope::nearest(this);
    if (scope == m_scope)
        return;
    // The old scope's signal is dropped first, so a tile moved to another page renders for its new
    // scope alone. With no scope found, nothing is connected, and the tile is still rendered once
    // more.
    disconnect(m_following);
    m_scope = scope;
    if (m_scope)
        m_following =
            connect(m_scope, &MoneyFormatterScope::unitChanged, this, [this] { render(); });
    render();
}

void RevisionTile::render()
{
    if (m_revision.isCancellation) {
        m_subtitle->setText(kCancelledText);
        return;
    }
    // Asked for on each render and not stored, so a changed unit shows up in the subtitle and the
    // lines alike.
    const MoneyFormatter money = MoneyFormatterScope::of(this);
    const qint64 before = m_revision.before.total;
    const qint64 after = m_revision.after.total;
    // Totals are compared as raw integers, before formatting. Going from 500 to 700 shows both,
    // the earlier first, with the arrow pointing along the right-to-left reading; 500 and 500
    // shows a single amount, even if the lines differ.
    m_subtitle->setText(before == after ? QStringLiteral("جمع بدون تغییر: ") + money.format(after)
                                        : QStringLiteral("جمع: ") + money.format(before) +
                                              QStringLiteral(" ← ") + money.format(after));
    m_chevron->setPixmap(
        materialIcon(m_expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                     currentOrvaneTheme().scheme.onSurfaceVariant, 24)
            .pixmap(24, 24));

    // The details are thrown away and rebuilt on each render. deleteLater() waits for the event
    // loop, so the old widget is taken out of the layout and hidden first; otherwise it could
    // still be painted over the new one.
    if (m_details) {
        layout()->removeWidget(m_details);
        m_details->hide();
        m_details->deleteLater();
        m_details = nullptr;
    }
    // Collapsing ends here, as the removal above is all it takes.
    if (!m_expanded)
        return;
    m_details = new QWidget(this);
    m_details->setObjectName(kDetailsKey);
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(16, 0, 16, 8);
    details->setSpacing(4);
    if (m_revision.partyChanged()) {
        auto* party = new QLabel(QStringLiteral("طرف حساب: ") +
                                     m_revision.before.partyName.value_or(QStringLiteral("-")) +
                                     QStringLiteral(" ← ") +
                                     m_revision.after.partyName.value_or(QStringLiteral("-")),
                                 m_details);
        party->setObjectName(QStringLiteral("revision-party"));
        party->setWordWrap(true);
        details->addWidget(party);
    }
    // Both snapshots are listed in full, without marking what differs; one with no lines leaves
    // just its heading.
    details->addWidget(heading(QStringLiteral("قبل از ویرایش"), m_details));
    for (const InvoiceRevisionLine& line : m_revision.before.lines)
        details->addWidget(revisionLineRow(line, money, m_details));
    details->addWidget(heading(QStringLiteral("بعد از ویرایش"), m_details));
    for (const InvoiceRevisionLine& line : m_revision.after.lines)
        details->addWidget(revisionLineRow(line, money, m_details));
    // Appended last, so the details sit under the header.
    layout()->addWidget(m_details);
}

} // namespace orvane
