#pragma once

// A settings page following its controller: the controller's state drawn again on each change,
// the settings it read or stored put in the fields, its messages shown as snack bars, and its
// load as the page's first read and the error's retry.

#include "platform/ui/detached.h"
#include "widgets/kit/settings_page.h"

#include <QObject>
#include <QString>

namespace orvane {

// `applied` is the controller's signal carrying the settings read or stored, which `apply` puts
// in the fields; `render` draws the controller's state, once now and after each change.
template<typename Controller, typename Settings, typename Render, typename Apply>
void followSettingsController(SettingsPage* page, Controller* controller,
                              void (Controller::*applied)(const Settings&), Render render,
                              Apply apply)
{
    QObject::connect(controller, &Controller::stateChanged, page, render);
    QObject::connect(controller, applied, page, apply);
    QObject::connect(controller, &Controller::message, page,
                     [page](const QString& text) { page->showMessage(text); });
    page->startLoading([controller] { runDetached(controller->load()); });
    render();
}

} // namespace orvane
