#pragma once

// The party picker over a plain page, signed in to the demo supermarket on a stand-in server of
// its own, for the screenshot scenes of the pickers.

#include "auth/auth_controller.h"
#include "auth/auth_providers.h"
#include "platform/ui/detached.h"
#include "stand_in_scene.h"
#include "support/local_scope.h"
#include "support/typing.h"
#include "widgets/party_picker_sheet.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace orvane::screenshots {

class PartyPickerScene final : public StandInScene
{
public:
    static inline const QString kMarket = QStringLiteral("سوپرمارکت برادران رضایی");

    PartyPickerScene() : StandInScene(standin::kDemoMobile, standin::kDemoPassword, kMarket) {}

    static PartyPickerScene& of(QWidget* page) { return *static_cast<PartyPickerScene*>(page); }

    // Opens the picker over the page and waits for its first list.
    void open(bool suppliers = false)
    {
        runDetached(showPartyPickerSheet(this, container(), suppliers));
        wait([this] {
            PartyPickerSheet* sheet = picker();
            return sheet && !sheet->controller().state().loading;
        });
    }

    PartyPickerSheet* picker() const
    {
        auto* barrier = findChild<QDialog*>(QStringLiteral("modal-barrier"));
        return barrier ? barrier->findChild<PartyPickerSheet*>() : nullptr;
    }

    // Types into the search field and waits for the answer after the pause.
    void search(const QString& text)
    {
        PartyPickerSheet* sheet = picker();
        if (!sheet)
            return;
        auto* field = sheet->findChild<QLineEdit*>(PartyPickerSheet::kSearchKey);
        field->setFocus();
        testing::typeText(field, text);
        QElapsedTimer timer;
        timer.start();
        wait([&] { return timer.elapsed() > kPickerSearchPause.count() + 50; });
        wait([&] { return !sheet->controller().state().loading; });
    }

    // The keyboard in the list, two rows down.
    void walkTheList()
    {
        PartyPickerSheet* sheet = picker();
        if (!sheet)
            return;
        sheet->list()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sheet->list(), Qt::Key_Down);
        QTest::keyClick(sheet->list(), Qt::Key_Down);
    }

private:
};

} // namespace orvane::screenshots
