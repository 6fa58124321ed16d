/*
 * Supplies the model and the painter for the customer's list of accounts. makeModel() turns a
 * summary into the name, spoken text, direction, answer and route that a view asks for by role,
 * while the painter reads the record itself and draws the card. Both get the answer from
 * answerText(), where an empty string means there is no third line. Measuring and painting share
 * textsHeight(), so a row's height and the place of its lines stay in step.
 */
#include "features/portal/portal_account_rows.h"

#include "features/portal/portal_balance_card.h"
#include "nav/routes.h"
#include "widgets/home_card_parts.h"
#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QPainter>
#include <QUrl>

#include <algorithm>

namespace orvane {
namespace {

constexpr int kCardGap = 12;
constexpr int kPadX = 16, kPadY = 14;
constexpr int kLineGap = 4;
constexpr int kChevronSize = 24;

// Keeps each font beside its line height, so that measuring and painting need not build font
// metrics for every row.
struct AccountFonts
{
    QFont name, direction, answer;
    int nameHeight = 0, directionHeight = 0, answerHeight = 0;
};

const AccountFonts& accountFonts()
{
    return themeCached<AccountFonts>(TextRole::titleMedium, [](const OrvaneTheme& theme) {
        AccountFonts made;
        made.name = rowFont(theme, TextRole::titleMedium, QFont::DemiBold);
        made.direction = rowFont(theme, TextRole::bodyMedium, QFont::DemiBold);
        made.answer = theme.font(TextRole::bodySmall);
        made.nameHeight = QFontMetrics(made.name).height();
        made.directionHeight = QFontMetrics(made.direction).height();
        made.answerHeight = QFontMetrics(made.answer).height();
        return made;
    });
}

// With line heights of 24, 20 and 16, an unanswered row needs 24 + 4 + 20 = 48 and an answered one
// 48 + 4 + 16 = 68.
int textsHeight(bool answered)
{
    const AccountFonts& f = accountFonts();
    return f.nameHeight + kLineGap + f.directionHeight + (answered ? kLineGap + f.answerHeight : 0);
}

class PortalAccountRowPainter final : public PortalAccountRowDelegate
{
public:
    PortalAccountRowPainter(const Model& rows, QObject* parent)
        : PortalAccountRowDelegate(rows, parent)
    {
    }

private:
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const bool answered = !answerText(record(index)).isEmpty();
        // The taller of texts and chevron counts, then the padding above and below and the gap
        // between cards: texts of 48 give 48 + 28 + 12 = 88. The width is left at 0, as only the
        // height is worked out here.
        return QSize(0, std::max(textsHeight(answered), kChevronSize) + 2 * kPadY + kCardGap);
    }

    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const AccountFonts& f = accountFonts();
        const PortalAccountSummary& account = record(index);
        const Qt::LayoutDirection direction = option.direction;
        const auto [card, inner] = rowCardBox(option.rect, kCardGap, kPadX, kPadY);
        // A named local, so that it lives until the whole card is painted; an unnamed one would
        // end on this line.
        const RowCardPainting painting(painter, option, card);

        paintRowChevron(painter, m_icons,
                        boxFromEnd(inner, direction, 0, kChevronSize,
                                   inner.center().y() - kChevronSize / 2, kChevronSize),
                        direction, mutedColor(), kChevronSize);
        // Leaves room for the chevron and a gap of 12 before it: an inner width of 300 gives the
        // texts 264. A very narrow row gives 0 rather than a negative width.
        const int width = std::max(0, inner.width() - kChevronSize - 12);
        const QString answer = answerText(account);
        const int alignment =
            int(QStyle::visualAlignment(direction, Qt::AlignLeading)) | Qt::AlignVCenter;
        // Centres the block of lines, which matters when the chevron is the taller: texts of 20 in
        // an inner height of 24 start 2 lower.
        int top = inner.top() + (inner.height() - textsHeight(!answer.isEmpty())) / 2;
        paintRowText(painter, boxFromStart(inner, direction, 0, width, top, f.nameHeight),
                     alignment, f.name, theme.scheme.onSurface, account.shopName);
        top += f.nameHeight + kLineGap;
        paintRowText(painter, boxFromStart(inner, direction, 0, width, top, f.directionHeight),
                     alignment, f.direction, portalDirectionColor(account.balance.direction),
                     portalDirectionText(account.balance.direction));
        // Must agree with the false case of textsHeight(), which reserved no room for a third
        // line.
        if (answer.isEmpty())
            return;
        top += f.directionHeight + kLineGap;
        paintRowText(painter, boxFromStart(inner, direction, 0, width, top, f.answerHeight),
                     alignment, f.answer, mutedColor(), answer);
    }
};

} // namespace

QString PortalAccountRowDelegate::answerText(const PortalAccountSummary& account)
{
    // A stale answer counts as none: the customer is asked again.
    if (!account.answer || account.answer->stale)
        return {};
    // An answer that is not a confirmation reads as a dispute; there is no third wording.
    return account.answer->isConfirmed() ? kConfirmedText : kDisputedText;
}

PortalAccountRowDelegate::Model* PortalAccountRowDelegate::makeModel(QObject* parent)
{
    return new Model(
        [](const PortalAccountSummary& account) { return key(account.id); },
        [](const PortalAccountSummary& account, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole:
                return account.shopName;
            case Qt::AccessibleTextRole: {
                // A screen reader gets the lines the card paints, in the same order, joined with
                // the Persian comma. A missing answer is left out, so no comma trails.
                QStringList said{account.shopName, portalDirectionText(account.balance.direction)};
                if (const QString answer = answerText(account); !answer.isEmpty())
                    said << answer;
                return said.join(QStringLiteral("، "));
            }
            case kDirectionRole:
                return portalDirectionText(account.balance.direction);
            case kAnswerRole:
                return answerText(account);
            case kRouteRole:
                // Encoding keeps the id one path segment: "a/b" becomes "a%2Fb" and cannot be
                // taken for a deeper route. The result is plain ASCII, so the Latin-1 conversion
                // loses nothing.
                return routes::kMyAccounts + u'/' +
                       QString::fromLatin1(QUrl::toPercentEncoding(account.id));
            default:
                return {};
            }
        },
        parent);
}

PortalAccountRowDelegate* PortalAccountRowDelegate::make(const Model& rows, QObject* parent)
{
    // The painter class is local to this file, so callers hold it by its base type.
    return new PortalAccountRowPainter(rows, parent);
}

} // namespace orvane
