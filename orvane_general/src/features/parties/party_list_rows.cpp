#include "features/parties/party_list_rows.h"

#include "features/parties/party_list_page.h"
#include "formatting/isolated_code.h"
#include "parties/models/party_balance_label.h"
#include "parties/models/party_type_label.h"
#include "widgets/money_formatter_scope.h"
#include "widgets/row_columns.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace orvane {
namespace {

constexpr int kAvatarSize = 40;
constexpr int kAvatarIconSize = 22;
constexpr int kRowIconSize = 22;
constexpr int kRowButtonSize = 36;
constexpr int kRowPad = 12;
constexpr int kRowPadY = 10;
constexpr int kRowTextGap = 2;
constexpr int kRowPillPadX = 8;
constexpr int kTablePadY = 4;
constexpr int kTableButtonSize = 32;
constexpr qreal kInactiveOpacity = 0.7;

enum PartyColumn { kNameColumn, kTypeColumn, kPhoneColumn, kBalanceColumn, kButtonsColumn };

QString inactivePillText()
{
    return QStringLiteral("غیرفعال");
}

QString phoneOf(const Party& party)
{
    return party.phone && !party.phone->isEmpty() ? *party.phone : QString();
}

// The type, then the phone when there is one.
QString partySubtitle(const Party& party)
{
    QString line = partyTypeLabel(party.type);
    if (const QString phone = phoneOf(party); !phone.isEmpty())
        line += QStringLiteral(" · ") + isolatedCode(phone);
    return QChar(0x200F) + line;
}

QColor balanceColor(const std::optional<PartyBalanceLabel>& label, const OrvaneTheme& theme)
{
    if (label && label->status == PartyBalanceStatus::debtor)
        return theme.scheme.error;
    if (label && label->status == PartyBalanceStatus::creditor)
        return theme.scheme.primary;
    return theme.scheme.onSurfaceVariant;
}

struct Fonts : RowFonts
{
    QFont balance;
    int balanceHeight = 0;
};

const Fonts& fonts()
{
    // Every row asks for its height on each layout: the fonts are measured once per theme.
    return themeCached<Fonts>(TextRole::titleSmall, [](const OrvaneTheme& theme) {
        Fonts made;
        static_cast<RowFonts&>(made) = rowFontsOf(theme);
        made.balance = rowFont(theme, TextRole::bodyMedium, QFont::DemiBold);
        made.balanceHeight = QFontMetrics(made.balance).height();
        return made;
    });
}

const std::vector<RowColumn>& partyColumns()
{
    static const std::vector<RowColumn> columns{
        {QStringLiteral("نام"), 0, 3, Qt::AlignLeading},
        {QStringLiteral("نوع"), 140, 0, Qt::AlignLeading},
        {QStringLiteral("تلفن"), 150, 0, Qt::AlignLeading},
        {QStringLiteral("مانده"), 200, 0, Qt::AlignTrailing},
        {QString(), 2 * kTableButtonSize + 4, 0, Qt::AlignTrailing}};
    return columns;
}

struct RowPlaces
{
    QRect card, inner, avatar, chevron, remove, edit;
};

RowPlaces placesOf(const QStyleOptionViewItem& option, const QModelIndex& index, bool table)
{
    RowPlaces places;
    const Qt::LayoutDirection direction = option.direction;
    if (table) {
        const QRect cell = rowColumnCells(partyColumns(), option.rect, direction)[kButtonsColumn];
        const int top = cell.center().y() - kTableButtonSize / 2 + 1;
        places.remove = PagedRowDelegate::boxFromEnd(cell, direction, 0, kTableButtonSize, top,
                                                     kTableButtonSize);
        places.edit = PagedRowDelegate::boxFromEnd(cell, direction, kTableButtonSize + 4,
                                                   kTableButtonSize, top, kTableButtonSize);
        return places;
    }
    const OrvaneTokens& tokens = orvaneTokens();
    places.card = option.rect.adjusted(0, index.row() == 0 ? int(tokens.spaceXs) : 0, 0,
                                       -int(tokens.spaceSm));
    places.inner = places.card.adjusted(kRowPad, kRowPadY, -kRowPad, -kRowPadY);
    const int middle = places.inner.center().y();
    places.avatar = PagedRowDelegate::boxFromStart(places.inner, direction, 0, kAvatarSize,
                                                   middle - kAvatarSize / 2, kAvatarSize);
    places.chevron = PagedRowDelegate::boxFromEnd(places.inner, direction, 0, kRowIconSize,
                                                  middle - kRowIconSize / 2, kRowIconSize);
    const int buttonTop = middle - kRowButtonSize / 2;
    places.remove = PagedRowDelegate::boxFromEnd(places.inner, direction, kRowIconSize + 4,
                                                 kRowButtonSize, buttonTop, kRowButtonSize);
    places.edit =
        PagedRowDelegate::boxFromEnd(places.inner, direction, kRowIconSize + 4 + kRowButtonSize,
                                     kRowButtonSize, buttonTop, kRowButtonSize);
    return places;
}

} // namespace

