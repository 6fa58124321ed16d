#include "features/invoicing/invoice_list_rows.h"

#include "app/theme_application.h"
#include "features/invoicing/invoice_status_badge.h"
#include "formatting/currency_unit.h"
#include "formatting/jalali_format.h"
#include "formatting/latin_digits.h"
#include "invoicing/invoice_labels.h"
#include "widgets/material_icons.h"
#include "widgets/money_formatter_scope.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace orvane {
namespace {

constexpr int kButtonSize = 36;
constexpr int kPadStart = 16;
constexpr int kPadEnd = 8;
constexpr int kPadY = 12;
constexpr int kTextGap = 2;
constexpr int kBadgeTopGap = 8;
constexpr int kBadgeGapX = 6;
constexpr int kBadgeGapY = 4;
constexpr int kBadgePadX = 10;
constexpr int kBadgePadY = 4;
constexpr int kBadgeIcon = 14;
constexpr int kBadgeIconGap = 4;
constexpr int kFigureGap = 12;

QRect fromStart(const QRect& area, Qt::LayoutDirection direction, int offset, int width, int top,
                int height)
{
    const int x = direction == Qt::RightToLeft ? area.right() + 1 - offset - width
                                               : area.left() + offset;
    return QRect(x, top, width, height);
}

QRect fromEnd(const QRect& area, Qt::LayoutDirection direction, int offset, int width, int top,
              int height)
{
    return fromStart(area, direction, area.width() - offset - width, width, top, height);
}

QColor faded(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QString idKey(const char* prefix, qint64 id)
{
    return QString::fromLatin1(prefix) + QString::number(id);
}

QString dateText(const QDateTime& moment)
{
    return formatJalali(moment.date());
}

// Where the badges go inside a column `width` wide: offsets from the column's start and top.
struct BadgeFlow
{
    std::vector<QRect> boxes;
    int height = 0;
};

} // namespace

QString invoiceRowTitle(const Invoice& invoice)
{
    return invoice.party ? invoice.party->name : invoiceTitle(invoice);
}

QString invoiceSubtitle(const Invoice& invoice)
{
    const QString date = dateText(invoice.date);
    if (!invoice.number)
        return date;
    QString text = QStringLiteral("شماره ") + *invoice.number + QStringLiteral(" · ") + date;
    if (invoice.vendorInvoiceNumber && !invoice.vendorInvoiceNumber->isEmpty())
        text += QStringLiteral(" · فاکتور فروشنده ") + *invoice.vendorInvoiceNumber;
    return text;
}

std::vector<InvoiceBadge> invoiceBadges(const Invoice& invoice, const OrvaneTheme& theme,
                                        const MoneyFormatter& formatter)
{
    std::vector<InvoiceBadge> badges;
    badges.push_back({idKey("invoice-status-", invoice.id), invoiceStatusLabel(invoice.status),
                      invoiceStatusColor(theme, invoice.status), 0.14, {}});
    const qint64 overdue = invoice.daysOverdue.value_or(0);
    const qint64 owed = invoice.outstandingTotal.value_or(0);
    if (overdue < 1 && owed > 0 &&
        (invoice.status == InvoiceStatus::issued || invoice.status == InvoiceStatus::partiallyPaid)) {
        QString text = QStringLiteral("مانده ") + formatter.formatWithUnit(owed);
        if (invoice.dueDate)
            text += QStringLiteral(" · سررسید ") + dateText(*invoice.dueDate);
        const QColor color =
            theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary;
        badges.push_back({idKey("invoice-owed-", invoice.id), text, color, 0.14, {}});
    }
    if (invoice.chequePendingTotal.value_or(0) > 0)
        badges.push_back({idKey("invoice-cheque-pending-", invoice.id),
                          QStringLiteral("چک در انتظار وصول"), theme.scheme.secondary, 0.14,
                          QStringLiteral("hourglass_empty")});
    if (invoice.hasBouncedCheque)
        badges.push_back({idKey("invoice-cheque-bounced-", invoice.id), QStringLiteral("چک برگشتی"),
                          theme.scheme.error, 0.14, QStringLiteral("error_outline")});
    if (overdue > 0)
        badges.push_back({idKey("invoice-overdue-", invoice.id),
                          toPersianDigits(QString::number(overdue)) + QStringLiteral(" روز تأخیر"),
                          theme.scheme.error, 0.12, QStringLiteral("schedule")});
    return badges;
}

struct InvoiceRowDelegate::Metrics
{
    QString family;
    qreal size = 0;
    QFont title, subtitle, badge, amount, unit;
    int titleHeight = 0, subtitleHeight = 0, badgeHeight = 0, amountHeight = 0;
};

InvoiceRowsModel* InvoiceRowDelegate::makeModel(QObject* parent)
{
    return new InvoiceRowsModel(
        [](const Invoice& invoice) { return idKey("invoice-row-", invoice.id); },
        [parent](const Invoice& invoice, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
                return invoiceRowTitle(invoice);
            case kSubtitleRole:
                return invoiceSubtitle(invoice);
            case Qt::AccessibleTextRole:
            case kBadgeTextsRole:
            case PagedListView::kPartKeysRole: {
                const auto* widget = qobject_cast<const QWidget*>(parent);
                const std::vector<InvoiceBadge> badges = invoiceBadges(
                    invoice, currentOrvaneTheme(), MoneyFormatterScope::of(widget));
                QStringList texts, keys{idKey("invoice-subtitle-", invoice.id)};
                for (const InvoiceBadge& badge : badges) {
                    texts << badge.text;
                    keys << badge.key;
                }
                if (invoiceHasMenu(invoice))
                    keys << idKey("invoice-menu-", invoice.id);
                if (role == kBadgeTextsRole)
                    return texts;
                if (role == PagedListView::kPartKeysRole)
                    return keys;
                return (QStringList{invoiceRowTitle(invoice), invoiceSubtitle(invoice)} + texts)
                    .join(QStringLiteral("، "));
            }
            default:
                return {};
            }
        },
        parent);
}

