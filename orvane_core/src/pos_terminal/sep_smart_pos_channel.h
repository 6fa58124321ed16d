#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace orvane {

// The SmartPos application's answer about one purchase. A terminal that cannot be reached
// answers as "found" and not successful, with a message for the user.
struct SepPurchaseResult
{
    bool success = false;
    // Whether the terminal still knows the purchase.
    bool found = true;
    // The bank's reference, shown to the user as the tracking number.
    std::optional<QString> refNum;
    std::optional<QString> resNum;
    // Masked.
    std::optional<QString> pan;
    std::optional<QString> terminalId;
    std::optional<QString> message;
    std::optional<QString> openRefNum;

    friend bool operator==(const SepPurchaseResult&, const SepPurchaseResult&) = default;
};

// The terminal's answer to a printing request; its message may be absent.
struct SepPrintResult
{
    bool success = false;
    std::optional<QString> message;

    friend bool operator==(const SepPrintResult&, const SepPrintResult&) = default;
};

// The bridge to the SEP SmartPos application that charges cards on a card terminal.
class SepSmartPosChannel
{
public:
    virtual ~SepSmartPosChannel() = default;

    // Whether a SmartPos application is present on this device.
    virtual QCoro::Task<bool> isAvailable() const = 0;
    // What the terminal knows of the purchase with this reference. Never fails for a terminal
    // that is missing or does not answer: that is a result with its message.
    virtual QCoro::Task<SepPurchaseResult> recover(QString resNum) const = 0;
    // Tells the terminal the purchase is settled on our side, so it stops keeping it.
    virtual QCoro::Task<> acknowledge(QString resNum) const = 0;
    // Prints one black-and-white PNG page on the terminal's own printer. A terminal that is
    // missing answers a failure with its message; it never throws.
    virtual QCoro::Task<SepPrintResult> printBitmap(QByteArray png) const;
};

// This desktop is never a card terminal: no SmartPos application, answered at once and without
// asking the platform anything.
class DesktopSmartPosChannel final : public SepSmartPosChannel
{
public:
    static inline const QString kUnavailableMessage = QStringLiteral(
        "این قابلیت فقط روی دستگاه کارت‌خوان سپ در دسترس "
        "است.");

    QCoro::Task<bool> isAvailable() const override;
    // The answer of a terminal application that is not there.
    QCoro::Task<SepPurchaseResult> recover(QString resNum) const override;
    // Nothing to tell.
    QCoro::Task<> acknowledge(QString resNum) const override;
};

} // namespace orvane
