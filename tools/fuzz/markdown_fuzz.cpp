// Feeds arbitrary bytes, read as UTF-8, to the markdown of announcements and release notes: the
// view builds its document from them and lays it out at a width, and the preview takes their
// plain text. Nothing may crash, and no input may take longer than the fuzzer's time limit (run
// with a short one): a paragraph of many short spans once took time quadratic in its length.
//
// Built with ORVANE_FUZZ=ON (clang) it is a libFuzzer target; built without, it is a plain
// program that runs the files it is given once each, so a finding can be replayed anywhere.

#include "platform/providers/providers.h"
#include "tools/fuzz/fuzz_support.h"
#include "widgets/orvane_markdown.h"

#include <QApplication>

namespace {

// The view needs an application; one, on the offscreen platform, for the whole run.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "orvane_markdown_fuzz";
    static char* argv[] = {name, nullptr};
    static const QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)application;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ensureApplication();
    static orvane::ProviderContainer container;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    orvane::OrvaneMarkdown view(container, text);
    view.heightForWidth(320);
    orvane::markdownToPlainText(text);
    return 0;
}

ORVANE_FUZZ_REPLAY_MAIN
