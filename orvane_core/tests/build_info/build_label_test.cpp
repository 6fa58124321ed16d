/*
 * Checks the build label first as a plain function of version, build number and revision, then
 * through its provider. The provider tests replace the revision and the package information,
 * letting the latter arrive late or fail, to show that the label falls back to the revision alone.
 * The last test replaces nothing and compares the label with the values built into the program.
 */
#include "build_info/build_info.h"
#include "build_info/build_info_providers.h"
#include "platform/testing/sync_await.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvane {
namespace {

// An absent value and an empty one are separate cases that must give the same label.
struct LabelCase
{
    const char* name;
    std::optional<QString> version;
    std::optional<QString> buildNumber;
    QString expected;
};

class FormatBuildLabelTest : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(FormatBuildLabelTest, joinsVersionBuildAndRevision)
{
    const LabelCase& c = GetParam();
    EXPECT_EQ(formatBuildLabel(c.version, c.buildNumber, QStringLiteral("1a2b3c4d")), c.expected);
}

// A build number counts only beside a version: with an empty version, 57 is dropped and the
// revision stands alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatBuildLabelTest,
    ::testing::Values(
        LabelCase{"full", QStringLiteral("2.4.0"), QStringLiteral("57"),
                  QStringLiteral("2.4.0+57 \u00B7 1a2b3c4d")},
        LabelCase{"emptyBuildNumber", QStringLiteral("2.4.0"), QString(),
                  QStringLiteral("2.4.0 \u00B7 1a2b3c4d")},
        LabelCase{"noBuildNumber", QStringLiteral("2.4.0"), std::nullopt,
                  QStringLiteral("2.4.0 \u00B7 1a2b3c4d")},
        LabelCase{"emptyVersion", QString(), QStringLiteral("57"), QStringLiteral("1a2b3c4d")},
        LabelCase{"noVersion", std::nullopt, std::nullopt, QStringLiteral("1a2b3c4d")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildLabelProviderTest, isTheRevisionAloneUntilThePackageInformationArrives)
{
    // Running until the test restarts it at zero: waiting on a stopped timer does not wait.
    QTimer arrival;
    arrival.setSingleShot(true);
    arrival.start(std::chrono::hours(1));
    // Declared after the timer and so destroyed before it, as the override holds a reference to
    // the timer.
    ProviderContainer container({
        gitCommitProvider.overrideWithValue(QStringLiteral("1a2b3c4d")),
        packageInfoProvider.overrideWith(
            [&arrival](Ref&) -> QCoro::Task<std::optional<PackageInfo>> {
                co_await qCoro(&arrival).waitForTimeout();
                co_return PackageInfo{QStringLiteral("2.4.0"), QStringLiteral("57")};
            }),
    });
    QStringList seen;
    // Firing at once records the first label while the package information is still waiting.
    const Subscription sub = container.listen(
        buildLabelProvider, [&seen](const auto&, const QString& label) { seen << label; },
        FireImmediately::yes);

    // Restarted only after the listener has its first label, so the order of the two entries is
    // certain.
    arrival.start(0);
    testing::syncAwait(container.refresh(packageInfoProvider));
    testing::processEvents();

    EXPECT_EQ(seen, (QStringList{QStringLiteral("1a2b3c4d"),
                                 QStringLiteral("2.4.0+57 \u00B7 1a2b3c4d")}));
}

TEST(BuildLabelProviderTest, isTheRevisionAloneWhenThePackageInformationFails)
{
    ProviderContainer container({
        gitCommitProvider.overrideWithValue(QStringLiteral("1a2b3c4d")),
        packageInfoProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<PackageInfo>> {
            throw std::runtime_error("no package query");
            // Never reached, but it makes the lambda a coroutine. Without it the exception would
            // leave the call itself instead of being carried by the task.
            co_return std::nullopt;
        }),
    });
    EXPECT_EQ(container.read(buildLabelProvider), QStringLiteral("1a2b3c4d"));
}

TEST(BuildLabelProviderTest, theBuiltValuesMakeTheFullLabel)
{
    ProviderContainer container;
    const PackageInfo info = installedPackageInfo();
    // An empty version would shorten the label to the revision, and the comparison at the end
    // would not hold.
    ASSERT_FALSE(info.version.isEmpty());
    bool isNumber = false;
    // The flag also stays false for an empty build number.
    info.buildNumber.toLongLong(&isNumber);
    EXPECT_TRUE(isNumber) << info.buildNumber.toStdString();
    EXPECT_EQ(container.read(buildLabelProvider),
              info.version + QLatin1Char('+') + info.buildNumber + QStringLiteral(" \u00B7 ") +
                  builtGitCommit());
}

} // namespace
} // namespace orvane
