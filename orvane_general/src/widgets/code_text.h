#pragma once

// Codes and numbers as rows and labels show them: each isolated so it reads left to right inside
// right-to-left text (isolatedCode), and a text too long for its room cut with an ellipsis, never
// into what stands beside it.

#include "formatting/isolated_code.h"

#include <QString>
#include <Qt>

class QFontMetrics;
class QLabel;
class QPainter;
class QRect;

namespace orvane {

// `text` as it fits in `width`: whole, or cut with an ellipsis where `mode` says; an isolate the
// cut leaves open is closed after it, so what follows keeps its order.
QString elidedToWidth(const QString& text, const QFontMetrics& metrics, int width,
                      Qt::TextElideMode mode = Qt::ElideRight);

// Draws `text` on one line inside `rect` in the painter's font and layout direction, aligned by
// `alignment` (leading or trailing, and vertically): cut with an ellipsis when it does not fit.
void drawElidedText(QPainter* painter, const QRect& rect, Qt::Alignment alignment,
                    const QString& text, Qt::TextElideMode mode = Qt::ElideRight);

// A label of a code or number alone (a phone, a national id) reads left to right on its own, and
// would stand at the far side of a right-to-left column: it starts where the column's texts start.
void alignAtColumnStart(QLabel* label);

// From now on the label shows `text` cut with an ellipsis to its room at every resize, and the
// whole text as its tooltip while cut; text() gives what is shown. Call again for a new text.
void showElided(QLabel* label, const QString& text, Qt::TextElideMode mode = Qt::ElideRight);

} // namespace orvane