QString PartyRowDelegate::typeIcon(PartyType type, bool outlined)
{
    switch (type) {
    case PartyType::customer:
        return outlined ? QStringLiteral("person_outline") : QStringLiteral("person");
    case PartyType::supplier:
        return QStringLiteral("local_shipping");
    case PartyType::both:
        return QStringLiteral("swap_horiz");
    case PartyType::unknown:
        break;
    }
    return outlined ? QStringLiteral("help_outline") : QStringLiteral("question_mark");
}

PartyRowsModel* PartyRowDelegate::makeModel(QObject* parent)
{
    return new PartyRowsModel([](const Party& party) { return PartyListPage::rowKey(party.id); },
                              [](const Party& party, int role) -> QVariant {
                                  switch (role) {
                                  case Qt::DisplayRole:
                                      return party.name;
                                  case Qt::AccessibleTextRole: {
                                      QStringList said{party.name, partyTypeLabel(party.type)};
                                      if (const QString phone = phoneOf(party); !phone.isEmpty())
                                          said << phone;
                                      if (!party.isActive)
                                          said << inactivePillText();
                                      return said.join(QStringLiteral("، "));
                                  }
                                  case PagedListView::kPartKeysRole: {
                                      QStringList keys{PartyListPage::editKey(party.id),
                                                       PartyListPage::deleteKey(party.id)};
                                      if (party.outstandingBalance)
                                          keys << PartyListPage::balanceKey(party.id);
                                      if (!party.isActive)
                                          keys << PartyListPage::inactiveKey(party.id);
                                      return keys;
                                  }
                                  case kSubtitleRole:
                                      return partySubtitle(party);
                                  case kBalanceRole:
                                      if (party.outstandingBalance)
                                          return *party.outstandingBalance;
                                      return {};
                                  default:
                                      return {};
                                  }
                              },
                              parent);
}

PartyRowDelegate::PartyRowDelegate(const PartyRowsModel& rows, QObject* parent)
    : CardOrTableRowDelegate(parent), m_rows(rows)
{
}

std::vector<RowColumn> PartyRowDelegate::columns() const
{
    return partyColumns();
}

QSize PartyRowDelegate::measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const Fonts& f = fonts();
    if (tableRows())
        return QSize(0, std::max({f.nameHeight, f.pillHeight, f.balanceHeight, kTableButtonSize}) +
                            2 * kTablePadY);
    const OrvaneTokens& tokens = orvaneTokens();
    const Party& party = m_rows.item(index.row());
    const int subtitle =
        party.isActive ? f.subtitleHeight : std::max(f.subtitleHeight, f.pillHeight);
    int texts = f.nameHeight + kRowTextGap + subtitle;
    if (party.outstandingBalance)
        texts += kRowTextGap + f.balanceHeight;
    const int content = std::max({texts, kAvatarSize, kRowButtonSize});
    const int top = index.row() == 0 ? int(tokens.spaceXs) : 0;
    return QSize(0, top + content + 2 * kRowPadY + int(tokens.spaceSm));
}

