// The main of every test executable: an application object on the offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// ORVANE_TEST_IDLE=1 prints each case's wall and processor seconds ("idle <wall> <cpu> <case>"):
// a case whose wall time far exceeds its processor time waits on real time, which costs every
// run of the suite, CI's included.
class IdleReport : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_processor = processorSeconds();
        m_wall = std::chrono::steady_clock::now();
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - m_wall;
        std::fprintf(stderr, "idle %.3f %.3f %s.%s\n", wall.count(),
                     processorSeconds() - m_processor, info.test_suite_name(), info.name());
    }

    double m_processor = 0;
    std::chrono::steady_clock::time_point m_wall;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIntValue("ORVANE_TEST_IDLE") == 1)
        ::testing::UnitTest::GetInstance()->listeners().Append(new IdleReport);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("orvane-tests"));
    QApplication::setApplicationName(QStringLiteral("orvane-tests"));
    return RUN_ALL_TESTS();
}
