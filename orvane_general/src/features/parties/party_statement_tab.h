#pragma once

// The first tab of a party's page: a date range, the statement rows with their running balance
// between the opening and the closing strip, a row's source document, erasing a receipt or
// payment, and the whole range exported as a PDF saved where the user chooses.

#include "parties/models/party_balance_label.h"
#include "parties/party_statement_controller.h"
#include "platform/providers/providers.h"
#include "widgets/kit/record_key.h"
#include "widgets/paged_list_view.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orvane {

class PagedListView;
struct PartyStatementRow;

// Debtor in the error colour, creditor in the primary colour, settled muted.
QColor balanceColor(PartyBalanceStatus status);

class PartyStatementTab : public QWidget
{
    Q_OBJECT

public:
    static inline const QString kFromKey = QStringLiteral("party-statement-from");
    static inline const QString kToKey = QStringLiteral("party-statement-to");
    static inline const QString kClearKey = QStringLiteral("party-statement-clear");
    static inline const QString kExportKey = QStringLiteral("party-statement-export-pdf");
    static inline const QString kOpeningKey = QStringLiteral("party-statement-opening");
    static inline const QString kClosingKey = QStringLiteral("party-statement-closing");
    static inline const QString kLoadMoreKey = QStringLiteral("party-statement-load-more");
    static inline const QString kLoadingKey = QStringLiteral("party-statement-loading");
    static inline const QString kEmptyKey = QStringLiteral("party-statement-empty");
    static inline const QString kRowsKey = QStringLiteral("party-statement-rows");
    static inline const QString kRunningKey = QStringLiteral("party-statement-running");
    static inline const QString kRowMenuKey = QStringLiteral("party-statement-row-menu");
    static inline const QString kRowEraseKey = QStringLiteral("party-statement-row-erase");
    static inline const QString kEraseDialogKey = QStringLiteral("party-statement-erase-dialog");
    static inline const QString kEraseCancelKey = QStringLiteral("party-statement-erase-cancel");
    static inline const QString kEraseConfirmKey = QStringLiteral("party-statement-erase-confirm");
    static inline const QString kEmptyText = QStringLiteral(
        "هنوز گردشی برای این طرف‌حساب ثبت نشده است.");
    static inline const QString kEmptyRangeText = QStringLiteral("در این بازه گردشی ثبت نشده است.");
    static inline const QString kExportFailedText =
        QStringLiteral("خروجی PDF ساخته نشد. دوباره تلاش کنید.");

    // "party-statement-row-<index>", in server order from 0: a row of the list kRowsKey.
    static constexpr RecordKey rowKey{"party-statement-row-%1"};

    PartyStatementTab(ProviderContainer& container, qint64 partyId, QString partyName,
                      QWidget* parent = nullptr);

    PartyStatementQuery query() const;
    QString shopName() const;
    void setPartyName(const QString& name) { m_partyName = name; }
    void setRange(std::optional<QDate> from, std::optional<QDate> to);
    bool isExporting() const { return m_exporting; }

    QCoro::Task<> pickFrom();
    QCoro::Task<> pickTo();
    QCoro::Task<std::optional<QDate>> pick(std::optional<QDate> current);
    QCoro::Task<> erase(PartyStatementRow row);
    QCoro::Task<> exportPdf();

private:
    void follow();
    void render();
    void refreshToolbar();
    QWidget* buildBody(const PartyStatementLoaded& loaded);
    void showTail(const PartyStatementLoaded& loaded);
    void openRow(const QModelIndex& index);
    void openRowMenu(const PartyStatementRow& row, const QRect& anchor);
    PartyStatementController& controller();

    ProviderContainer& m_container;
    qint64 m_partyId;
    QString m_partyName;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
    bool m_exporting = false;
    Subscription m_statement;

    QPushButton* m_fromButton = nullptr;
    QPushButton* m_toButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QVBoxLayout* m_bodySlot = nullptr;
    QWidget* m_body = nullptr;
    // What the body shows, when it shows rows: their list, the column it sits in and the footer
    // or closing strip after it.
    std::optional<PartyStatementLoaded> m_shown;
    PagedListView* m_rows = nullptr;
    PagedRowsModel<PartyStatementRow>* m_rowModel = nullptr;
    QVBoxLayout* m_rowsColumn = nullptr;
    // The footer while pages remain (kept from page to page), else the closing strip.
    QWidget* m_tail = nullptr;
};

} // namespace orvane
