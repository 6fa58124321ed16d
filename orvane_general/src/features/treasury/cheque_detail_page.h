/*
 * Declares a DetailPage whose content depends on two members: m_read, the outcome of the latest
 * fetch, and m_busy, set while a write is under way. load() and runAction() change them and
 * render() draws them, with the build methods supplying its parts. Besides the first fetch, the
 * cheque is read again on retry and after a saved edit.
 */
#pragma once

// One cheque at "/cheques/:id" and the only place it moves through its life: deposited, cleared
// into a cash or bank account, bounced, spent against a ledger account or cancelled. The page
// keeps its own copy, fetched once and replaced by the server's answer after every action.

#include "features/treasury/cheque_fields.h"
#include "platform/providers/providers.h"
#include "treasury/cheque_actions.h"
#include "treasury/models/cheque.h"
#include "widgets/kit/detail_page.h"
#include "widgets/kit/record_key.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class ChequeDetailPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("چک");
    static inline const QString kEditKey = QStringLiteral("cheque-detail-edit-button");
    static inline const QString kListKey = QStringLiteral("cheque-detail-list");
    static inline const QString kSummaryKey = QStringLiteral("cheque-detail-summary");
    static inline const QString kAmountKey = QStringLiteral("cheque-detail-amount");
    static inline const QString kRelativeDueKey = QStringLiteral("cheque-detail-relative-due");
    static inline const QString kPhotoKey = QStringLiteral("cheque-detail-photo");
    static inline const QString kNoActionsKey = QStringLiteral("cheque-detail-no-actions");
    static inline const QString kConfirmKey = QStringLiteral("cheque-detail-confirm-dialog");
    static inline const QString kConfirmButtonKey = QStringLiteral("cheque-detail-confirm-button");
    static inline const QString kLoadingKey = QStringLiteral("cheque-detail-loading");
    static inline const QString kNoTreasuryAccountText =
        QStringLiteral("برای وصول چک ابتدا یک حساب صندوق یا بانک بسازید.");
    static inline const QString kNoPostableAccountText = QStringLiteral(
        "حساب قابل ثبتی وجود ندارد؛ ابتدا در بخش «حساب‌ها» یکی بسازید.");

    // Object name of an action's button, for finding it in the bar.
    static QString actionKey(ChequeAction action);
    static constexpr RecordKey invoiceKey{"cheque-detail-invoice-%1"};

    ChequeDetailPage(ProviderContainer& container, qint64 id, QWidget* parent = nullptr);

    // Empty until a fetch has succeeded.
    const std::optional<Cheque>& cheque() const { return m_read.cheque; }
    bool isBusy() const { return m_busy; }

    QCoro::Task<> load();
    // Finishes only after the dialog and the request are both over; returns at once while another
    // action is being sent or no cheque is held.
    QCoro::Task<> runAction(ChequeAction action);

private:
    void render() override;
    void buildContent(const Cheque& cheque);
    QWidget* buildSummary(const Cheque& cheque);
    QWidget* buildPhotoCard(const QString& url);
    QWidget* buildActionBar(const Cheque& cheque);
    QCoro::Task<> edit();
    QCoro::Task<std::optional<bool>> confirmSimpleAction(ChequeAction action,
                                                         ChequeDirection direction);
    void showMessage(const QString& text, std::optional<QString> actionLabel = std::nullopt,
                     std::function<void()> onAction = {});
    QCoro::Task<Cheque> send(ChequeAction action, qint64 id, std::optional<QDateTime> date,
                             std::optional<qint64> accountId);

    // Kept apart from the cheque because load() needs it before there is one.
    qint64 m_id;
    // Starts as loading, so the first render() shows progress and not "not found".
    ChequeRead m_read{.loading = true};
    // True only while a write is being sent, not while its dialog is open.
    bool m_busy = false;

    // Assigned in the constructor before the first render(), which uses it unchecked.
    QToolButton* m_edit = nullptr;
};

} // namespace orvane
