#pragma once

// Share targets for links handed to customers: WhatsApp's and Telegram's share pages, the SMS
// composer, a phone call and the clipboard. Share pages open over https only; "tel:" and "sms:"
// addresses carry nothing but digits and "+" before their encoded text, so a number from the
// server cannot add recipients or parameters.

#include "links/link_opener.h"

#include <QString>

#include <functional>
#include <optional>

namespace orvane {

class PortalShareLauncher
{
public:
    using Copy = std::function<void(const QString& text)>;

    // The desktop's launcher and the system clipboard unless told otherwise.
    explicit PortalShareLauncher(LinkOpener opener = LinkOpener::desktop(), Copy copy = {});

    // The digits (Persian and Arabic ones made Latin) with an optional leading "+", the usual
    // separators (spaces, dashes, dots, parentheses) dropped; nothing for any other character.
    static std::optional<QString> dialableNumber(const QString& phone);

    static QString whatsappUrl(const QString& text);
    static QString telegramUrl(const QString& url, const QString& text);
    // Nothing when the phone is not a dialable number.
    static std::optional<QString> smsUrl(const QString& body,
                                         const std::optional<QString>& phone = std::nullopt);
    // "صورتحساب شما نزد {shop}:" and the link on the next line.
    static QString message(const QString& link, const QString& shopName);

    // Each answers whether the target opened; none throws.
    bool whatsapp(const QString& text) const;
    bool telegram(const QString& url, const QString& text) const;
    bool sms(const QString& body, const std::optional<QString>& phone = std::nullopt) const;
    // An https page, or a "tel:" or "sms:" address whose number is dialable.
    bool open(const QString& address) const;
    void copy(const QString& text) const;

private:
    LinkOpener opener;
    Copy copyText;
};

} // namespace orvane
