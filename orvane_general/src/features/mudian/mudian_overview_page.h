#pragma once

// "/mudian": how many of the business's invoices stand in each tax-system status, a send of
// every queued invoice, and the invoices that need attention, each leading to its invoice.

#include "mudian/models/mudian_settings.h"
#include "platform/providers/async_value.h"
#include "platform/providers/providers.h"
#include "widgets/kit/detail_page.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <vector>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvane {

class MudianSendAllController;
class ProgressSpinner;

// The five chips, always all and in this order, each with its count (0 when the server gave
// none); counts of other statuses are not shown.
class Counts : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("mudian-counts");

    // The statuses and their texts, in the order shown.
    static const std::vector<std::pair<QString, QString>>& statuses();
    static QString chipLabel(const QString& text, qint64 count);

    explicit Counts(const MudianOverview& overview, QWidget* parent = nullptr);
};

class MudianOverviewPage : public DetailPage
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("وضعیت مؤدیان");
    static inline const QString kRulesKey = QStringLiteral("mudian-overview-rules-button");
    static inline const QString kRulesTooltip = QStringLiteral("قوانین مؤدیان");
    static inline const QString kSendAllKey = QStringLiteral("mudian-send-all-button");
    static inline const QString kSendAllText =
        QStringLiteral("ارسال همه‌ی فاکتورهای در صف");
    static inline const QString kAttentionTitle = QStringLiteral("نیازمند توجه");
    static inline const QString kAllClearText = QStringLiteral(
        "همه‌چیز مرتب است؛ فاکتوری نیست که به توجه تو نیاز داشته باشد.");
    static inline const QString kUnexpectedText =
        QStringLiteral("خطای غیرمنتظره‌ای رخ داد.");
    static inline const QString kListKey = QStringLiteral("mudian-overview-list");
    // The invoices needing attention, a row each (AttentionRowDelegate).
    static inline const QString kAttentionKey = QStringLiteral("mudian-attention-list");

    explicit MudianOverviewPage(ProviderContainer& container, QWidget* parent = nullptr);

    MudianSendAllController* sendAllController() const { return m_sendAll; }

private:
    void render() override;
    void buildList(const MudianOverview& overview);
    void showSendingAll(bool sending);
    void refresh();
    QCoro::Task<> openRules();
    void openAttention(const QModelIndex& index);

    MudianSendAllController* m_sendAll = nullptr;
    Subscription m_overview;
    AsyncValue<MudianOverview> m_value;
    QPushButton* m_sendAllButton = nullptr;
    ProgressSpinner* m_sendAllSpinner = nullptr;
};

} // namespace orvane
