// The tax-system rules: the eleven rules with the deadline and send time put in, the sheet's one
// list, and the sheet opened from an invoice's card with the business's settings, or with the
// general defaults when those cannot be read.

#include "features/mudian/mudian_card_fixture.h"
#include "features/mudian/mudian_rules_sheet.h"

#include <QLayout>
#include <QPushButton>
#include <QScrollArea>

namespace orvane::testing {
namespace {

// The rule texts that carry the values, as the sheet shows them.
struct MudianValueTexts
{
    QString sendRuleBody;
    QString deadlineTitle;
    QString deadlineBody;
};

MudianValueTexts mudianValueTextsOf(const std::vector<MudianRule>& rules)
{
    // The positions are fixed: the second rule tells the send time and the third the deadline.
    // at() throws on a shorter list, so callers assert the size of 11 first.
    return {rules.at(1).body, rules.at(2).title, rules.at(2).body};
}

// Only the start of each body is compared, up to just past the value, so the rest of the wording
// can change freely. The days are expected in Latin digits, as in "مهلت 10 روزه".
void expectMudianValues(const MudianValueTexts& texts, const QString& days, const QString& time)
{
    EXPECT_TRUE(texts.sendRuleBody.startsWith(QStringLiteral("فاکتورها هر شب ساعت ") + time +
                                              QStringLiteral(" خودکار")))
        << texts.sendRuleBody.toStdString();
    EXPECT_EQ(texts.deadlineTitle, QStringLiteral("مهلت ") + days + QStringLiteral(" روزه"));
    EXPECT_TRUE(texts.deadlineBody.startsWith(QStringLiteral("سازمان مالیاتی فاکتور رو فقط تا ") +
                                              days + QStringLiteral(" روز بعد")))
        << texts.deadlineBody.toStdString();
}

TEST(MudianRules, ElevenRulesCarryTheDeadlineAndTheSendTime)
{
    // Two different pairs, so a value written into the text instead of passed in would fail in one
    // of them.
    const struct
    {
        int days;
        QString time;
    } cases[] = {{7, QStringLiteral("23:30")}, {10, QStringLiteral("22:00")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.toStdString());
        const std::vector<MudianRule> rules = mudianRules(c.days, c.time);
        ASSERT_EQ(rules.size(), 11u);
        expectMudianValues(mudianValueTextsOf(rules), QString::number(c.days), c.time);
        EXPECT_EQ(rules.front().title, QStringLiteral("چه فاکتورهایی می‌رن؟"));
        EXPECT_EQ(rules.back().title, QStringLiteral("آیا من مشمولم؟"));
        // Digits written in the texts stay Persian; only the values are Latin.
        EXPECT_TRUE(rules.at(6).body.contains(QStringLiteral("شناسه‌ی ۱۳ رقمی")));
        for (const MudianRule& rule : rules)
            EXPECT_FALSE(rule.icon.isEmpty()) << rule.title.toStdString();
    }
}

TEST(MudianRules, TheSheetIsOneListOfTheHeaderAndTheRules)
{
    RulesBody body(10, QStringLiteral("22:00"));
    auto* list = body.findChild<QScrollArea*>(RulesBody::kListKey);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->widget(), nullptr);
    QLayout* entries = list->widget()->layout();
    // widget() is null for spacers and nested layouts, so only real entries are counted: one
    // header and eleven rules make 12.
    int widgets = 0;
    for (int i = 0; i < entries->count(); ++i)
        widgets += entries->itemAt(i)->widget() != nullptr;
    EXPECT_EQ(widgets, 12);
    QStringList texts;
    for (const QLabel* label : list->widget()->findChildren<QLabel*>())
        texts << label->text();
    // Relies on the header's labels being the first children found, title before subtitle. The
    // rules' labels follow, so the deadline is only searched for.
    EXPECT_EQ(texts.value(0), RulesBody::kTitleText);
    EXPECT_EQ(texts.value(1), RulesBody::kSubtitleText);
    EXPECT_TRUE(texts.contains(QStringLiteral("مهلت 10 روزه")));
}

using MudianRulesFromTheCard = MudianCardFixture;

// The rule texts of the open sheet; empty when none is open.
std::vector<MudianRule> openMudianRules()
{
    std::vector<MudianRule> rules;
    QSet<RulesBody*> seen;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // A sheet's window may also be a child of the page's window: each sheet counts once.
        for (auto* sheet : top->findChildren<RulesBody*>()) {
            // A sheet that is closed but not yet deleted is still found as a child, so hidden ones
            // are skipped.
            if (!sheet->isVisible() || seen.contains(sheet))
                continue;
            seen.insert(sheet);
            // Titles and bodies are separate labels paired by their order in the sheet. The middle
            // field of each rule stays empty, so the result can be compared by title and body
            // only.
            const QList<QLabel*> titles = sheet->findChildren<QLabel*>("mudian-rule-title");
            const QList<QLabel*> bodies = sheet->findChildren<QLabel*>("mudian-rule-body");
            for (qsizetype i = 0; i < titles.size() && i < bodies.size(); ++i)
                rules.push_back({titles[i]->text(), {}, bodies[i]->text()});
        }
    }
    return rules;
}

TEST_F(MudianRulesFromTheCard, TheSheetCarriesTheBusinessSettingsOrTheDefaults)
{
    // A server error and a 200 answer whose data is a list instead of an object both end in the
    // defaults, 7 days and 23:30. The first case uses other values, so the defaults can't pass for
    // loaded settings.
    const struct
    {
        const char* name;
        TestResponse settings;
        QString days, time;
    } cases[] = {
        {"the business's settings",
         TestResponse(200, R"({"data":{"enabled":true,"deadline_days":10,"send_time":"22:00"}})"),
         QStringLiteral("10"), QStringLiteral("22:00")},
        {"settings that fail to load", TestResponse(500, R"({"message":"خطای داخلی سرور."})"),
         QStringLiteral("7"), QStringLiteral("23:30")},
        {"settings of another shape", TestResponse(200, R"({"data":[]})"), QStringLiteral("7"),
         QStringLiteral("23:30")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grant({});
        // Queued before the card is shown, so the answer is ready whenever the settings are read.
        answerWith(c.settings);
        showCard(invoiceWith(MudianInvoiceInfo{}));
        QTest::mouseClick(find<QPushButton>(MudianStatusCard::kRulesKey), Qt::LeftButton);
        ASSERT_TRUE(driveUntil([&] { return !openMudianRules().empty(); }));
        const std::vector<MudianRule> rules = openMudianRules();
        ASSERT_EQ(rules.size(), 11u);
        expectMudianValues(mudianValueTextsOf(rules), c.days, c.time);
        // Compares the whole send rule with the one built directly from the same values, which
        // also covers the text after the part checked above.
        EXPECT_EQ(rules.at(1).body, mudianRules(c.days.toInt(), c.time).at(1).body);
        // Destroying the window must take the sheet with it. A sheet left open would also be
        // collected in the next case, which would then count 22 rules instead of 11.
        window.reset();
        // Gives deletions that were put off to the event loop time to run before looking again.
        processEvents(5);
        EXPECT_TRUE(openMudianRules().empty()) << "the sheet closes with its page";
    }
}

} // namespace
} // namespace orvane::testing
