// The main of every test executable: an application object on the offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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

// Each failed check again after the run's summary: a log kept only by its end (CI keeps the last
// lines of a long run) then still says what failed and where, not only which case.
class FailureRecap : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        m_case = std::string(info.test_suite_name()) + "." + info.name();
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (result.failed())
            m_failures.push_back(m_case + " at " + (result.file_name() ? result.file_name() : "?") +
                                 ":" + std::to_string(result.line_number()) + "\n" +
                                 result.message());
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        if (m_failures.empty())
            return;
        // The first few: the rest of a cascade would push the cause out of the kept lines.
        constexpr std::size_t kShown = 4;
        std::fprintf(stdout, "\nWhat failed, again:\n");
        for (std::size_t i = 0; i < m_failures.size() && i < kShown; ++i)
            std::fprintf(stdout, "%s\n\n", m_failures[i].c_str());
        if (m_failures.size() > kShown)
            std::fprintf(stdout, "and %zu more checks\n", m_failures.size() - kShown);
        std::fflush(stdout);
    }

    std::string m_case;
    std::vector<std::string> m_failures;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIntValue("ORVANE_TEST_IDLE") == 1)
        ::testing::UnitTest::GetInstance()->listeners().Append(new IdleReport);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailureRecap);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("orvane-tests"));
    QApplication::setApplicationName(QStringLiteral("orvane-tests"));
    return RUN_ALL_TESTS();
}
