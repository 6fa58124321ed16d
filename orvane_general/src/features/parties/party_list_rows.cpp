/*
 * Gives each party record its key and its value per role, and paints it either as a card or as a
 * table row of aligned columns. The model holds the records; the painter reads them back by index
 * and takes its fonts and heights from a set kept per theme. One geometry function places the
 * parts for both the painting and the button list, so the drawn buttons and the reported ones
 * share their rectangles. The row height is worked out apart from the painting but from the same
 * lines and gaps, so a change to one needs the same change in the other.
 */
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

// The side padding of a card; the padding above and below comes from rowsize::kDensePadY.
constexpr int kRowPad = 12;
constexpr qreal kInactiveOpacity = 0.7;

enum PartyColumn { kNameColumn, kTypeColumn, kPhoneColumn, kBalanceColumn, kButtonsColumn };

// A missing phone and a stored empty one both come back as an empty string, so callers need only
// test isEmpty().
QString phoneOf(const Party& party)
{
    return party.phone && !party.phone->isEmpty() ? *party.phone : QString();
}

// The type, then the phone when there is one.
QString partySubtitle(const Party& party)
{
    QString line = partyTypeLabel(party.type);
    // The phone is isolated so that its digits and signs keep their own order inside a
    // right-to-left line.
    if (const QString phone = phoneOf(party); !phone.isEmpty())
        line += QStringLiteral(" · ") + isolatedCode(phone);
    // The right-to-left mark in front is invisible; as the first strong character it makes the
    // whole line run right to left, whatever the label or the phone starts with.
    return QChar(0x200F) + line;
}

// A debtor gets the error colour and a creditor the primary one. A missing label and any other
// status fall through to the muted ink.
QColor balanceColor(const std::optional<PartyBalanceLabel>& label, const OrvaneTheme& theme)
{
    if (label && label->status == PartyBalanceStatus::debtor)
        return theme.scheme.error;
    if (label && label->status == PartyBalanceStatus::creditor)
        return theme.scheme.primary;
    return theme.scheme.onSurfaceVariant;
}

// Adds the balance's font and height to the fonts shared by record rows. The height is used by
// both layouts when measuring and by the card when placing its last line.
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
        // Assigning through a reference to the base fills just the inherited part; the two balance
        // members are set on the lines after it.
        static_cast<RowFonts&>(made) = rowFontsOf(theme);
        made.balance = rowFont(theme, TextRole::bodyMedium, QFont::DemiBold);
        made.balanceHeight = QFontMetrics(made.balance).height();
        return made;
    });
}

// The order must follow PartyColumn, because cells are picked by the enum's value. The last width
// is two buttons and the 4 pixels that placesOf leaves between them.
const std::vector<RowColumn>& partyColumns()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for whoever holds it.
    static const std::vector<RowColumn> columns{
        {QStringLiteral("نام"), 0, 3, Qt::AlignLeading},
        {QStringLiteral("نوع"), 140, 0, Qt::AlignLeading},
        {QStringLiteral("تلفن"), 150, 0, Qt::AlignLeading},
        {QStringLiteral("مانده"), 200, 0, Qt::AlignTrailing},
        {QString(), 2 * rowsize::kTableButtonSize + 4, 0, Qt::AlignTrailing}};
    return columns;
}

// The rectangles of one row's parts. For a table row just the two buttons are set, and the others
// stay empty.
struct RowPlaces
{
    QRect card, inner, avatar, chevron, remove, edit;
};

