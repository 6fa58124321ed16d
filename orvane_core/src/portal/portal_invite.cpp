/*
 * Judges phone numbers and supplies the words shown about a send, using plain functions that keep
 * no state.
 */
#include "portal/portal_invite.h"

#include "formatting/latin_digits.h"

namespace orvane {

bool isPortalMobile(const std::optional<QString>& phone)
{
    if (!phone)
        return false;
    // Every character that is not a digit is dropped, so a leading plus sign, spaces and dashes
    // vanish before the prefixes are compared.
    QString digits;
    for (const QChar c : toLatinDigits(*phone))
        if (c >= u'0' && c <= u'9')
            digits += c;
    // Each branch rewrites its prefix to a leading 0: 0098 plus ten digits becomes 0 plus those
    // ten, eleven in all. The 98 branch also wants twelve digits, otherwise a bare ten-digit
    // number such as 9812345678 would lose its first two; that one reaches the last branch and
    // becomes 09812345678.
    if (digits.startsWith(QLatin1String("0098")))
        digits = u'0' + digits.mid(4);
    else if (digits.startsWith(QLatin1String("98")) && digits.size() == 12)
        digits = u'0' + digits.mid(2);
    else if (digits.size() == 10 && digits.startsWith(u'9'))
        digits.prepend(u'0');
    return digits.size() == 11 && digits.startsWith(QLatin1String("09"));
}

QString portalChannelWord(const std::optional<QString>& channel)
{
    if (channel == QLatin1String("bale"))
        return QStringLiteral("بله");
    if (channel == QLatin1String("sms"))
        return QStringLiteral("پیامک");
    return QStringLiteral("پیام");
}

QString portalInviteFailureText(const QString& status)
{
    if (status == QLatin1String("daily_limit"))
        return QStringLiteral("سقف پیام امروز تمام شد.");
    if (status == QLatin1String("recently_sent"))
        return QStringLiteral(
            "به‌تازگی به همین شماره پیام داده شده.");
    if (status == QLatin1String("unreachable"))
        return QStringLiteral("سرویس پیام در دسترس نبود.");
    return QStringLiteral("ارسال انجام نشد.");
}

QString portalShopName(const AuthState& session)
{
    return activeTenantName(session).value_or(QString());
}

} // namespace orvane
