/*
 * Supplies the model and the painting for the account list's rows, as cards or as table rows. The
 * model answers text, accessibility and key roles from an account, using the same helpers for the
 * bank line and IBAN as the painter, so spoken and drawn text agree. accountPlaces() works out
 * where the two buttons go and serves both buttons(), which reports them, and the paint methods,
 * which draw them. Row heights from measureRow() have to add up to what paintCard() draws.
 */
#include "features/treasury/treasury_account_list_rows.h"

#include "formatting/isolated_code.h"
#include "treasury/treasury_account_display.h"
#include "widgets/code_text.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"
#include "widgets/treasury_account_picker.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvane {
namespace {

constexpr int kAccountButtonSize = 40;
constexpr int kAccountLineGap = 4;

// Indexes into accountColumns() and into the cells given to paintTable(), so the order here has to
// match the order of the columns.
enum AccountColumn { kNameColumn, kTypeColumn, kBankColumn, kIbanColumn, kButtonsColumn };

const std::vector<RowColumn>& accountColumns()
{
    // The titles the account form gives these fields.
    static const std::vector<RowColumn> columns{
        {QStringLiteral("نام"), 0, 2, Qt::AlignLeading},
        {QStringLiteral("نوع"), 96, 0, Qt::AlignLeading},
        {QStringLiteral("نام بانک"), 0, 2, Qt::AlignLeading},
        {QStringLiteral("شماره شبا"), 0, 2, Qt::AlignLeading},
        {QString(), 2 * rowsize::kTableButtonSize + 4, 0, Qt::AlignTrailing}};
    return columns;
}

// The bank line as shown: the account number reads left to right beside the bank's name.
QString shownBankLine(const TreasuryAccount& account)
{
    // A cash box has no bank line, even if bank details are stored on it.
    if (account.type != TreasuryAccountType::bank)
        return {};
    // Collecting the parts first keeps the separator out when one is missing: "Bank A" and "1234"
    // give "Bank A · 1234", while a missing bank name gives just the number.
    QStringList parts;
    if (account.bankName && !account.bankName->isEmpty())
        parts << *account.bankName;
    if (account.accountNumber && !account.accountNumber->isEmpty())
        parts << isolatedCode(*account.accountNumber);
    return parts.join(QStringLiteral(" · "));
}

QString shownIban(const TreasuryAccount& account)
{
    if (account.type != TreasuryAccountType::bank || !account.iban || account.iban->isEmpty())
        return {};
    return isolatedCode(*account.iban);
}

QColor typeColor(const TreasuryAccount& account, const OrvaneColorScheme& scheme)
{
    return account.type == TreasuryAccountType::bank ? scheme.primary : scheme.onSurfaceVariant;
}

struct AccountFonts
{
    QFont name, inactiveName, small, pill;
    int nameHeight = 0, smallHeight = 0;
};

// Measures the fonts once through the theme cache instead of for each row painted.
const AccountFonts& accountFonts()
{
    return themeCached<AccountFonts>(TextRole::titleMedium, [](const OrvaneTheme& theme) {
        AccountFonts made;
        made.name = theme.font(TextRole::titleMedium);
        made.inactiveName = theme.font(TextRole::bodyLarge);
        made.small = theme.font(TextRole::bodySmall);
        made.pill = rowFont(theme, TextRole::labelMedium, QFont::DemiBold);
        // The taller of the two name fonts counts, so an account keeps its row height when it
        // becomes inactive.
        made.nameHeight =
            std::max(QFontMetrics(made.name).height(), QFontMetrics(made.inactiveName).height());
        made.smallHeight = QFontMetrics(made.small).height();
        return made;
    });
}

// Button and card rectangles of one row. In table mode card and inner stay null, since only the
// two buttons are placed.
struct AccountPlaces
{
    QRect card, inner, edit, transaction;
};

// Both modes measure from the end edge, so the buttons follow the layout direction. The
// transaction button sits outermost and edit lies inward of it.
AccountPlaces accountPlaces(const QStyleOptionViewItem& option, bool table)
{
    AccountPlaces places;
    const Qt::LayoutDirection direction = option.direction;
    if (table) {
        const QRect cell = rowColumnCells(accountColumns(), option.rect, direction)[kButtonsColumn];
        // QRect::center() rounds down, hence the + 1: in a cell 40 high starting at 0 the center
        // is 19, so a button 24 high would start at 19 - 12 + 1 = 8 and leave 8 above and 8 below.
        const int top = cell.center().y() - rowsize::kTableButtonSize / 2 + 1;
        places.transaction = PagedRowDelegate::boxFromEnd(
            cell, direction, 0, rowsize::kTableButtonSize, top, rowsize::kTableButtonSize);
        // Offset by one button and a gap of 4, which makes the pair exactly as wide as the buttons
        // column.
        places.edit =
            PagedRowDelegate::boxFromEnd(cell, direction, rowsize::kTableButtonSize + 4,
                                         rowsize::kTableButtonSize, top, rowsize::kTableButtonSize);
        return places;
    }
    // The gap between cards is part of the row's height, so it is taken off the bottom here;
    // measureRow() adds the same amount.
    places.card = option.rect.adjusted(0, 0, 0, -rowsize::kCardGap);
    places.inner = places.card.adjusted(rowsize::kPadX, rowsize::kPadY, -8, -rowsize::kPadY);
    const int top = places.inner.center().y() - kAccountButtonSize / 2;
    places.transaction = PagedRowDelegate::boxFromEnd(places.inner, direction, 0,
                                                      kAccountButtonSize, top, kAccountButtonSize);
    places.edit = PagedRowDelegate::boxFromEnd(places.inner, direction, kAccountButtonSize,
                                               kAccountButtonSize, top, kAccountButtonSize);
    return places;
}

// A pill of `text` from `offset` along `area`'s start edge; its width.
int paintAccountPill(QPainter* painter, const QRect& area, Qt::LayoutDirection direction,
                     int offset, int top, const QString& text, const QColor& color)
{
    const AccountFonts& f = accountFonts();
    // Cut to the room that is left, and never negative: in an area 100 wide, a pill that wants 70
    // from offset 60 gets 40, and from offset 120 it gets 0.
    const int width =
        std::min(std::max(0, area.width() - offset),
                 QFontMetrics(f.pill).horizontalAdvance(text) + 2 * rowsize::kLabelPillPadX);
    paintPill(
        painter,
        PagedRowDelegate::boxFromStart(area, direction, offset, width, top, rowsize::kPillHeight),
        PagedRowDelegate::faded(color, 0.14), color, f.pill, text);
    return width;
}

} // namespace

