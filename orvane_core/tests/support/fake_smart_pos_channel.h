#pragma once

// A card terminal for tests: present or not, with a scripted answer per purchase reference, and
// a record of what it was asked and told.

#include "pos_terminal/sep_smart_pos_channel.h"

#include <QStringList>

#include <map>
#include <vector>

namespace orvane::testing {

class FakeSmartPosChannel final : public SepSmartPosChannel
{
public:
    explicit FakeSmartPosChannel(bool available = true) : available(available) {}

    QCoro::Task<bool> isAvailable() const override { co_return available; }
    // A reference without a scripted answer is one the terminal does not know.
    QCoro::Task<SepPurchaseResult> recover(QString resNum) const override
    {
        asked << resNum;
        const auto it = answers.find(resNum);
        if (it != answers.end())
            co_return it->second;
        SepPurchaseResult unknown;
        unknown.found = false;
        co_return unknown;
    }
    QCoro::Task<> acknowledge(QString resNum) const override
    {
        acknowledged << resNum;
        co_return;
    }
    // The page's answer by its place in the run (success when none is scripted).
    QCoro::Task<SepPrintResult> printBitmap(QByteArray png) const override
    {
        printed.push_back(png);
        const auto it = printAnswers.find(int(printed.size()) - 1);
        co_return it != printAnswers.end() ? it->second : SepPrintResult{true, std::nullopt};
    }

    static SepPurchaseResult charged(QString refNum)
    {
        SepPurchaseResult result;
        result.success = true;
        result.refNum = std::move(refNum);
        result.pan = QStringLiteral("603799******1234");
        result.terminalId = QStringLiteral("T-88");
        return result;
    }

    bool available;
    std::map<QString, SepPurchaseResult> answers;
    mutable QStringList asked;
    mutable QStringList acknowledged;
    std::map<int, SepPrintResult> printAnswers;
    mutable std::vector<QByteArray> printed;
};

} // namespace orvane::testing
