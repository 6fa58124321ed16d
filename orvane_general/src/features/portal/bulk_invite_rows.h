#pragma once

// The bulk invitation's rows, painted: a card per loaded party with its tick box at the leading
// side, the name and, under it, the balance in its debtor or creditor colour, or the note that
// the party has no mobile to take the link. The rows follow the controller's parties page by page
// and read the picks as they paint, so a tick repaints the rows in view and builds nothing.

#include "formatting/money_format.h"
#include "widgets/check_rows.h"

#include <QAbstractListModel>

#include <functional>

namespace orvane {

class BulkInviteController;

class BulkInviteRows final : public QAbstractListModel
{
public:
    // The line under the name, and its colour; whether the party is picked, and whether its box
    // can change.
    static constexpr int kSubtitleRole = CheckRowDelegate::kSubtitleRole;
    static constexpr int kSubtitleInkRole = CheckRowDelegate::kSubtitleInkRole;
    static constexpr int kTickedRole = CheckRowDelegate::kTickedRole;
    static constexpr int kTickableRole = CheckRowDelegate::kTickableRole;

    // `money` reads the unit the rows' amounts are shown in.
    BulkInviteRows(const BulkInviteController& controller, std::function<MoneyFormatter()> money,
                   QObject* parent = nullptr);

    // Follows the controller's parties: a further page adds its rows after those shown, a list
    // that shrank (a reload, a new filter) starts the rows over.
    void follow();
    qint64 partyId(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const BulkInviteController& m_controller;
    std::function<MoneyFormatter()> m_money;
    int m_count = 0;
};

// Paints BulkInviteRows' rows as cards; every row is as tall as the others.
PagedRowDelegate* makeBulkInviteRowDelegate(QObject* parent = nullptr);

} // namespace orvane