InvoiceRowDelegate::InvoiceRowDelegate(const InvoiceRowsModel& rows, QObject* parent)
    : PagedRowDelegate(parent), m_rows(rows)
{
}

const InvoiceRowDelegate::Metrics& InvoiceRowDelegate::metrics() const
{
    // Asked by every row on each layout: measured once per theme.
    static Metrics cached;
    const OrvaneTheme& theme = currentOrvaneTheme();
    const qreal size = theme.textStyle(TextRole::titleSmall).pixelSize;
    if (cached.family == theme.fontFamily && cached.size == size)
        return cached;
    cached.family = theme.fontFamily;
    cached.size = size;
    cached.title = theme.font(TextRole::titleSmall);
    cached.subtitle = theme.font(TextRole::bodySmall);
    cached.badge = theme.font(TextRole::labelMedium);
    cached.badge.setPixelSize(12);
    cached.badge.setWeight(QFont::DemiBold);
    cached.amount = theme.font(TextRole::titleMedium);
    cached.amount.setWeight(QFont::Bold);
    cached.unit = theme.font(TextRole::titleMedium);
    cached.unit.setWeight(QFont::Normal);
    if (cached.unit.pixelSize() > 0)
        cached.unit.setPixelSize(qRound(cached.unit.pixelSize() * 0.75));
    else
        cached.unit.setPointSizeF(cached.unit.pointSizeF() * 0.75);
    cached.titleHeight = QFontMetrics(cached.title).height();
    cached.subtitleHeight = QFontMetrics(cached.subtitle).height();
    cached.badgeHeight = QFontMetrics(cached.badge).height() + 2 * kBadgePadY;
    cached.amountHeight = QFontMetrics(cached.amount).height();
    return cached;
}

QPixmap InvoiceRowDelegate::icon(const QString& name, const QColor& color, int size) const
{
    const QString key = name + u'|' + color.name(QColor::HexArgb) + u'|' + QString::number(size);
    auto found = m_icons.constFind(key);
    if (found == m_icons.cend())
        found = m_icons.insert(key, materialIcon(name, color, size).pixmap(size));
    return *found;
}