std::vector<PagedRowDelegate::RowButton>
PartyRowDelegate::buttons(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RowPlaces places = placesOf(option, index, tableRows());
    return {RowButton{kEditButton, places.edit, QStringLiteral("ویرایش")},
            RowButton{kDeleteButton, places.remove, QStringLiteral("حذف")}};
}

void PartyRowDelegate::paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const Fonts& f = fonts();
    const Party& party = m_rows.item(index.row());
    const RowPlaces places = placesOf(option, index, false);
    const Qt::LayoutDirection direction = option.direction;
    const QColor ink = theme.scheme.onSurfaceVariant;

    const RowCardPainting painting(painter, option, places.card);

    QPainterPath avatar;
    avatar.addEllipse(QRectF(places.avatar));
    painter->fillPath(avatar, theme.scheme.primaryContainer);
    const QPixmap icon =
        m_icons.get(typeIcon(party.type), theme.scheme.onPrimaryContainer, kAvatarIconSize);
    painter->drawPixmap(
        places.avatar.center() - QPoint(kAvatarIconSize, kAvatarIconSize) / 2 + QPoint(1, 1), icon);

    paintRowButton(painter, option, index, kEditButton, places.edit,
                   m_icons.get(QStringLiteral("edit"), ink, kRowIconSize), kRowIconSize);
    paintRowButton(painter, option, index, kDeleteButton, places.remove,
                   m_icons.get(QStringLiteral("delete"), theme.scheme.error, kRowIconSize),
                   kRowIconSize);
    const QString chevron = direction == Qt::RightToLeft ? QStringLiteral("chevron_left")
                                                         : QStringLiteral("chevron_right");
    painter->drawPixmap(places.chevron.topLeft(), m_icons.get(chevron, ink, kRowIconSize));

    // A card has no room for the balance beside the name: it gets a line of its own.
    const int figuresEnd = kRowIconSize + 4 + 2 * kRowButtonSize + 8;
    const std::optional<PartyBalanceLabel> label =
        PartyBalanceLabel::from(party.outstandingBalance);

    // The name and the line under it, dimmed for an inactive party.
    const int textsStart = kAvatarSize + 12;
    const int textsWidth = std::max(0, places.inner.width() - textsStart - figuresEnd - 12);
    const int lineHeight =
        party.isActive ? f.subtitleHeight : std::max(f.subtitleHeight, f.pillHeight);
    const int textsHeight =
        f.nameHeight + kRowTextGap + lineHeight + (label ? kRowTextGap + f.balanceHeight : 0);
    int y = places.inner.center().y() - textsHeight / 2;
    if (!party.isActive)
        painter->setOpacity(kInactiveOpacity);
    const Qt::Alignment leading =
        QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignVCenter;
    painter->setPen(theme.scheme.onSurface);
    painter->setFont(f.name);
    painter->drawText(PagedRowDelegate::boxFromStart(places.inner, direction, textsStart,
                                                     textsWidth, y, f.nameHeight),
                      leading | Qt::TextSingleLine,
                      QFontMetrics(f.name).elidedText(party.name, Qt::ElideRight, textsWidth));
    y += f.nameHeight + kRowTextGap;
    int lineWidth = textsWidth;
    if (!party.isActive) {
        const int pillWidth =
            QFontMetrics(f.pill).horizontalAdvance(inactivePillText()) + 2 * kRowPillPadX;
        const int subtitleWidth =
            std::min(QFontMetrics(f.subtitle).horizontalAdvance(partySubtitle(party)) + 4,
                     std::max(0, textsWidth - pillWidth - 8));
        paintPill(painter,
                  PagedRowDelegate::boxFromStart(places.inner, direction,
                                                 textsStart + subtitleWidth + 8, pillWidth,
                                                 y + (lineHeight - f.pillHeight) / 2, f.pillHeight),
                  theme.scheme.surfaceContainerHighest, ink, f.pill, inactivePillText());
        lineWidth = subtitleWidth;
    }
    painter->setPen(ink);
    painter->setFont(f.subtitle);
    painter->drawText(
        PagedRowDelegate::boxFromStart(places.inner, direction, textsStart, lineWidth, y,
                                       lineHeight),
        leading | Qt::TextSingleLine,
        QFontMetrics(f.subtitle).elidedText(partySubtitle(party), Qt::ElideRight, lineWidth));
    painter->setOpacity(1);
    if (label) {
        y += lineHeight + kRowTextGap;
        painter->setPen(balanceColor(label, theme));
        painter->setFont(f.balance);
        painter->drawText(PagedRowDelegate::boxFromStart(places.inner, direction, textsStart,
                                                         textsWidth, y, f.balanceHeight),
                          leading | Qt::TextSingleLine,
                          QFontMetrics(f.balance).elidedText(
                              label->textFor(MoneyFormatterScope::of(option.widget)),
                              Qt::ElideRight, textsWidth));
    }
}

