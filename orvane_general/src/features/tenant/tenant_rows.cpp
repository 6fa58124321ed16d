/*
 * Feeds and paints the cards of the business picker. The model from makeModel() turns a
 * TenantChoice into texts and keys by role, and the painter from make() draws the same record as a
 * name over a role. The active business gets a tint and a check mark, and the model tells of it
 * too, in the accessible text and the part keys. Measuring and painting share the fonts,
 * textsHeight() and the padding constants, so a change to one side must reach the other.
 */
#include "features/tenant/tenant_rows.h"

#include "widgets/row_painting.h"
#include "widgets/theme_application.h"
#include "widgets/theme_cached.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvane {
namespace {

constexpr int kCheckSize = 24;

struct TenantFonts
{
    QFont name, role;
    int nameHeight = 0, roleHeight = 0;
};

// Fonts and their line heights are made together from one theme, so a height never belongs to
// another font than the one drawn.
const TenantFonts& tenantFonts()
{
    return themeCached<TenantFonts>(TextRole::titleMedium, [](const OrvaneTheme& theme) {
        TenantFonts made;
        made.name = theme.font(TextRole::titleMedium);
        made.role = theme.font(TextRole::bodyMedium);
        made.nameHeight = QFontMetrics(made.name).height();
        made.roleHeight = QFontMetrics(made.role).height();
        return made;
    });
}

// Height of the two lines as one block: 22 and 18 with a space of 4 make 44.
int textsHeight()
{
    const TenantFonts& f = tenantFonts();
    return f.nameHeight + int(orvaneTokens().spaceXs) + f.roleHeight;
}

class TenantRowPainter final : public TenantRowDelegate
{
public:
    TenantRowPainter(const Model& rows, QObject* parent) : TenantRowDelegate(rows, parent) {}

private:
    QSize measureRow(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The check size counts for every row, active or not, so moving the mark to another
        // business changes no row's height.
        return QSize(0, std::max(textsHeight(), kCheckSize) + 2 * kPadding + kCardGap);
    }

    void paintCard(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
    {
        const OrvaneTheme& theme = currentOrvaneTheme();
        const TenantFonts& f = tenantFonts();
        const TenantChoice& tenant = record(index);
        const Qt::LayoutDirection direction = option.direction;
        // Takes off the same gap and padding that measureRow() added, which leaves the inner box
        // the height of its content.
        const auto [card, inner] = rowCardBox(option.rect, kCardGap, kPadding, kPadding);
        const RowCardPainting painting(painter, option, card);
        if (tenant.active) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(card), painting.radius(), painting.radius());
            // The tint goes on after the card's painting begins and before the texts and the
            // check, so it lies under them, and it uses the card's own radius to follow its
            // corners.
            painter->fillPath(shape, faded(theme.scheme.primary, 0.08));
        }

        // The check at the end, the name over the role from the start up to it.
        int textsWidth = inner.width();
        if (tenant.active) {
            // The + 1 makes up for QRect::center() rounding to the smaller value: in a box 44 high
            // from 0 the centre is 21, and the check starts at 21 - 12 + 1 = 10, with 10 left
            // below it.
            painter->drawPixmap(
                boxFromEnd(inner, direction, 0, kCheckSize, inner.center().y() - kCheckSize / 2 + 1,
                           kCheckSize),
                m_icons.get(QStringLiteral("check_circle"), theme.scheme.primary, kCheckSize));
            // Both lines lose the width of the check and a space, so a long name cannot run under
            // the mark. The clamp keeps the width from going negative in a narrow card.
            textsWidth = std::max(0, textsWidth - kCheckSize - int(theme.tokens.spaceMd));
        }
        // Resolves the leading side to a real left or right for the row's direction, so in a right
        // to left row the texts keep to the right.
        const int alignment =
            int(QStyle::visualAlignment(direction, Qt::AlignLeading)) | Qt::AlignVCenter;
        int top = inner.top() + (inner.height() - textsHeight()) / 2;
        paintRowText(painter, boxFromStart(inner, direction, 0, textsWidth, top, f.nameHeight),
                     alignment, f.name, theme.scheme.onSurface, tenant.name);
        top += f.nameHeight + int(theme.tokens.spaceXs);
        paintRowText(painter, boxFromStart(inner, direction, 0, textsWidth, top, f.roleHeight),
                     alignment, f.role, theme.scheme.onSurfaceVariant,
                     tenantRoleLabel(tenant.role));
    }
};

} // namespace

QString TenantRowDelegate::key(qint64 tenantId)
{
    return QStringLiteral("tenant-card-%1").arg(tenantId);
}

TenantRowDelegate::Model* TenantRowDelegate::makeModel(QObject* parent)
{
    return new Model([](const TenantChoice& tenant) { return key(tenant.id); },
                     [](const TenantChoice& tenant, int role) -> QVariant {
                         switch (role) {
                         case Qt::DisplayRole:
                         case Qt::ToolTipRole:
                             return tenant.name;
                         // The tint and the check are seen but not read, so the active business is
                         // said in words after the name and the role.
                         case Qt::AccessibleTextRole: {
                             QStringList said{tenant.name, tenantRoleLabel(tenant.role)};
                             if (tenant.active)
                                 said << kActiveText;
                             return said.join(QStringLiteral("، "));
                         }
                         case kSubtitleRole:
                             return tenantRoleLabel(tenant.role);
                         case PagedListView::kPartKeysRole:
                             // The mark is named as a part just where paintCard() draws it.
                             return tenant.active ? QStringList{kActiveMarkKey} : QStringList();
                         default:
                             return {};
                         }
                     },
                     parent);
}

// Callers get the base type; the painter's class stays private to these sources.
TenantRowDelegate* TenantRowDelegate::make(const Model& rows, QObject* parent)
{
    return new TenantRowPainter(rows, parent);
}

} // namespace orvane
