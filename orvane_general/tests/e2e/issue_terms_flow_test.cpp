// The issue-terms dialog opened over the program's page against the stand-in server: its account
// picker offers the business's active treasury accounts, by id, as the server holds them after a
// new account and a deactivated one.

#include "features/invoicing/issue_terms_dialog.h"
#include "support/program_fixture.h"
#include "treasury/treasury_account_list_controller.h"
#include "treasury/treasury_account_repository.h"
#include "treasury/treasury_providers.h"
#include "widgets/treasury_account_picker.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace orvane {
namespace {

// The test changes the treasury accounts, opens the issue-terms dialog over the current page and
// compares the rows of its account picker with a fresh list from the server. The coroutine below
// lets the dialog run detached while the test goes on clicking in it. The outer optional tells
// whether the dialog has finished, the inner one what it answered. The accounts have to be changed
// and read again before the dialog opens, as that list is what the picker is held to.
QCoro::Task<> answerInto(QCoro::Task<std::optional<IssueTerms>> task,
                         std::shared_ptr<std::optional<std::optional<IssueTerms>>> answer)
{
    // The task is moved in, as it has a single owner, and the answer is set only once the dialog's
    // task completes. The shared pointer keeps the storage alive for as long as this coroutine may
    // still write to it.
    answer->emplace(co_await std::move(task));
}

class IssueTermsFlowTest : public testing::ProgramFixture
{
protected:
    void SetUp() override
    {
        signInTo(QString::fromUtf8(standin::kDemoMarket),
                 QString::fromUtf8(standin::kMarketOwnerMobile),
                 QString::fromUtf8(standin::kMarketOwnerPassword));
    }

    // Changes go through the program's own list controller and not straight to the repository, so
    // they take the way a change in the program takes.
    TreasuryAccountListController& accounts()
    {
        return program().read(treasuryAccountListControllerProvider.notifier());
    }
};

TEST_F(IssueTermsFlowTest, ThePickerOffersTheActiveAccountsOfTheServer)
{
    const std::vector<TreasuryAccount> before = testing::syncAwait(
        program().read(treasuryAccountRepositoryProvider)->listTreasuryAccounts());
    // An active bank account is wanted, because deactivating one that is already inactive would
    // prove nothing.
    const auto bank = std::find_if(before.begin(), before.end(), [](const TreasuryAccount& a) {
        return a.isActive && a.type == TreasuryAccountType::bank;
    });
    ASSERT_NE(bank, before.end());
    // The iterator points into the first list, which is left untouched, so the id and the name
    // stay valid down to the last check.
    testing::syncAwait(accounts().update(bank->id, {.name = bank->name, .isActive = false}));
    testing::syncAwait(accounts().create(
        {.type = TreasuryAccountType::cash, .name = QStringLiteral("صندوق دوم")}));

    // Read again after both changes: the new account has an id given by the server, and the
    // deactivated one must now drop out.
    std::vector<TreasuryAccount> active = testing::syncAwait(
        program().read(treasuryAccountRepositoryProvider)->listTreasuryAccounts());
    std::erase_if(active, [](const TreasuryAccount& a) { return !a.isActive; });
    // Sorted by id, since the picker's rows are compared in order. If ids 1, 2 and 5 exist and 2
    // is inactive, the names of 1 and 5 are expected, in that order.
    std::sort(active.begin(), active.end(),
              [](const TreasuryAccount& a, const TreasuryAccount& b) { return a.id < b.id; });
    // With fewer than two accounts the order would not be tested at all.
    ASSERT_GE(active.size(), 2u);
    QStringList expected;
    for (const TreasuryAccount& account : active)
        expected << account.name;

    // The purchase is built here and not stored by the test; the dialog gets it directly.
    Invoice purchase;
    purchase.id = 1;
    purchase.type = InvoiceType::purchase;
    purchase.total = 100'000;
    auto answer = std::make_shared<std::optional<std::optional<IssueTerms>>>();
    // Not awaited, because the dialog's task completes only when the dialog is answered, and the
    // test still has to click inside it.
    runDetached(answerInto(
        showDialogOf<IssueTermsDialog>(router().currentPage(), program(), purchase), answer));
    auto* full = inModal<QAbstractButton>(IssueTermsDialog::kFullKey);
    ASSERT_NE(full, nullptr);
    QTest::mouseClick(full, Qt::LeftButton, {}, full->rect().center());
    auto* field = inModal<TreasuryAccountPickerField>(IssueTermsDialog::kAccountKey);
    ASSERT_NE(field, nullptr);
    // The account field can exist before it is shown, so the test waits for it to appear after the
    // full option is pressed.
    ASSERT_TRUE(testing::driveUntil([&] { return field->isVisible(); }));
    auto* box = field->findChild<QWidget*>(AccountPickerFieldBase::kBoxObjectName);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());

    QStringList offered;
    ASSERT_TRUE(testing::driveUntil([&] {
        // Emptied on each try, so that rows gathered by an earlier try are not counted twice.
        offered.clear();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QStringLiteral("modal-barrier"))
                for (auto* sheet : top->findChildren<TreasuryAccountPickerSheet*>())
                    // The sheet's window sits inside the dialog's: count each row once.
                    if (sheet->window() == top)
                        for (int row = 0; row < sheet->list()->model()->rowCount(); ++row)
                            offered << sheet->list()->model()->index(row, 0).data().toString();
        return !offered.isEmpty();
    }));
    // Comparing whole lists catches a missing name, an extra one and a wrong order alike.
    EXPECT_EQ(offered, expected);
    EXPECT_FALSE(offered.contains(bank->name));
}

} // namespace
} // namespace orvane
