#include "widgets/build_info_label.h"

#include "build_info/build_info.h"
#include "build_info/build_info_providers.h"
#include "widgets/theme_application.h"

namespace orvane {

BuildInfoLabel::BuildInfoLabel(ProviderContainer& container, QWidget* parent) : QLabel(parent)
{
    setObjectName(kObjectName);
    setProperty("orvaneTone", QStringLiteral("variant"));
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A version and a revision id read left to right whatever the page's direction.
    setLayoutDirection(Qt::LeftToRight);

    QFont font = currentOrvaneTheme().font(TextRole::bodySmall);
    font.setFamilies({QStringLiteral("Roboto"), QStringLiteral("Segoe UI"),
                      QStringLiteral("SF Pro Text"), QStringLiteral("Helvetica Neue"),
                      QStringLiteral("Arial"), QStringLiteral("sans-serif")});
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    setFont(font);

    m_subscription = container.listen(
        buildLabelProvider,
        [this](const auto&, const QString& label) {
            setText(label);
            setAccessibleName(kAccessiblePrefix + label);
        },
        FireImmediately::yes);
}

} // namespace orvane
