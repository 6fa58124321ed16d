/*
 * Checks which settings page, if any, a Persian error message leads to. Each message is looked up
 * twice, with and without its zero-width joiners, and both lookups must give the same label and
 * location. Direction marks placed around or inside the text must not change the answer either.
 */
#include "invoicing/invoicing_settings_way.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(InvoicingSettingsWayTest, MessagesLeadToTheirSettingsWithOrWithoutJoinersAndMarks)
{
    // Expected for one exact sentence about the default invoice accounts. The same sentence with a
    // word added after it falls to the stock tab.
    const InvoicingSettingsWay defaults{QStringLiteral("تنظیمات فاکتور"),
                                        QStringLiteral("/settings/invoicing")};
    const InvoicingSettingsWay purchase{QStringLiteral("تنظیمات"),
                                        QStringLiteral("/settings/invoicing?tab=purchase")};
    const InvoicingSettingsWay stock{QStringLiteral("تنظیمات"),
                                     QStringLiteral("/settings/invoicing?tab=stock")};
    // Naming the settings is not enough for a way: the message that something was saved in the
    // settings leads nowhere, as does an empty one.
    struct Case
    {
        const char16_t* message;
        std::optional<InvoicingSettingsWay> way;
    };
    // Each message is tried as written and with its joiners taken out.
    const Case cases[] = {
        {u"لطفاً ابتدا حساب\u200Cهای پیش\u200Cفرض فاکتور را در تنظیمات مشخص کنید.", defaults},
        {u"\u200Fلطفاً ابتدا حساب\u200Cهای پیش\u200Cفرض فاکتور را در تنظیمات مشخص کنید.\u200F",
         defaults},
        {u"\u202Bلطفاً ابتدا حساب\u200Cهای پیش\u200Cفرض فاکتور را در تنظیمات مشخص کنید.\u202C",
         defaults},
        {u"\u2067لطفاً ابتدا حساب\u200Cهای پیش\u200Cفرض فاکتور\u061C را در تنظیمات مشخص "
         u"کنید.\u2069",
         defaults},
        // Anything more than the sentence is another message.
        {u"لطفاً ابتدا حساب\u200Cهای پیش\u200Cفرض فاکتور را در تنظیمات مشخص کنید. (فروش)", stock},
        // A purchase or payable account: the purchase tab; any other: the stock tab.
        {u"حساب پرداختنی را در تنظیمات مشخص کنید.", purchase},
        {u"حساب پرداخت\u200Fنی را در\u200E تنظیمات مشخص کنید.", purchase},
        {u"حساب کالای خرید را در تنظیمات مشخص کنید.", purchase},
        {u"حساب کالای خ\u200Cرید را در تنظیمات مشخص کنید.", purchase},
        {u"حساب موجودی کالا را در تنظیمات مشخص کنید.", stock},
        {u"حساب موجودی کالا را \u2066در تنظیمات\u2069 مشخص کنید.", stock},
        // Nothing to set.
        {u"فاکتور پیدا نشد.", std::nullopt},
        {u"در تنظیمات ثبت شد.", std::nullopt},
        {u"", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString written = QString::fromUtf16(c.message);
        // remove() changes the string in place, so it works on a copy and leaves the written form
        // intact. For a message without joiners the two rounds are the same.
        for (const QString& message : {written, QString(written).remove(QChar(0x200C))}) {
            SCOPED_TRACE(message.toStdString());
            const std::optional<InvoicingSettingsWay> way = invoicingSettingsWayFor(message);
            // Must stop the test on a mismatch, since the lines below read c.way whenever a way
            // was found.
            ASSERT_EQ(way.has_value(), c.way.has_value());
            if (way) {
                // Compared as UTF-8 std::string so that a failure prints readable text.
                EXPECT_EQ(way->label.toStdString(), c.way->label.toStdString());
                EXPECT_EQ(way->location.toStdString(), c.way->location.toStdString());
            }
        }
    }
}

} // namespace
} // namespace orvane
