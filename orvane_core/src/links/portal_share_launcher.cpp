/*
 * Builds share-page, SMS and phone addresses and passes them to the opener with the schemes each
 * may use. The static builders encode text and check numbers; the sending methods return the
 * opener's answer, or false when no address could be built. Copying bypasses the opener.
 */
#include "links/portal_share_launcher.h"

#include "formatting/latin_digits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

namespace orvane {

namespace {

const QStringList kShareSchemes{QStringLiteral("https")};
const QStringList kPhoneSchemes{QStringLiteral("tel"), QStringLiteral("sms")};

QString encoded(const QString& text)
{
    // Escapes "&", "#" and the like, so the text cannot end its query parameter early. The result
    // is plain ASCII, which Latin-1 reads unchanged.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

PortalShareLauncher::PortalShareLauncher(LinkOpener opener, Copy copy)
    : opener(std::move(opener)), copyText(std::move(copy))
{
}

std::optional<QString> PortalShareLauncher::dialableNumber(const QString& phone)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\\-.()]"));
    static const QRegularExpression dialable(QStringLiteral("^\\+?[0-9]+$"));
    // "(021) 123-45.67" becomes "0211234567". Empty text or a lone "+" then fails the pattern,
    // which wants at least one digit.
    const QString number = toLatinDigits(phone).remove(separators);
    if (!dialable.match(number).hasMatch())
        return std::nullopt;
    return number;
}

QString PortalShareLauncher::whatsappUrl(const QString& text)
{
    return QStringLiteral("https://wa.me/?text=") + encoded(text);
}

QString PortalShareLauncher::telegramUrl(const QString& url, const QString& text)
{
    return QStringLiteral("https://t.me/share/url?url=") + encoded(url) + QStringLiteral("&text=") +
           encoded(text);
}

std::optional<QString> PortalShareLauncher::smsUrl(const QString& body,
                                                   const std::optional<QString>& phone)
{
    QString recipient;
    // A blank phone leaves the recipient empty and still builds an address; a non-blank one that
    // cannot be dialled builds none.
    if (phone && !phone->trimmed().isEmpty()) {
        const auto number = dialableNumber(*phone);
        if (!number)
            return std::nullopt;
        recipient = *number;
    }
    return QStringLiteral("sms:") + recipient + QStringLiteral("?body=") + encoded(body);
}

QString PortalShareLauncher::message(const QString& link, const QString& shopName)
{
    // Both values go into one arg call, so a "%2" inside the shop name is not replaced by the
    // link.
    return QStringLiteral("صورت‌حساب شما نزد %1:\n%2").arg(shopName, link);
}

bool PortalShareLauncher::whatsapp(const QString& text) const
{
    return opener(whatsappUrl(text), false, kShareSchemes);
}

bool PortalShareLauncher::telegram(const QString& url, const QString& text) const
{
    return opener(telegramUrl(url, text), false, kShareSchemes);
}

bool PortalShareLauncher::sms(const QString& body, const std::optional<QString>& phone) const
{
    const auto url = smsUrl(body, phone);
    return url && opener(*url, false, kPhoneSchemes);
}

bool PortalShareLauncher::open(const QString& address) const
{
    const QString trimmed = address.trimmed();
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    const QString scheme = trimmed.left(colon).toLower();
    // Without a colon, left(-1) returns the whole text, so the position is tested as well as the
    // scheme.
    if (colon > 0 && kPhoneSchemes.contains(scheme)) {
        // Only the number survives; a query or a second recipient is not passed on.
        const auto number = dialableNumber(trimmed.mid(colon + 1));
        // "sms:123?body=hi" is refused outright, not shortened, because "123?body=hi" is not
        // dialable.
        return number && opener(scheme + QLatin1Char(':') + *number, false, kPhoneSchemes);
    }
    return opener(trimmed, false, kShareSchemes);
}

void PortalShareLauncher::copy(const QString& text) const
{
    if (copyText)
        copyText(text);
    else if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace orvane
