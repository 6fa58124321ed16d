/*
 * Presents the controller's loaded parties as a list model for painted rows. The model stores only
 * a row count; names, balances and picks are read from the controller whenever the view asks.
 * follow() must be called after the controller's list changes, because it alone moves the count
 * and tells the view about it.
 */
#include "features/portal/bulk_invite_rows.h"

#include "features/portal/bulk_invite_page.h"
#include "parties/models/party_balance_label.h"
#include "portal/bulk_invite_controller.h"
#include "widgets/home_card_parts.h"
#include "widgets/theme_application.h"

namespace orvane {

namespace {

const QString& noMobileText()
{
    static const QString text = QStringLiteral("بدون شماره‌ی موبایل معتبر");
    return text;
}

// A missing label, or a status that is neither debtor nor creditor, falls back to the muted
// colour.
QColor balanceInk(const std::optional<PartyBalanceLabel>& label)
{
    const OrvaneTheme& theme = currentOrvaneTheme();
    if (label && label->status == PartyBalanceStatus::debtor)
        return theme.scheme.error;
    if (label && label->status == PartyBalanceStatus::creditor)
        return theme.scheme.primary;
    return mutedColor();
}

} // namespace

BulkInviteRows::BulkInviteRows(const BulkInviteController& controller,
                               std::function<MoneyFormatter()> money, QObject* parent)
    : QAbstractListModel(parent), m_controller(controller), m_money(std::move(money))
{
}

// Compares counts, not contents: going from 20 to 50 inserts rows 20 to 49, and going from 50 to 0
// resets. An equal count signals nothing, so a replaced list has to be followed while it is
// shorter.
void BulkInviteRows::follow()
{
    const int loaded = int(m_controller.state().parties.size());
    if (loaded < m_count) {
        beginResetModel();
        m_count = loaded;
        endResetModel();
    } else if (loaded > m_count) {
        beginInsertRows({}, m_count, loaded - 1);
        m_count = loaded;
        endInsertRows();
    }
}

// The row must lie within the controller's current list; no bounds are checked here.
qint64 BulkInviteRows::partyId(int row) const
{
    return m_controller.state().parties[size_t(row)].id;
}

int BulkInviteRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

QVariant BulkInviteRows::data(const QModelIndex& index, int role) const
{
    const BulkInviteState& state = m_controller.state();
    // Between a change in the controller and the next follow(), the two sizes can differ, so a row
    // has to be within both.
    if (!index.isValid() || index.row() >= m_count || size_t(index.row()) >= state.parties.size())
        return {};
    const size_t row = size_t(index.row());
    const Party& party = state.parties[row];
    // The flags run parallel to the parties by index; a party with no flag counts as unreachable.
    const bool reachable = row < state.reachable.size() && state.reachable[row];
    const auto label = [&] { return PartyBalanceLabel::from(party.outstandingBalance); };
    const auto subtitle = [&] {
        if (!reachable)
            return noMobileText();
        const std::optional<PartyBalanceLabel> balance = label();
        return balance ? balance->textFor(m_money()) : QString();
    };
    switch (role) {
    case PagedListView::kKeyRole:
        return BulkInvitePage::partyKey(party.id);
    case Qt::DisplayRole:
        return party.name;
    case Qt::AccessibleTextRole: {
        const QString line = subtitle();
        return line.isEmpty() ? party.name : party.name + QStringLiteral("، ") + line;
    }
    case kSubtitleRole:
        return subtitle();
    case kSubtitleInkRole:
        return reachable ? balanceInk(label()) : mutedColor();
    case kTickedRole:
        return m_controller.isSelected(party.id);
    case Qt::CheckStateRole:
        return m_controller.isSelected(party.id) ? Qt::Checked : Qt::Unchecked;
    case kTickableRole:
        return m_controller.canTick(party.id);
    default:
        return {};
    }
}

PagedRowDelegate* makeBulkInviteRowDelegate(QObject* parent)
{
    return new CheckRowDelegate(CheckRowDelegate::Look::cards, parent);
}

} // namespace orvane
