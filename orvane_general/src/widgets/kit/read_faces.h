#pragma once

// The faces of a page, or a part of one, that reads what it shows first: a stack showing its
// loading, its failure (with the failure's message where it tells one) or its content. Each page
// builds the faces in its own looks; these keep them and switch between them.

#include <QString>

class QLabel;
class QStackedWidget;
class QWidget;

namespace orvane {

struct ReadFaces
{
    QStackedWidget* stack = nullptr;
    QWidget* loading = nullptr;
    QWidget* error = nullptr;
    QLabel* errorMessage = nullptr;

    void showLoading() const;
    // Puts `message` on the failure's face, when it has a line for one, and shows the face.
    void showError(const QString& message = {}) const;
    bool showsError() const;
    void show(QWidget* face) const;
};

} // namespace orvane