void PartyRowDelegate::paintTable(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index, const std::vector<QRect>& cells) const
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    const Fonts& f = fonts();
    const Party& party = m_rows.item(index.row());
    const Qt::LayoutDirection direction = option.direction;
    const RowPlaces places = placesOf(option, index, true);
    const QColor ink = theme.scheme.onSurfaceVariant;

    const int leading =
        int(QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignVCenter) |
        Qt::TextSingleLine;

    if (!party.isActive)
        painter->setOpacity(kInactiveOpacity);
    QRect name = cells[kNameColumn];
    if (!party.isActive) {
        const int width =
            QFontMetrics(f.pill).horizontalAdvance(inactivePillText()) + 2 * kRowPillPadX;
        const int nameWidth = std::min(QFontMetrics(f.name).horizontalAdvance(party.name) + 4,
                                       std::max(0, name.width() - width - 8));
        paintPill(painter,
                  PagedRowDelegate::boxFromStart(name, direction, nameWidth + 4, width,
                                                 name.center().y() - f.pillHeight / 2,
                                                 f.pillHeight),
                  theme.scheme.surfaceContainerHighest, ink, f.pill, inactivePillText());
        name = PagedRowDelegate::boxFromStart(name, direction, 0, nameWidth, name.top(),
                                              name.height());
    }
    painter->setPen(theme.scheme.onSurface);
    painter->setFont(f.name);
    painter->drawText(name, leading,
                      QFontMetrics(f.name).elidedText(party.name, Qt::ElideRight, name.width()));
    painter->setPen(ink);
    painter->setFont(f.subtitle);
    painter->drawText(cells[kTypeColumn], leading, partyTypeLabel(party.type));
    painter->drawText(cells[kPhoneColumn], leading, QChar(0x200F) + isolatedCode(phoneOf(party)));
    painter->setOpacity(1);

    if (const std::optional<PartyBalanceLabel> label =
            PartyBalanceLabel::from(party.outstandingBalance)) {
        painter->setPen(balanceColor(label, theme));
        painter->setFont(f.balance);
        const QRect cell = cells[kBalanceColumn];
        painter->drawText(
            cell,
            int(QStyle::visualAlignment(direction, Qt::AlignTrailing) | Qt::AlignVCenter) |
                Qt::TextSingleLine,
            QFontMetrics(f.balance).elidedText(
                label->textFor(MoneyFormatterScope::of(option.widget)), Qt::ElideRight,
                cell.width()));
    }

    paintRowButton(painter, option, index, kEditButton, places.edit,
                   m_icons.get(QStringLiteral("edit"), ink, kRowIconSize), kRowIconSize);
    paintRowButton(painter, option, index, kDeleteButton, places.remove,
                   m_icons.get(QStringLiteral("delete"), theme.scheme.error, kRowIconSize),
                   kRowIconSize);
}

} // namespace orvane
