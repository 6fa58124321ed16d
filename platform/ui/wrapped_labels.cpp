/*
 * Widens a label's left margin by one space and records on the label both the room added and the
 * resulting margin. An application-wide filter finds word-wrapping labels as they are polished.
 * Each gets its own filter, which refits the room when the font changes.
 */
#include "platform/ui/wrapped_labels.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>

#include <cmath>

namespace orvane {
namespace {

const char* const kRoomProperty = "orvaneLineEndRoom";
const char* const kLeftProperty = "orvaneLineEndLeft";

// Adds a space of the label's font, whole pixels, to the label's own left margin: the one it was
// given, or the one a style's polish put back since.
void applyRoom(QLabel* label)
{
    const int room = int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(u' ')));
    QMargins margins = label->contentsMargins();
    const QVariant left = label->property(kLeftProperty);
    // A margin still equal to the recorded one includes the old room, which comes off first; any
    // other was set since and counts as the label's own. Own 4 with room 5 gives 9; a font needing
    // 7 then gives 9 - 5 + 7 = 11, not 16.
    const int own = left.isValid() && left.toInt() == margins.left()
                        ? margins.left() - label->property(kRoomProperty).toInt()
                        : margins.left();
    if (own + room == margins.left() && left.isValid())
        return;
    margins.setLeft(own + room);
    label->setProperty(kRoomProperty, room);
    label->setProperty(kLeftProperty, margins.left());
    label->setContentsMargins(margins);
}

class RoomKeeper final : public QObject
{
public:
    explicit RoomKeeper(QLabel* label) : QObject(label), m_label(label)
    {
        label->installEventFilter(this);
        applyRoom(label);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::FontChange)
            applyRoom(m_label);
        return false;
    }

private:
    QLabel* m_label;
};

class KeepOnPolish final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->wordWrap())
                keepRoomForLineEnds(label);
        return false;
    }
};

} // namespace

void keepRoomForLineEnds(QLabel* label)
{
    if (!label)
        return;
    // The property also marks that a RoomKeeper exists, so repeated polishes install no second
    // filter.
    if (label->property(kRoomProperty).isValid())
        applyRoom(label);
    else
        new RoomKeeper(label);
}

void wrappedLabelsKeepTheirLineEnds(QApplication& app)
{
    // QPointer clears when the application is destroyed, so a later one gets its own filter.
    static QPointer<QApplication> installedOn;
    if (installedOn == &app)
        return;
    installedOn = &app;
    app.installEventFilter(new KeepOnPolish(&app));
}

} // namespace orvane
