/*
 * Switches a page's stack between the faces that the page has built and stored here.
 */
#include "widgets/kit/read_faces.h"

#include <QLabel>
#include <QStackedWidget>

namespace orvane {

void ReadFaces::showLoading() const
{
    show(loading);
}

void ReadFaces::showError(const QString& message) const
{
    // An empty message still replaces the text of an earlier failure.
    if (errorMessage)
        errorMessage->setText(message);
    show(error);
}

bool ReadFaces::showsError() const
{
    return stack->currentWidget() == error;
}

void ReadFaces::show(QWidget* face) const
{
    stack->setCurrentWidget(face);
}

} // namespace orvane