// Unlike shownBankLine(), this neither looks at the account's type nor isolates the number's
// direction; it joins whatever parts are filled in.
QString TreasuryAccountRowDelegate::bankLine(const TreasuryAccount& account)
{
    QStringList parts;
    for (const std::optional<QString>& part : {account.bankName, account.accountNumber})
        if (part && !part->isEmpty())
            parts << *part;
    return parts.join(QStringLiteral(" · "));
}

TreasuryAccountRowDelegate::Model* TreasuryAccountRowDelegate::makeModel(QObject* parent)
{
    return new Model(
        [](const TreasuryAccount& account) { return rowKey(account.id); },
        [](const TreasuryAccount& account, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
                return account.name;
            // Reads out what the row shows: name and type, then the bank line and IBAN if present,
            // and the inactive mark at the end.
            case Qt::AccessibleTextRole: {
                QStringList said{account.name, treasuryAccountTypeLabel(account.type)};
                for (const QString& line : {shownBankLine(account), shownIban(account)})
                    if (!line.isEmpty())
                        said << line;
                if (!account.isActive)
                    said << inactivePillText();
                return said.join(QStringLiteral("، "));
            }
            // The bank line and IBAN keys are listed just when those lines are drawn, so a cash
            // box reports the two button keys alone.
            case PagedListView::kPartKeysRole: {
                QStringList keys{editKey(account.id), transactionKey(account.id)};
                if (!shownBankLine(account).isEmpty())
                    keys << bankLineKey(account.id);
                if (!shownIban(account).isEmpty())
                    keys << ibanKey(account.id);
                return keys;
            }
            // An empty line gives an invalid QVariant rather than an empty string, so a caller can
            // tell that the row has no such line.
            case kBankLineRole:
                if (const QString line = shownBankLine(account); !line.isEmpty())
                    return line;
                return {};
            case kIbanRole:
                if (const QString iban = shownIban(account); !iban.isEmpty())
                    return iban;
                return {};
            default:
                return {};
            }
        },
        parent);
}

