/*
 * Spells a 64-bit integer by cutting it into groups of three digits from the low end, wording each
 * group on its own and putting higher groups in front. groupInWords handles a group from 1 to 999;
 * amountInWords adds the scale words, the sign and the zero case. Both join their pieces with the
 * same connector, so hundreds, tens and whole groups read alike.
 */
#include "formatting/amount_in_words.h"

#include <QStringList>

namespace orvane {

namespace {

const QString kAnd = QStringLiteral(" و ");

QString groupInWords(int g)
{
    static const QStringList hundreds = {
        {},
        QStringLiteral("صد"),
        QStringLiteral("دویست"),
        QStringLiteral("سیصد"),
        QStringLiteral("چهارصد"),
        QStringLiteral("پانصد"),
        QStringLiteral("ششصد"),
        QStringLiteral("هفتصد"),
        QStringLiteral("هشتصد"),
        QStringLiteral("نهصد"),
    };
    static const QStringList tens = {
        {},
        {},
        QStringLiteral("بیست"),
        QStringLiteral("سی"),
        QStringLiteral("چهل"),
        QStringLiteral("پنجاه"),
        QStringLiteral("شصت"),
        QStringLiteral("هفتاد"),
        QStringLiteral("هشتاد"),
        QStringLiteral("نود"),
    };
    static const QStringList belowTwenty = {
        {},
        QStringLiteral("یک"),
        QStringLiteral("دو"),
        QStringLiteral("سه"),
        QStringLiteral("چهار"),
        QStringLiteral("پنج"),
        QStringLiteral("شش"),
        QStringLiteral("هفت"),
        QStringLiteral("هشت"),
        QStringLiteral("نه"),
        QStringLiteral("ده"),
        QStringLiteral("یازده"),
        QStringLiteral("دوازده"),
        QStringLiteral("سیزده"),
        QStringLiteral("چهارده"),
        QStringLiteral("پانزده"),
        QStringLiteral("شانزده"),
        QStringLiteral("هفده"),
        QStringLiteral("هجده"),
        QStringLiteral("نوزده"),
    };

    QStringList parts;
    if (g / 100 >= 1)
        parts << hundreds[g / 100];
    const int r = g % 100;
    // 1 to 19 have words of their own, while 20 and up split into tens and units: 342 gives
    // hundreds[3], then r = 42 gives tens[4] and belowTwenty[2].
    if (r >= 20) {
        parts << tens[r / 10];
        if (r % 10 != 0)
            parts << belowTwenty[r % 10];
    } else if (r >= 1) {
        parts << belowTwenty[r];
    }
    return parts.join(kAnd);
}

} // namespace

QString amountInWords(qint64 n)
{
    // Zero would never enter the loop below and would come out as an empty text.
    if (n == 0)
        return QStringLiteral("صفر");
    static const QStringList scales = {
        {},
        QStringLiteral("هزار"),
        QStringLiteral("میلیون"),
        QStringLiteral("میلیارد"),
        QStringLiteral("هزار میلیارد"),
        QStringLiteral("میلیون میلیارد"),
        QStringLiteral("میلیارد میلیارد"),
    };
    // Negating as unsigned keeps the most negative amount defined: it becomes 2^63, which qint64
    // cannot hold.
    quint64 a = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    QStringList written; // lowest group first
    // An empty group is skipped but still advances the position: 1,250,000 yields 0 (skipped), 250
    // with scales[1] and 1 with scales[2]. The largest magnitude, 2^63, has 19 digits and so seven
    // groups, which is exactly the length of scales.
    for (int position = 0; a > 0; ++position, a /= 1000) {
        const int group = int(a % 1000);
        if (group == 0)
            continue;
        QString words = groupInWords(group);
        if (!scales[position].isEmpty())
            words += u' ' + scales[position];
        written.prepend(words);
    }
    const QString words = written.join(kAnd);
    return n < 0 ? QStringLiteral("منفی ") + words : words;
}

} // namespace orvane
