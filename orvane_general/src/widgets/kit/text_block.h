#pragma once

// A widget that draws a text of its own, as tall as the text at the width it is given: it asks for
// its height by its width and may be narrowed to nothing, its text then cut or wrapped.

#include <QWidget>

namespace orvane {

class TextBlock : public QWidget
{
public:
    using QWidget::QWidget;

    bool hasHeightForWidth() const override { return true; }
    QSize minimumSizeHint() const override { return {0, 0}; }
};

} // namespace orvane