// Places are counted from the row's start or end in the given direction, so a right-to-left row is
// mirrored without code of its own. The result depends on the arguments and the current tokens
// alone, which lets the painting and buttons() each call it and agree.
RowPlaces placesOf(const QStyleOptionViewItem& option, const QModelIndex& index, bool table)
{
    RowPlaces places;
    const Qt::LayoutDirection direction = option.direction;
    if (table) {
        const QRect cell = rowColumnCells(partyColumns(), option.rect, direction)[kButtonsColumn];
        // QRect::center() rounds down for an even height, and the 1 makes up for it. In a cell 40
        // high from y 0 the centre is 19; a button of 32 gets the top 19 - 16 + 1 = 4, which
        // leaves 4 above and 4 below.
        const int top = cell.center().y() - rowsize::kTableButtonSize / 2 + 1;
        places.remove = PagedRowDelegate::boxFromEnd(cell, direction, 0, rowsize::kTableButtonSize,
                                                     top, rowsize::kTableButtonSize);
        // One button and a gap of 4 in from the end, so edit stands before delete and its far edge
        // meets the start of the column.
        places.edit =
            PagedRowDelegate::boxFromEnd(cell, direction, rowsize::kTableButtonSize + 4,
                                         rowsize::kTableButtonSize, top, rowsize::kTableButtonSize);
        return places;
    }
    const OrvaneTokens& tokens = orvaneTokens();
    // The space between cards is part of the row's own rectangle: each card gives up some at the
    // bottom, and the first one also at the top. measureRow adds the same amounts.
    places.card = option.rect.adjusted(0, index.row() == 0 ? int(tokens.spaceXs) : 0, 0,
                                       -int(tokens.spaceSm));
    places.inner =
        places.card.adjusted(kRowPad, rowsize::kDensePadY, -kRowPad, -rowsize::kDensePadY);
    // The avatar, the chevron and both buttons are centred on this one line, so their different
    // sizes still line up.
    const int middle = places.inner.center().y();
    places.avatar =
        PagedRowDelegate::boxFromStart(places.inner, direction, 0, rowsize::kAvatarSize,
                                       middle - rowsize::kAvatarSize / 2, rowsize::kAvatarSize);
    places.chevron =
        PagedRowDelegate::boxFromEnd(places.inner, direction, 0, rowsize::kIconSize,
                                     middle - rowsize::kIconSize / 2, rowsize::kIconSize);
    const int buttonTop = middle - rowsize::kButtonSize / 2;
    // From the end come the chevron, a gap of 4, delete, and then edit directly against delete.
    // paintCard adds up the same widths to find where the texts must stop.
    places.remove =
        PagedRowDelegate::boxFromEnd(places.inner, direction, rowsize::kIconSize + 4,
                                     rowsize::kButtonSize, buttonTop, rowsize::kButtonSize);
    places.edit = PagedRowDelegate::boxFromEnd(
        places.inner, direction, rowsize::kIconSize + 4 + rowsize::kButtonSize,
        rowsize::kButtonSize, buttonTop, rowsize::kButtonSize);
    return places;
}

} // namespace

// Just the customer and the fallback have an outlined form; the supplier and the two-way party get
// the same icon either way.
QString PartyRowDelegate::typeIcon(PartyType type, bool outlined)
{
    switch (type) {
    case PartyType::customer:
        return outlined ? QStringLiteral("person_outline") : QStringLiteral("person");
    case PartyType::supplier:
        return QStringLiteral("local_shipping");
    case PartyType::both:
        return QStringLiteral("swap_horiz");
    // Leaves the switch for the shared fallback below, which also catches a value outside the
    // enum. With no default case, a compiler can warn when a new type has no icon.
    case PartyType::unknown:
        break;
    }
    return outlined ? QStringLiteral("help_outline") : QStringLiteral("question_mark");
}