namespace {

// Kept local to this file; users of the list get it through make() as a
// TreasuryAccountRowDelegate.
class TreasuryAccountRowPainter final : public TreasuryAccountRowDelegate
{
public:
    TreasuryAccountRowPainter(const Model& rows, QObject* parent)
        : TreasuryAccountRowDelegate(rows, parent, accountColumns(), kMenuButton)
    {
    }

private:
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (tableRows())
            return QSize(0, rowsize::kTableRowHeight);
        const AccountFonts& f = accountFonts();
        const TreasuryAccount& account = record(index);
        // Follows the steps of paintCard(): name, gap, pill, then a gap and a line for each text
        // present. With a name of 24, a pill of 20 and two lines of 16 that is 24 + 4 + 20 + 2 *
        // (4 + 16) = 88. A line added there has to be added here, or it runs out of the card.
        int texts = f.nameHeight + kAccountLineGap + rowsize::kPillHeight;
        for (const QString& line : {shownBankLine(account), shownIban(account)})
            if (!line.isEmpty())
                texts += kAccountLineGap + f.smallHeight;
        // The avatar and the buttons set a minimum height for cards with little text.
        const int content = std::max({texts, rowsize::kAvatarSize, kAccountButtonSize});
        return QSize(0, content + 2 * rowsize::kPadY + rowsize::kCardGap);
    }

    // Reports the buttons that can be pressed. An inactive account gets no transaction button
    // here, though paintButtons() still draws its icon in a faded form.
    std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const override
    {
        const AccountPlaces places = accountPlaces(option, tableRows());
        std::vector<RowButton> found{RowButton{kEditButton, places.edit, QStringLiteral("ویرایش")}};
        if (index.isValid() && record(index).isActive)
            found.push_back(
                RowButton{kTransactionButton, places.transaction, QStringLiteral("ثبت تراکنش")});
        return found;
    }

