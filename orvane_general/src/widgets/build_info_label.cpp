#include "widgets/build_info_label.h"

#include "build_info/build_info.h"
#include "build_info/build_info_providers.h"
#include "widgets/theme_application.h"

#include <QCoreApplication>
#include <QTextLayout>

#include <future>
#include <mutex>

namespace orvane {
namespace {

QFont labelFont()
{
    QFont font = currentOrvaneTheme().font(TextRole::bodySmall);
    font.setFamilies({QStringLiteral("Roboto"), QStringLiteral("Segoe UI"),
                      QStringLiteral("SF Pro Text"), QStringLiteral("Helvetica Neue"),
                      QStringLiteral("Arial"), QStringLiteral("sans-serif")});
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

std::future<void>& preparation()
{
    static std::future<void> running;
    return running;
}

} // namespace

BuildInfoLabel::BuildInfoLabel(ProviderContainer& container, QWidget* parent) : QLabel(parent)
{
    setObjectName(kObjectName);
    setProperty("orvaneTone", QStringLiteral("variant"));
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A version and a revision id read left to right whatever the page's direction.
    setLayoutDirection(Qt::LeftToRight);

    setFont(labelFont());

    m_subscription = container.listen(
        buildLabelProvider,
        [this](const auto&, const QString& label) {
            setText(label);
            setAccessibleName(kAccessiblePrefix + label);
        },
        FireImmediately::yes);
}

void BuildInfoLabel::prepareFont(ProviderContainer& container)
{
    // What it works out is kept for the whole process.
    static std::once_flag once;
    std::call_once(once, [&container] {
        const QString text = container.read(buildLabelProvider);
        const QFont font = labelFont();
        // Rebuilt on the worker from its description: a font caches its engines in data it
        // shares with its copies, which two threads must not fill at once.
        const QString description = font.toString();
        const QStringList families = font.families();
        const qreal spacing = font.letterSpacing();
        // A thread of its own, gone once done, and with it the fonts it loaded for itself.
        preparation() = std::async(std::launch::async, [text, description, families, spacing] {
            QFont font;
            font.fromString(description);
            font.setFamilies(families);
            font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
            QTextLayout layout(text, font);
            QTextOption option;
            option.setTextDirection(Qt::LeftToRight);
            layout.setTextOption(option);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
        });
        // Over before the application takes its font database down.
        qAddPostRoutine([] { preparation().wait(); });
    });
}

} // namespace orvane