// The model is built from two functions, one for a record's key and one for its value in a role. A
// role with nothing to say gets an invalid QVariant.
PartyRowDelegate::Model* PartyRowDelegate::makeModel(QObject* parent)
{
    return new Model([](const Party& party) { return PartyListPage::rowKey(party.id); },
                     [](const Party& party, int role) -> QVariant {
                         switch (role) {
                         case Qt::DisplayRole:
                             return party.name;
                         // The parts a row lacks are left out rather than read as blanks: an
                         // inactive party without a phone gives three parts, the name, the type
                         // and the pill's text.
                         case Qt::AccessibleTextRole: {
                             QStringList said{party.name, partyTypeLabel(party.type)};
                             if (const QString phone = phoneOf(party); !phone.isEmpty())
                                 said << phone;
                             if (!party.isActive)
                                 said << inactivePillText();
                             return said.join(QStringLiteral("، "));
                         }
                         // Edit and delete are in every row. The balance and the inactive pill are
                         // listed just when the record has them, so the keys follow what the row
                         // shows.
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
                         // The amount itself, not its text. A party without a balance gives an
                         // invalid variant, which keeps it apart from a balance of zero.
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

namespace {

// The concrete delegate, hidden in this namespace and handed out by PartyRowDelegate::make(). Its
// table and card forms share the fonts, the places and the buttons.
class PartyRowPainter final : public PartyRowDelegate
{
public:
    PartyRowPainter(const Model& rows, QObject* parent)
        : PartyRowDelegate(rows, parent, partyColumns(), kMenuButton)
    {
    }

private:
    // Just the height is worked out; the width is left at 0. A card is as tall as the tallest of
    // its texts, its avatar and its buttons, so with texts of 52 beside an avatar of 40 the texts
    // decide.
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const Fonts& f = fonts();
        // Nothing here depends on the party, so all table rows are equally tall. The pill's height
        // counts for active parties too, which keeps an inactive row from standing out.
        if (tableRows())
            return QSize(0, std::max({f.nameHeight, f.pillHeight, f.balanceHeight,
                                      rowsize::kTableButtonSize}) +
                                2 * rowsize::kTablePadY);
        const OrvaneTokens& tokens = orvaneTokens();
        const Party& party = record(index);
        // The second line of an inactive party also holds the pill, so it takes the taller of the
        // two heights. paintCard repeats this as lineHeight.
        const int subtitle =
            party.isActive ? f.subtitleHeight : std::max(f.subtitleHeight, f.pillHeight);
        int texts = f.nameHeight + rowsize::kTextGap + subtitle;
        // The balance's line counts only when there is a balance; paintCard makes the same choice
        // through the label, and the two must agree or the texts will not fit the row.
        if (party.outstandingBalance)
            texts += rowsize::kTextGap + f.balanceHeight;
        const int content = std::max({texts, rowsize::kAvatarSize, rowsize::kButtonSize});
        const int top = index.row() == 0 ? int(tokens.spaceXs) : 0;
        return QSize(0, top + content + 2 * rowsize::kDensePadY + int(tokens.spaceSm));
    }

    // Asks for the places in the layout now in use, so the rectangles reported here are those
    // paintButtons draws into.
    std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const override
    {
        const RowPlaces places = placesOf(option, index, tableRows());
        return {RowButton{kEditButton, places.edit, QStringLiteral("ویرایش")},
                RowButton{kDeleteButton, places.remove, QStringLiteral("حذف")}};
    }

    // Shared by both layouts: the icons and their size are the same, and only the rectangles
    // passed in differ.
    void paintButtons(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index, const QRect& edit, const QRect& remove) const
    {
        const OrvaneColorScheme& scheme = currentOrvaneTheme().scheme;
        paintRowButton(
            painter, option, index, kEditButton, edit,
            m_icons.get(QStringLiteral("edit"), scheme.onSurfaceVariant, rowsize::kIconSize),
            rowsize::kIconSize);
        paintRowButton(painter, option, index, kDeleteButton, remove,
                       m_icons.get(QStringLiteral("delete"), scheme.error, rowsize::kIconSize),
                       rowsize::kIconSize);
    }

    // The avatar, the buttons and the chevron come first at full strength, then the dimmed texts,
    // then the balance at full strength again. The texts are placed by a running y that moves down
    // line by line.
    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const Fonts& f = fonts();
        const Party& party = record(index);
        const RowPlaces places = placesOf(option, index, false);
        const Qt::LayoutDirection direction = option.direction;
        const QColor ink = theme.scheme.onSurfaceVariant;

        // A named local, so it lives until the method ends; an unnamed one would be destroyed at
        // the end of this statement, before the card's parts are painted.
        const RowCardPainting painting(painter, option, places.card);

        paintRowAvatar(
            painter, places.avatar, theme.scheme.primaryContainer,
            m_icons.get(typeIcon(party.type), theme.scheme.onPrimaryContainer, rowsize::kIconSize),
            rowsize::kIconSize);

        paintButtons(painter, option, index, places.edit, places.remove);
        paintRowChevron(painter, m_icons, places.chevron, direction, ink, rowsize::kIconSize);

        // A card has no room for the balance beside the name: it gets a line of its own.
        const int figuresEnd = rowsize::kIconSize + 4 + 2 * rowsize::kButtonSize + 8;
        // Decides the balance's line: without a label neither its height nor its text is counted
        // below.
        const std::optional<PartyBalanceLabel> label =
            PartyBalanceLabel::from(party.outstandingBalance);

        // The name and the line under it, dimmed for an inactive party.
        const int textsStart = rowsize::kAvatarSize + 12;
        // What the avatar at the start and the buttons and chevron at the end leave over. The 8 in
        // figuresEnd and the 12 here keep the texts 20 pixels clear of the edit button. On a very
        // narrow card the width stops at 0 instead of going negative.
        const int textsWidth = std::max(0, places.inner.width() - textsStart - figuresEnd - 12);
        const int lineHeight =
            party.isActive ? f.subtitleHeight : std::max(f.subtitleHeight, f.pillHeight);
        const int textsHeight = f.nameHeight + rowsize::kTextGap + lineHeight +
                                (label ? rowsize::kTextGap + f.balanceHeight : 0);
        // Centres the block of texts on the card: a block 44 high around a centre of 60 starts at
        // 38 and ends at 82.
        int y = places.inner.center().y() - textsHeight / 2;
        if (!party.isActive)
            painter->setOpacity(kInactiveOpacity);
        const Qt::Alignment leading =
            QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignVCenter;
        paintRowText(painter,
                     PagedRowDelegate::boxFromStart(places.inner, direction, textsStart, textsWidth,
                                                    y, f.nameHeight),
                     leading, f.name, theme.scheme.onSurface, party.name);
        y += f.nameHeight + rowsize::kTextGap;
        int lineWidth = textsWidth;
        if (!party.isActive) {
            const int pillWidth = rowTextWidth(f.pill, inactivePillText()) + 2 * rowsize::kPillPadX;
            // The pill follows the subtitle, which takes its own width and 4 more, but never more
            // than the pill and a gap of 8 leave. With 200 pixels and a pill of 50 the limit is
            // 142; a subtitle of 100 gets 104, and the pill starts 112 after the texts' start.
            const int subtitleWidth = std::min(rowTextWidth(f.subtitle, partySubtitle(party)) + 4,
                                               std::max(0, textsWidth - pillWidth - 8));
            paintPill(painter,
                      PagedRowDelegate::boxFromStart(
                          places.inner, direction, textsStart + subtitleWidth + 8, pillWidth,
                          y + (lineHeight - f.pillHeight) / 2, f.pillHeight),
                      theme.scheme.surfaceContainerHighest, ink, f.pill, inactivePillText());
            // Keeps the subtitle, drawn next, from running under the pill.
            lineWidth = subtitleWidth;
        }
        paintRowText(painter,
                     PagedRowDelegate::boxFromStart(places.inner, direction, textsStart, lineWidth,
                                                    y, lineHeight),
                     leading, f.subtitle, ink, partySubtitle(party));
        // Ends the dimming before the balance, so what an inactive party owes is shown at full
        // strength.
        painter->setOpacity(1);
        if (label) {
            y += lineHeight + rowsize::kTextGap;
            paintRowText(painter,
                         PagedRowDelegate::boxFromStart(places.inner, direction, textsStart,
                                                        textsWidth, y, f.balanceHeight),
                         leading, f.balance, balanceColor(label, theme),
                         label->textFor(MoneyFormatterScope::of(option.widget)));
        }
    }

    // The cells come in the order of PartyColumn, one for each column. The buttons take their
    // rectangles from placesOf instead, since their cell holds two of them.
    void paintTable(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const std::vector<QRect>& cells) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const Fonts& f = fonts();
        const Party& party = record(index);
        const Qt::LayoutDirection direction = option.direction;
        const RowPlaces places = placesOf(option, index, true);
        const QColor ink = theme.scheme.onSurfaceVariant;

        // visualAlignment turns leading into left or right for the row's direction. The
        // single-line flag makes drawText treat line breaks as spaces, so a text cannot spill into
        // the next row.
        const int leading =
            int(QStyle::visualAlignment(direction, Qt::AlignLeading) | Qt::AlignVCenter) |
            Qt::TextSingleLine;

        if (!party.isActive)
            painter->setOpacity(kInactiveOpacity);
        QRect name = cells[kNameColumn];
        // The pill is painted inside the name's cell, and the rectangle that comes back is the one
        // the name is then drawn in.
        if (!party.isActive)
            name = paintNamePill(painter, name, direction, f.name, party.name, f.pill, f.pillHeight,
                                 theme.scheme.surfaceContainerHighest, ink, inactivePillText());
        paintRowText(painter, name, leading, f.name, theme.scheme.onSurface, party.name);
        // This pen and font serve both the type and the phone, which are drawn directly with the
        // painter.
        painter->setPen(ink);
        painter->setFont(f.subtitle);
        painter->drawText(cells[kTypeColumn], leading, partyTypeLabel(party.type));
        painter->drawText(cells[kPhoneColumn], leading,
                          QChar(0x200F) + isolatedCode(phoneOf(party)));
        // Must come before the balance and the buttons, which are not dimmed for an inactive
        // party.
        painter->setOpacity(1);

        // Without a label the cell stays empty. Trailing alignment lines the amounts up at the
        // column's end.
        if (const std::optional<PartyBalanceLabel> label =
                PartyBalanceLabel::from(party.outstandingBalance)) {
            paintRowText(
                painter, cells[kBalanceColumn],
                int(QStyle::visualAlignment(direction, Qt::AlignTrailing) | Qt::AlignVCenter),
                f.balance, balanceColor(label, theme),
                label->textFor(MoneyFormatterScope::of(option.widget)));
        }

        paintButtons(painter, option, index, places.edit, places.remove);
    }
};

} // namespace

// The way to get a painter from outside, as its class is local to this file; callers see just the
// base type.
PartyRowDelegate* PartyRowDelegate::make(const Model& rows, QObject* parent)
{
    return new PartyRowPainter(rows, parent);
}

} // namespace orvane