namespace {

struct RowGeometry
{
    QRect card;
    QRect inner;
    QRect menu; // empty without a menu
    int figuresEnd = 0;
    int amountWidth = 0;
    int unitWidth = 0;
    int textsWidth = 0;
};

template<typename M>
RowGeometry rowGeometry(const QRect& rect, bool first, Qt::LayoutDirection direction,
                        const Invoice& invoice, const M& m, const MoneyFormatter& formatter)
{
    const OrvaneTokens& tokens = orvaneTokens();
    RowGeometry g;
    g.card = rect.adjusted(0, first ? int(tokens.spaceXs) : 0, 0, -int(tokens.spaceSm));
    const bool rtl = direction == Qt::RightToLeft;
    g.inner = g.card.adjusted(rtl ? kPadEnd : kPadStart, kPadY, rtl ? -kPadStart : -kPadEnd,
                              -kPadY);
    if (invoiceHasMenu(invoice)) {
        g.menu = fromEnd(g.inner, direction, 0, kButtonSize, g.inner.center().y() - kButtonSize / 2,
                         kButtonSize);
        g.figuresEnd = kButtonSize + 4;
    } else {
        g.figuresEnd = kPadStart - kPadEnd;
    }
    g.amountWidth = QFontMetrics(m.amount).horizontalAdvance(formatter.format(invoice.total));
    g.unitWidth = QFontMetrics(m.unit).horizontalAdvance(QLatin1Char(' ') +
                                                         currencyUnitLabel(formatter.unit()));
    g.textsWidth =
        std::max(40, g.inner.width() - g.figuresEnd - g.amountWidth - g.unitWidth - kFigureGap);
    return g;
}

template<typename M>
BadgeFlow flowBadges(const std::vector<InvoiceBadge>& badges, int width, const M& m)
{
    BadgeFlow flow;
    const QFontMetrics metrics(m.badge);
    int x = 0;
    int y = 0;
    for (const InvoiceBadge& badge : badges) {
        int w = metrics.horizontalAdvance(badge.text) + 2 * kBadgePadX;
        if (!badge.icon.isEmpty())
            w += kBadgeIcon + kBadgeIconGap;
        w = std::min(w, width);
        if (x > 0 && x + w > width) {
            x = 0;
            y += m.badgeHeight + kBadgeGapY;
        }
        flow.boxes.emplace_back(x, y, w, m.badgeHeight);
        x += w + kBadgeGapX;
    }
    flow.height = flow.boxes.empty() ? 0 : y + m.badgeHeight;
    return flow;
}

} // namespace

QSize InvoiceRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const Metrics& m = metrics();
    const Invoice& invoice = m_rows.item(index.row());
    // The rows fill the view: the badges wrap at the view's width, not at the option's.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : std::max(option.rect.width(), 360);
    const MoneyFormatter formatter = MoneyFormatterScope::of(option.widget);
    const RowGeometry g = rowGeometry(QRect(0, 0, width, 200), index.row() == 0, option.direction,
                                      invoice, m, formatter);
    const BadgeFlow flow =
        flowBadges(invoiceBadges(invoice, currentOrvaneTheme(), formatter), g.textsWidth, m);
    const int texts = m.titleHeight + kTextGap + m.subtitleHeight + kBadgeTopGap + flow.height;
    const int content = std::max({texts, m.amountHeight, kButtonSize});
    const OrvaneTokens& tokens = orvaneTokens();
    const int top = index.row() == 0 ? int(tokens.spaceXs) : 0;
    return QSize(0, top + content + 2 * kPadY + int(tokens.spaceSm));
}

std::vector<PagedRowDelegate::RowButton>
InvoiceRowDelegate::buttons(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Invoice& invoice = m_rows.item(index.row());
    if (!invoiceHasMenu(invoice))
        return {};
    const RowGeometry g = rowGeometry(option.rect, index.row() == 0, option.direction, invoice,
                                      metrics(), MoneyFormatterScope::of(option.widget));
    return {RowButton{kMenuButton, g.menu, QStringLiteral("گزینه‌ها")}};
}

void InvoiceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const Metrics& m = metrics();
    const Invoice& invoice = m_rows.item(index.row());
    const Qt::LayoutDirection direction = option.direction;
    const MoneyFormatter formatter = MoneyFormatterScope::of(option.widget);
    const RowGeometry g =
        rowGeometry(option.rect, index.row() == 0, direction, invoice, m, formatter);
    const auto* view = qobject_cast<const PagedListView*>(option.widget);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(direction);
    const qreal radius = theme.tokens.borderRadiusLg();
    QPainterPath card;
    card.addRoundedRect(QRectF(g.card), radius, radius);
    painter->fillPath(card, theme.cardColor);
    if (option.state & QStyle::State_MouseOver)
        painter->fillPath(card, faded(theme.scheme.onSurface, 0.04));

    const QColor ink = theme.scheme.onSurfaceVariant;
    if (!g.menu.isEmpty()) {
        if (view && QModelIndex(view->hoveredButtonRow()) == index &&
            view->hoveredButton() == kMenuButton) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(faded(theme.scheme.onSurface, 0.08));
            painter->drawEllipse(QRectF(g.menu).adjusted(2, 2, -2, -2));
        }
        constexpr int glyph = 22;
        painter->drawPixmap(QRect(g.menu.center().x() - glyph / 2 + 1,
                                  g.menu.center().y() - glyph / 2 + 1, glyph, glyph),
                            icon(QStringLiteral("more_vert"), ink, glyph));
    }

    // The total at the end edge: the amount, then its unit, smaller and fainter.
    const int totalTop = g.inner.center().y() - m.amountHeight / 2;
    const QRect unitRect = fromEnd(g.inner, direction, g.figuresEnd, g.unitWidth, totalTop,
                                   m.amountHeight);
    const QRect amountRect = fromEnd(g.inner, direction, g.figuresEnd + g.unitWidth,
                                     g.amountWidth, totalTop, m.amountHeight);
    painter->setPen(theme.scheme.onSurface);
    painter->setFont(m.amount);
    painter->drawText(amountRect, Qt::AlignCenter | Qt::TextSingleLine,
                      formatter.format(invoice.total));
    painter->setPen(faded(theme.scheme.onSurface, 0.7));
    painter->setFont(m.unit);
    painter->drawText(unitRect,
                      QStyle::visualAlignment(direction, Qt::AlignTrailing) | Qt::AlignVCenter |
                          Qt::TextSingleLine,
                      currencyUnitLabel(formatter.unit()));

    // The texts and the badges from the start edge.
    const std::vector<InvoiceBadge> badges = invoiceBadges(invoice, theme, formatter);
    const BadgeFlow flow = flowBadges(badges, g.textsWidth, m);
    const int textsHeight =
        m.titleHeight + kTextGap + m.subtitleHeight + kBadgeTopGap + flow.height;
    int y = g.inner.center().y() - textsHeight / 2;
    const Qt::Alignment leading =
        QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignVCenter;
    painter->setPen(theme.scheme.onSurface);
    painter->setFont(m.title);
    painter->drawText(fromStart(g.inner, direction, 0, g.textsWidth, y, m.titleHeight),
                      leading | Qt::TextSingleLine,
                      QFontMetrics(m.title).elidedText(invoiceRowTitle(invoice), Qt::ElideRight,
                                                       g.textsWidth));
    y += m.titleHeight + kTextGap;
    painter->setPen(ink);
    painter->setFont(m.subtitle);
    // Led by a right-to-left mark so a Latin number does not turn the line around.
    const QString subtitle = QChar(0x200F) + invoiceSubtitle(invoice);
    painter->drawText(fromStart(g.inner, direction, 0, g.textsWidth, y, m.subtitleHeight),
                      leading | Qt::TextSingleLine,
                      QFontMetrics(m.subtitle).elidedText(subtitle, Qt::ElideRight, g.textsWidth));
    y += m.subtitleHeight + kBadgeTopGap;

    painter->setFont(m.badge);
    const QFontMetrics badgeMetrics(m.badge);
    for (size_t i = 0; i < badges.size(); ++i) {
        const InvoiceBadge& badge = badges[i];
        const QRect box = flow.boxes[i];
        const QRect pill =
            fromStart(g.inner, direction, box.x(), box.width(), y + box.y(), box.height());
        QPainterPath shape;
        shape.addRoundedRect(QRectF(pill), pill.height() / 2.0, pill.height() / 2.0);
        painter->fillPath(shape, faded(badge.color, badge.backgroundAlpha));
        QRect text = pill.adjusted(kBadgePadX, 0, -kBadgePadX, 0);
        if (!badge.icon.isEmpty()) {
            const QRect glyph = fromStart(text, direction, 0, kBadgeIcon,
                                          pill.center().y() - kBadgeIcon / 2 + 1, kBadgeIcon);
            painter->drawPixmap(glyph, icon(badge.icon, badge.color, kBadgeIcon));
            text = fromEnd(text, direction, 0, text.width() - kBadgeIcon - kBadgeIconGap,
                           text.top(), text.height());
        }
        painter->setPen(badge.color);
        painter->drawText(text, Qt::AlignCenter | Qt::TextSingleLine,
                          badgeMetrics.elidedText(badge.text, Qt::ElideRight, text.width()));
    }

    if (view && view->showsFocusRing() && (option.state & QStyle::State_HasFocus)) {
        painter->setPen(QPen(theme.scheme.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(g.card).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    painter->restore();
}

} // namespace orvane
