#pragma once

// The small dialogs of printing and sharing: the receipt printer's address, a customer's e-mail
// address and the confirmation before a link is revoked.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace orvane {

namespace printer_address_dialog {
inline const QString kKey = QStringLiteral("invoice-print-thermal-dialog");
inline const QString kFieldKey = QStringLiteral("invoice-print-thermal-address-field");
inline const QString kSendKey = QStringLiteral("invoice-print-thermal-send");
inline const QString kInvalidText = QStringLiteral("آدرس پرینتر نامعتبر است. مثال: 192.168.1.50");
} // namespace printer_address_dialog

namespace email_dialog {
inline const QString kKey = QStringLiteral("invoice-share-email-dialog");
inline const QString kFieldKey = QStringLiteral("invoice-share-email-field");
inline const QString kSendKey = QStringLiteral("invoice-share-email-send");
inline const QString kInvalidText = QStringLiteral("ایمیل واردشده معتبر نیست.");
} // namespace email_dialog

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
