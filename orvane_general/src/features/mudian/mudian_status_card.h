#pragma once

// An invoice's state in the tax system, on its detail page: the status, the tax number, the next
// automatic send, the days left until the deadline, the problems to fix, the administration's
// warnings, a send by hand and the history of submissions. An invoice without a tax-system
// block gets no card: the widget stays hidden and takes no space.

#include "invoicing/models/invoice.h"
#include "invoicing/models/mudian_invoice_info.h"
#include "platform/providers/providers.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QPushButton;

namespace orvane {

class MudianSendController;
class ProgressSpinner;

// An icon and a text in one row, in the error colour when highlighted.
class MudianInfoLine : public QWidget
{
    Q_OBJECT

public:
    MudianInfoLine(const QString& icon, QString text, bool highlighted, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    bool highlighted() const { return m_highlighted; }

private:
    QString m_text;
    bool m_highlighted;
};

// "شماره مالیاتی: ", the number as selectable left-to-right text and a copy button.
class TaxId : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kTaxIdKey = QStringLiteral("mudian-tax-id");
    static inline const QString kCopyKey = QStringLiteral("mudian-copy-tax-id");

    explicit TaxId(QString taxId, QWidget* parent = nullptr);

private:
    QString m_taxId;
};

// One problem or warning in a rounded box: a blocking one in the error colours.
class IssueTile : public QFrame
{
    Q_OBJECT

public:
    explicit IssueTile(MudianIssue issue, QWidget* parent = nullptr);

    const MudianIssue& issue() const { return m_issue; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MudianIssue m_issue;
};

// One submission: its document kind and status, tax id, send time and errors.
class HistoryTile : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryTile(MudianHistoryItem item, QWidget* parent = nullptr);

    const MudianHistoryItem& item() const { return m_item; }

private:
    MudianHistoryItem m_item;
};

// A titled section that opens and closes by its header; closed at first.
class MudianExpandable : public QWidget
{
    Q_OBJECT

public:
    MudianExpandable(QString key, QString title, QWidget* content, QWidget* parent = nullptr);

    // The header's key: the section's key and "-header".
    static QString headerKey(const QString& key) { return key + QStringLiteral("-header"); }
    const QString& title() const { return m_title; }
    bool isExpanded() const;
    void setExpanded(bool expanded);

private:
    QString m_title;
    QAbstractButton* m_header = nullptr;
    QWidget* m_content = nullptr;
};

class MudianStatusCard : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kCardKey = QStringLiteral("mudian-status-card");
    static inline const QString kStatusChipKey = QStringLiteral("mudian-status-chip");
    static inline const QString kSubjectKey = QStringLiteral("mudian-subject");
    static inline const QString kTaxIdRowKey = QStringLiteral("mudian-tax-id-row");
    static inline const QString kLinkedKey = QStringLiteral("mudian-linked-original");
    static inline const QString kOpenOriginalKey = QStringLiteral("mudian-open-original-button");
    static inline const QString kDueKey = QStringLiteral("mudian-due");
    static inline const QString kDaysLeftKey = QStringLiteral("mudian-days-left");
    static inline const QString kIssueKey = QStringLiteral("mudian-issue");
    static inline const QString kWarningsKey = QStringLiteral("mudian-warnings");
    static inline const QString kSendKey = QStringLiteral("mudian-send-button");
    static inline const QString kSendSpinnerKey = QStringLiteral("mudian-send-progress");
    static inline const QString kRulesKey = QStringLiteral("mudian-rules-button");
    static inline const QString kHistoryKey = QStringLiteral("mudian-history");

    static inline const QString kTitleText = QStringLiteral("سامانه مؤدیان");
    static inline const QString kSendText = QStringLiteral("ارسال الان");
    static inline const QString kResendText = QStringLiteral("ارسال دوباره");
    static inline const QString kRulesText = QStringLiteral("قوانین مؤدیان");
    static inline const QString kCopiedText = QStringLiteral("کپی شد.");
    static inline const QString kLastDayText = QStringLiteral("امروز آخرین مهلت ارسال است.");
    static inline const QString kLinkedText = QStringLiteral(
        "این برگشت همراه فاکتور اصلی برای مؤدیان فرستاده می‌شود.");
    static inline const QString kOpenOriginalText = QStringLiteral("دیدن فاکتور اصلی");

    static QString subjectText(const QString& subjectLabel);
    static QString dueText(const QDateTime& dueAt);
    static QString daysLeftText(qint64 daysLeft);
    static QString warningsTitle(int count);
    static QString historyTitle(int count);

    // `reload` is called, without waiting for it, after a send by hand went through.
    MudianStatusCard(ProviderContainer& container, Invoice invoice, std::function<void()> reload,
                     QWidget* parent = nullptr);

    MudianSendController* sendController() const { return m_controller; }

private:
    QWidget* buildBody(const MudianInvoiceInfo& info);
    void showPermission();
    void showSending(bool sending);
    QCoro::Task<> send();
    QCoro::Task<> openRules();
    QCoro::Task<> openOriginal(qint64 invoiceId);

    ProviderContainer& m_container;
    Invoice m_invoice;
    std::function<void()> m_reload;
    MudianSendController* m_controller = nullptr;
    QPushButton* m_send = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    Subscription m_preferences;
};

} // namespace orvane
