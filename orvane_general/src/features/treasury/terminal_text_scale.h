#pragma once

// On a card terminal's small screen every text is drawn at 0.9 of its size. Attached to the
// root of the screens (and the window, so dialogs follow); does nothing anywhere else.
//
// Fonts are scaled as widgets are first polished: a widget's own font, or the root's for those
// that inherit it. A font a widget sets again after it was first shown keeps its set size.

#include "platform/providers/providers.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QFont;
class QWidget;

namespace orvane {

class TerminalTextScale : public QObject
{
    Q_OBJECT

public:
    static constexpr qreal kFactor = 0.9;

    // Lives as long as `root`.
    TerminalTextScale(ProviderContainer& container, QWidget* root);
    ~TerminalTextScale() override;

    // Also scales what lies under `root` (a window around the first root, for its dialogs).
    void cover(QWidget* root);
    bool isActive() const { return m_active; }

    static QFont scaled(const QFont& font);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activate();
    bool covers(const QWidget* widget) const;
    void scaleOnce(QWidget* widget);

    std::vector<QPointer<QWidget>> m_roots;
    Subscription m_available;
    bool m_active = false;
};

} // namespace orvane
