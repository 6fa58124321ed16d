#pragma once

class QLayout;
class QWidget;

namespace orvane {

// Hides a widget that is being replaced and deletes it once control returns to the event loop
// (it may be the sender of the signal being handled); its key goes at once, so a lookup by key
// finds only its successor.
void discardLater(QWidget* widget);

// Empties a layout whose widgets are being replaced: every item goes now, every widget (those of
// nested layouts too) as
// `discardLater` lets it go. Hidden at once, since a deferred delete may wait for an outer turn
// of the event loop and a rebuild often runs inside one of the widgets' own clicks.
void clearLayout(QLayout* layout);

} // namespace orvane
