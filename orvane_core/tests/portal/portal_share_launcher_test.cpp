// Share targets for customer links: what address each opens, that share pages stay https, and
// that a phone number cannot smuggle recipients or parameters into a "tel:" or "sms:" address.

#include "links/portal_share_launcher.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace orvane {
namespace {

struct ShareRecorder
{
    QStringList opened;
    bool answer = true;
    PortalShareLauncher launcher()
    {
        return PortalShareLauncher(LinkOpener([this](const QString& link, bool) {
            opened << link;
            return answer;
        }));
    }
};

TEST(PortalShareLauncher, SharePagesCarryTheTextEncoded)
{
    ShareRecorder recorder;
    const PortalShareLauncher launcher = recorder.launcher();
    const QString text = PortalShareLauncher::message(QStringLiteral("https://x.ir/p/a?b=1&c=2"),
                                                      QStringLiteral("فروشگاه نمونه"));
    EXPECT_EQ(
        text,
        QStringLiteral(
            "صورت‌حساب شما نزد فروشگاه نمونه:\nhttps://x.ir/p/a?b=1&c=2"));
    EXPECT_TRUE(launcher.whatsapp(text));
    EXPECT_TRUE(launcher.telegram(QStringLiteral("https://x.ir/p/a?b=1&c=2"), text));
    ASSERT_EQ(recorder.opened.size(), 2);
    const QUrl whatsapp(recorder.opened[0]);
    EXPECT_EQ(whatsapp.scheme(), QStringLiteral("https"));
    EXPECT_EQ(QUrlQuery(whatsapp).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), text);
    const QUrlQuery telegram(QUrl(recorder.opened[1]));
    EXPECT_EQ(telegram.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded),
              QStringLiteral("https://x.ir/p/a?b=1&c=2"));
    EXPECT_EQ(telegram.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), text);
    EXPECT_EQ(telegram.queryItems().size(), 2);
}

TEST(PortalShareLauncher, PhoneAddressesHoldOnlyDigitsAndPlus)
{
    struct Case
    {
        const char* phone;
        const char* smsAddress; // nullptr: nothing opens
    };
    const Case cases[] = {
        {"", "sms:?body=a%20b%0A%D8%B3"},
        {"0912 345-6789", "sms:09123456789?body=a%20b%0A%D8%B3"},
        {"+98 (912) 345.6789", "sms:+989123456789?body=a%20b%0A%D8%B3"},
        {"۰۹۱۲۳۴۵۶۷۸۹", "sms:09123456789?body=a%20b%0A%D8%B3"},
        {"0912?body=pay", nullptr},
        {"0912,0935", nullptr},
        {"0912;0935", nullptr},
        {"0912&x=1", nullptr},
        {"98+912", nullptr},
        {"phone", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone);
        ShareRecorder recorder;
        const bool opened =
            recorder.launcher().sms(QStringLiteral("a b\nس"), QString::fromUtf8(c.phone));
        EXPECT_EQ(opened, c.smsAddress != nullptr);
        EXPECT_EQ(recorder.opened,
                  c.smsAddress ? QStringList{QString::fromLatin1(c.smsAddress)} : QStringList{});
    }
}

TEST(PortalShareLauncher, OpensHttpsPagesAndCleanPhoneAddressesOnly)
{
    struct Case
    {
        const char* address;
        const char* opened; // nullptr: nothing opens
    };
    const Case cases[] = {
        {"https://x.ir/p/1", "https://x.ir/p/1"},
        {"tel:0912 345 6789", "tel:09123456789"},
        {"TEL:+98912", "tel:+98912"},
        {"tel:0912?call=1", nullptr},
        {"sms:0912,0935?body=x", nullptr},
        {"http://x.ir/p/1", nullptr},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        ShareRecorder recorder;
        EXPECT_EQ(recorder.launcher().open(QString::fromLatin1(c.address)), c.opened != nullptr);
        EXPECT_EQ(recorder.opened,
                  c.opened ? QStringList{QString::fromLatin1(c.opened)} : QStringList{});
    }
}

TEST(PortalShareLauncher, AnswersFalseWhenNothingOpens)
{
    ShareRecorder recorder;
    recorder.answer = false;
    EXPECT_FALSE(recorder.launcher().whatsapp(QStringLiteral("x")));
    EXPECT_FALSE(recorder.launcher().sms(QStringLiteral("x")));
    QString copied;
    PortalShareLauncher(LinkOpener([](const QString&, bool) { return true; }),
                        [&](const QString& text) { copied = text; })
        .copy(QStringLiteral("https://x.ir/p/1"));
    EXPECT_EQ(copied, QStringLiteral("https://x.ir/p/1"));
}

} // namespace
} // namespace orvane
