#pragma once

// The bulk portal invitation: the business's active parties, biggest debtors first, a box for
// each that can take the link, and a send that shows the server's priced dry run before it
// queues one service message per party.

#include "platform/providers/providers.h"
#include "portal/portal_models.h"

#include "widgets/kit/detail_page.h"

#include <QCoro/QCoroTask>

class QCheckBox;
class QLabel;
class QPushButton;
class QModelIndex;

namespace orvane {

class BulkInviteController;
class BulkInviteRows;
class ErrorStateView;
class PagedListView;

class BulkInvitePage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("دعوت گروهی به پورتال");
    static inline const QString kFilterKey = QStringLiteral("bulk-invite-filter");
    static inline const QString kDebtorsKey = QStringLiteral("bulk-invite-filter-debtor");
    static inline const QString kEveryoneKey = QStringLiteral("bulk-invite-filter-all");
    static inline const QString kSelectAllKey = QStringLiteral("bulk-invite-select-all");
    static inline const QString kListKey = QStringLiteral("bulk-invite-list");
    static inline const QString kEmptyKey = QStringLiteral("bulk-invite-empty");
    static inline const QString kLoadMoreKey = QStringLiteral("bulk-invite-load-more");
    static inline const QString kSendKey = QStringLiteral("bulk-invite-send");
    static inline const QString kPreviewKey = QStringLiteral("bulk-invite-preview");
    static inline const QString kConfirmKey = QStringLiteral("bulk-invite-confirm");
    static QString partyKey(qint64 id);

    explicit BulkInvitePage(ProviderContainer& container, QWidget* parent = nullptr);

    // The lines of the preview dialog for a dry run's counts.
    static QStringList previewLines(const BulkInviteSummary& dryRun);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render() override;
    void renderSelection();
    void placeSendSpinner();
    void toggle(const QModelIndex& index);
    QCoro::Task<> send();
    QCoro::Task<bool> preview(BulkInviteSummary dryRun);

    BulkInviteController* m_controller = nullptr;
    QWidget* m_progress = nullptr;
    ErrorStateView* m_error = nullptr;
    QWidget* m_list = nullptr;
    QPushButton* m_debtors = nullptr;
    QPushButton* m_everyone = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QLabel* m_empty = nullptr;
    PagedListView* m_rows = nullptr;
    BulkInviteRows* m_model = nullptr;
    QPushButton* m_loadMore = nullptr;
    QWidget* m_bottom = nullptr;
    QPushButton* m_send = nullptr;
    QWidget* m_sendSpinner = nullptr;
};

} // namespace orvane
