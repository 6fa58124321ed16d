#include "treasury/cheque_actions.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Actions = std::vector<ChequeAction>;

TEST(ChequeActionsTest, DirectionAndStatusGiveTheOfferedActions)
{
    struct Case
    {
        ChequeDirection direction;
        ChequeStatus status;
        Actions actions;
    };
    const ChequeDirection in = ChequeDirection::receivable;
    const ChequeDirection out = ChequeDirection::payable;
    const ChequeDirection unknown = ChequeDirection::unknown;
    const std::vector<Case> cases{
        {in,
         ChequeStatus::inHand,
         {ChequeAction::deposit, ChequeAction::transfer, ChequeAction::cancel}},
        {out, ChequeStatus::inHand, {ChequeAction::deposit, ChequeAction::cancel}},
        // Only a received cheque can be spent onwards.
        {unknown, ChequeStatus::inHand, {ChequeAction::deposit, ChequeAction::cancel}},
        {in, ChequeStatus::deposited, {ChequeAction::clear, ChequeAction::bounce}},
        {out, ChequeStatus::deposited, {ChequeAction::clear, ChequeAction::bounce}},
        {in, ChequeStatus::cleared, {}},
        {out, ChequeStatus::bounced, {}},
        {in, ChequeStatus::transferred, {}},
        {out, ChequeStatus::cancelled, {}},
        {in, ChequeStatus::unknown, {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(::testing::Message() << testCase.direction << " " << testCase.status);
        Cheque cheque;
        cheque.direction = testCase.direction;
        cheque.status = testCase.status;
        EXPECT_EQ(chequeAvailableActions(cheque), testCase.actions);
    }
}

TEST(ChequeActionsTest, OnlyTheDepositReadsDifferentlyForAnIssuedCheque)
{
    EXPECT_EQ(chequeActionLabel(ChequeAction::deposit, ChequeDirection::receivable),
              QStringLiteral("واگذاری به بانک"));
    EXPECT_EQ(chequeActionLabel(ChequeAction::deposit, ChequeDirection::payable),
              QStringLiteral("ارائه به بانک"));
    EXPECT_EQ(chequeActionLabel(ChequeAction::deposit, ChequeDirection::unknown),
              chequeActionLabel(ChequeAction::deposit, ChequeDirection::receivable));
    EXPECT_EQ(chequeActionDescription(ChequeAction::deposit, ChequeDirection::unknown),
              chequeActionDescription(ChequeAction::deposit, ChequeDirection::receivable));
    EXPECT_NE(chequeActionDescription(ChequeAction::deposit, ChequeDirection::payable),
              chequeActionDescription(ChequeAction::deposit, ChequeDirection::receivable));
    for (const ChequeAction action :
         {ChequeAction::clear, ChequeAction::bounce, ChequeAction::transfer, ChequeAction::cancel})
        EXPECT_EQ(chequeActionLabel(action, ChequeDirection::payable),
                  chequeActionLabel(action, ChequeDirection::receivable));
}

TEST(ChequeActionsTest, AFinishedChequeSaysWhyNothingIsOffered)
{
    EXPECT_EQ(chequeNoActionsText(ChequeStatus::cleared),
              QStringLiteral(
                  "این چک وصول شده و تغییر دیگری نمی‌پذیرد."));
    EXPECT_EQ(chequeNoActionsText(ChequeStatus::cancelled),
              QStringLiteral(
                  "این چک باطل شده و تغییر دیگری نمی‌پذیرد."));
    EXPECT_EQ(chequeNoActionsText(ChequeStatus::unknown),
              QStringLiteral("برای این چک اقدامی در دسترس نیست."));
}

} // namespace
} // namespace orvane
