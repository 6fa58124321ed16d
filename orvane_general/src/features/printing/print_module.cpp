#include "features/printing/print_module.h"

#include "platform/modules/image_modules.h"

#include <QLoggingCategory>

// Defined where the module is linked in; in the application image it stays null and the module
// is loaded instead. Hidden, so the image's link settles it and its symbol table never names it.
extern "C" __attribute__((weak, visibility("hidden"))) const orvane::PrintModule*
orvane_print_module();

namespace orvane {
namespace {

Q_LOGGING_CATEGORY(lcPrinting, "orvane.printing")

} // namespace

const PrintModule* printModule()
{
    static const PrintModule* const module =
        imageModule(orvane_print_module, "libapp_printing.so", "orvane_print_module", lcPrinting(),
                    "documents cannot be read:");
    return module;
}

std::unique_ptr<PdfPages> readPdf(const QByteArray& bytes)
{
    const PrintModule* module = printModule();
    return module ? std::unique_ptr<PdfPages>(module->readPdf(bytes)) : nullptr;
}

} // namespace orvane
