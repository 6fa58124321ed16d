#pragma once

// A widget's events seen by a function, for the small reactions a widget needs from another one
// (Enter pressing a button, a label eliding as it resizes) without a filter class of their own.

#include <QEvent>
#include <QObject>

class QWidget;

#include <functional>
#include <initializer_list>

namespace orvane {

// `react` sees every event of `watched` before it, for as long as `watched` lives; answering
// true keeps an event from it.
void hookEvents(QObject* watched, std::function<bool(QEvent*)> react);

// `react` runs whenever `watched` is told one of `changes` (a new palette from a theme change,
// say), just before `watched` itself sees it.
void onChanges(QObject* watched, std::initializer_list<QEvent::Type> changes,
               std::function<void()> react);
// What paints in the theme's colours paints again when a theme change brings a new palette.
void onPaletteChange(QObject* watched, std::function<void()> react);
// Assistive technology is told of `widget` whenever it appears, as a live region would be.
void announceWhenShown(QWidget* widget);

} // namespace orvane
