#pragma once

// The small dialogs of printing and sharing: the receipt printer's address, a customer's e-mail
// address and the confirmation before a link is revoked.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace orvane {

// The keys of a dialog that asks for one address, and what it says of one that is not valid.
struct AddressDialogKeys
{
    QString dialog;
    QString field;
    QString send;
    QString invalidText;
};

inline const AddressDialogKeys kPrinterAddressDialog{
    QStringLiteral("invoice-print-thermal-dialog"),
    QStringLiteral("invoice-print-thermal-address-field"),
    QStringLiteral("invoice-print-thermal-send"),
    QStringLiteral("آدرس پرینتر نامعتبر است. مثال: 192.168.1.50")};

inline const AddressDialogKeys kEmailDialog{
    QStringLiteral("invoice-share-email-dialog"), QStringLiteral("invoice-share-email-field"),
    QStringLiteral("invoice-share-email-send"), QStringLiteral("ایمیل واردشده معتبر نیست.")};

namespace revoke_share_dialog {
inline const QString kKey = QStringLiteral("invoice-share-revoke-dialog");
inline const QString kConfirmKey = QStringLiteral("invoice-share-revoke-confirm");
} // namespace revoke_share_dialog

// PrinterAddressDialog: the trimmed address once a valid one is confirmed; nothing when it is
// cancelled or dismissed.
QCoro::Task<std::optional<QString>> askPrinterAddress(QWidget* anchor, QString initial);
// EmailDialog: the trimmed address, or nothing.
QCoro::Task<std::optional<QString>> askEmailAddress(QWidget* anchor);
// True only when the user confirms; dismissing counts as no.
QCoro::Task<bool> confirmRevokeShare(QWidget* anchor);

} // namespace orvane
