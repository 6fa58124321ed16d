/*
 * Feeds and paints the team list, one card per member. The model from makeModel() answers text,
 * accessibility and part-key roles from a TeamMember, while the painter from make() reads the same
 * record to measure the row, place its button and draw it. Both take the line under the name from
 * details(). An owner has no menu button, and that rule is kept in three places that must agree:
 * buttons(), paintCard() and the part keys of the model.
 */
#include "features/team/team_member_rows.h"

#include "widgets/home_card_parts.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QPainter>

#include <algorithm>

namespace orvane {

namespace {

// Measuring and painting both take fonts and line heights from here, so the height a row reserves
// matches the text drawn in it.
const RowFonts& memberFonts()
{
    return themeCached<RowFonts>(TextRole::titleSmall,
                                 [](const OrvaneTheme& theme) { return rowFontsOf(theme); });
}

class TeamMemberRowPainter final : public TeamMemberRowDelegate
{
public:
    TeamMemberRowPainter(const Model& rows, QObject* parent)
        : TeamMemberRowDelegate(rows, parent, {}, kMenuButton)
    {
    }

    std::vector<RowButton> buttons(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const override
    {
        // The validity test comes first because record() needs a real row. An empty answer means
        // the row has no button to press.
        if (!index.isValid() || record(index).isOwner())
            return {};
        return {RowButton{kMenuButton, menuRect(option), QStringLiteral("گزینه‌ها")}};
    }

protected:
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        const RowFonts& f = memberFonts();
        // The tallest of the two text lines, the avatar and the button sets the height, so a large
        // font grows the card and a small one never cuts the avatar. The card gap is part of the
        // row itself.
        const int texts = f.nameHeight + rowsize::kTextGap + f.subtitleHeight;
        return QSize(0, std::max({texts, rowsize::kAvatarSize, rowsize::kButtonSize}) +
                            2 * rowsize::kPadY + rowsize::kCardGap);
    }

    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const RowFonts& f = memberFonts();
        const TeamMember& member = record(index);
        const RowCardBox box = rowCardBox(option.rect);
        // A row opens nothing by the pointer: only its menu button answers it.
        const RowCardPainting painting(painter, option, box.card, RowCardLook{.hovers = false});
        const Qt::LayoutDirection direction = option.direction;
        const int middle = box.inner.center().y();
        paintRowAvatar(painter,
                       boxFromStart(box.inner, direction, 0, rowsize::kAvatarSize,
                                    middle - rowsize::kAvatarSize / 2, rowsize::kAvatarSize),
                       theme.scheme.primaryContainer,
                       m_icons.get(QStringLiteral("person"), theme.scheme.onPrimaryContainer,
                                   rowsize::kIconSize),
                       rowsize::kIconSize);
        // Width kept free at the end for the menu button and its gap. It stays 0 for an owner,
        // whose texts run on to the end of the inner box.
        int end = 0;
        if (!member.isOwner()) {
            const QRect menu = menuRect(option);
            paintRowButton(painter, option, index, kMenuButton, menu,
                           m_icons.get(QStringLiteral("more_vert"), theme.scheme.onSurfaceVariant,
                                       rowsize::kIconSize),
                           rowsize::kIconSize);
            end = rowsize::kButtonSize + rowsize::kLineGap;
        }
        const int start = rowsize::kAvatarSize + 12;
        // Just the left edge and width of this box are used; each line sets its own top and height
        // below. The clamp keeps a very narrow card from a negative width: 90 wide with 52 taken
        // at the start and 48 at the end would give -10, and gives 0.
        const QRect texts = boxFromStart(box.inner, direction, start,
                                         std::max(0, box.inner.width() - start - end), 0, 0);
        // Centres the two lines as one block: heights of 20 and 16 with a gap of 2 make 38, so the
        // name starts 19 above the middle.
        const int top = middle - (f.nameHeight + rowsize::kTextGap + f.subtitleHeight) / 2;
        const int align = Qt::AlignLeading | Qt::AlignVCenter;
        paintRowText(painter, QRect(texts.left(), top, texts.width(), f.nameHeight), align, f.name,
                     theme.scheme.onSurface, member.name);
        paintRowText(painter,
                     QRect(texts.left(), top + f.nameHeight + rowsize::kTextGap, texts.width(),
                           f.subtitleHeight),
                     align, f.subtitle, mutedColor(), details(member));
    }

private:
    // The one source of the button's place, used for drawing it and for reporting it in buttons(),
    // so a press lands where the button is seen.
    static QRect menuRect(const QStyleOptionViewItem& option)
    {
        const RowCardBox box = rowCardBox(option.rect, rowsize::kCardGap, rowsize::kPadX);
        const QRect end = box.card.adjusted(0, 0, -rowsize::kPadEnd, 0);
        // QRect::center() rounds up the page for even heights, hence the + 1: in a box 60 high
        // from 0 the centre is 29, and a button of 40 starts at 29 - 20 + 1 = 10, with 10 left on
        // both sides.
        return boxFromEnd(end, option.direction, 0, rowsize::kButtonSize,
                          box.inner.center().y() - rowsize::kButtonSize / 2 + 1,
                          rowsize::kButtonSize);
    }
};

} // namespace

// The two characters are Unicode's first strong isolate and its closing mark. Digits alone hold no
// strong direction, so the isolate falls back to left to right, and the pair must stay balanced
// around the number.
QString TeamMemberRowDelegate::details(const TeamMember& member)
{
    // The number reads left to right inside the Persian line.
    return QChar(0x2068) + member.mobile + QChar(0x2069) + QStringLiteral("  ·  ") +
           member.roleLabel;
}

TeamMemberRowDelegate::Model*
TeamMemberRowDelegate::makeModel(std::function<QString(qint64)> rowKey,
                                 std::function<QString(qint64)> menuKey, QObject* parent)
{
    // The key functions know ids alone, so each is moved into a lambda that takes the id from the
    // member; the model can then outlive this call.
    return new Model(
        [rowKey = std::move(rowKey)](const TeamMember& member) { return rowKey(member.id); },
        [menuKey = std::move(menuKey)](const TeamMember& member, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
                return member.name;
            case Qt::AccessibleTextRole:
                return member.name + QStringLiteral("، ") + member.mobile + QStringLiteral("، ") +
                       member.roleLabel;
            case kSubtitleRole:
                return details(member);
            case PagedListView::kPartKeysRole:
                // Names the menu button as a part just where buttons() offers one.
                return member.isOwner() ? QStringList() : QStringList{menuKey(member.id)};
            default:
                return {};
            }
        },
        parent);
}

// Hands out the painter as its base type, so the drawing class stays private to these sources.
TeamMemberRowDelegate* TeamMemberRowDelegate::make(const Model& rows, QObject* parent)
{
    return new TeamMemberRowPainter(rows, parent);
}

} // namespace orvane