    // Shared by cards and table rows, which differ in the places and the icon size they pass.
    void paintButtons(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index, const QRect& edit, const QRect& transaction,
                      int iconSize) const
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const QColor ink = theme.scheme.onSurfaceVariant;
        paintRowButton(painter, option, index, kEditButton, edit,
                       m_icons.get(QStringLiteral("edit"), ink, iconSize), iconSize);
        const bool active = record(index).isActive;
        // A locked transaction button: faded, and no hover since it is no button of the row.
        paintRowButton(
            painter, option, index, kTransactionButton, transaction,
            m_icons.get(QStringLiteral("swap_vert"), active ? ink : faded(ink, 0.38), iconSize),
            iconSize);
    }

    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const AccountFonts& f = accountFonts();
        const TreasuryAccount& account = record(index);
        const AccountPlaces places = accountPlaces(option, false);
        const Qt::LayoutDirection direction = option.direction;

        const RowCardPainting painting(painter, option, places.card);

        const QRect avatar = boxFromStart(places.inner, direction, 0, rowsize::kAvatarSize,
                                          places.inner.top(), rowsize::kAvatarSize);
        paintRowAvatar(painter, avatar, theme.scheme.primaryContainer,
                       m_icons.get(treasuryAccountTypeIcon(account.type),
                                   theme.scheme.onPrimaryContainer, rowsize::kIconSize),
                       rowsize::kIconSize);
        paintButtons(painter, option, index, places.edit, places.transaction, rowsize::kIconSize);

        const int textsStart = rowsize::kAvatarSize + 16;
        // What remains after the avatar, both buttons and a margin of 8. Were the avatar 40 wide,
        // an inner width of 400 would leave 400 - 56 - 80 - 8 = 256. A very narrow card gives 0
        // instead of a negative width.
        const int textsWidth =
            std::max(0, places.inner.width() - textsStart - 2 * kAccountButtonSize - 8);
        // Only the horizontal extent of this box is used; y below supplies the vertical position,
        // so its top can be 0.
        const QRect texts =
            boxFromStart(places.inner, direction, textsStart, textsWidth, 0, places.inner.height());
        const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;
        int y = places.inner.top();
        painter->setPen(account.isActive ? theme.scheme.onSurface : theme.scheme.onSurfaceVariant);
        painter->setFont(account.isActive ? f.name : f.inactiveName);
        drawElidedText(painter, QRect(texts.left(), y, texts.width(), f.nameHeight), leading,
                       account.name);
        y += f.nameHeight + kAccountLineGap;
        // The returned width places the inactive pill beside this one: a type pill of 48 puts it
        // at 54.
        const int pill = paintAccountPill(painter, texts, direction, 0, y,
                                          treasuryAccountTypeLabel(account.type),
                                          typeColor(account, theme.scheme));
        if (!account.isActive)
            paintAccountPill(painter, texts, direction, pill + 6, y, inactivePillText(),
                             theme.scheme.error);
        y += rowsize::kPillHeight;
        painter->setPen(theme.scheme.onSurfaceVariant);
        painter->setFont(f.small);
        for (const QString& line : {shownBankLine(account), shownIban(account)}) {
            if (line.isEmpty())
                continue;
            y += kAccountLineGap;
            drawElidedText(painter, QRect(texts.left(), y, texts.width(), f.smallHeight), leading,
                           line);
            y += f.smallHeight;
        }
    }

    void paintTable(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const std::vector<QRect>& cells) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const AccountFonts& f = accountFonts();
        const TreasuryAccount& account = record(index);
        const Qt::LayoutDirection direction = option.direction;
        const AccountPlaces places = accountPlaces(option, true);

        const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;
        const int pillTop = option.rect.center().y() - rowsize::kPillHeight / 2 + 1;

        QRect name = cells[kNameColumn];
        if (!account.isActive) {
            const int width = QFontMetrics(f.pill).horizontalAdvance(inactivePillText()) +
                              2 * rowsize::kLabelPillPadX;
            // The name gives way so the inactive pill stays whole. In a cell 200 wide with a pill
            // of 60, a name of 300 is cut to 132 and the pill starts at 140; a name of 50 takes 54
            // and the pill follows at 62. The extra 4 keeps a name that fits from being elided.
            const int nameWidth =
                std::min(QFontMetrics(f.inactiveName).horizontalAdvance(account.name) + 4,
                         std::max(0, name.width() - width - 8));
            paintAccountPill(painter, name, direction, nameWidth + 8, pillTop, inactivePillText(),
                             theme.scheme.error);
            // Narrowed after the pill is drawn, because the pill's offset counts from the full
            // cell.
            name = boxFromStart(name, direction, 0, nameWidth, name.top(), name.height());
        }
        painter->setPen(account.isActive ? theme.scheme.onSurface : theme.scheme.onSurfaceVariant);
        painter->setFont(account.isActive ? f.name : f.inactiveName);
        drawElidedText(painter, name, leading, account.name);
        paintAccountPill(painter, cells[kTypeColumn], direction, 0, pillTop,
                         treasuryAccountTypeLabel(account.type), typeColor(account, theme.scheme));
        painter->setPen(theme.scheme.onSurfaceVariant);
        painter->setFont(f.small);
        drawElidedText(painter, cells[kBankColumn], leading, shownBankLine(account));
        drawElidedText(painter, cells[kIbanColumn], leading, shownIban(account));
        paintButtons(painter, option, index, places.edit, places.transaction, 20);
    }
};

} // namespace

TreasuryAccountRowDelegate* TreasuryAccountRowDelegate::make(const Model& rows, QObject* parent)
{
    return new TreasuryAccountRowPainter(rows, parent);
}

} // namespace orvane
