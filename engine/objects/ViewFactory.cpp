/*
 * Keeps a fixed table of registered add-in object classes and builds report objects from a stored
 * type code. RegisterAddInObject appends entries in order, and CreateViewByType makes the built-in
 * kinds directly. Add-in codes are handed to a search of that table by class name. Every object it
 * makes is given the engine's active report as it stands at the time of the call.
 */
#include "engine/objects/ViewFactory.h"

#include "engine/objects/BandView.h"
#include "engine/EngineState.h"
#include "engine/objects/MemoView.h"
#include "engine/objects/PictureView.h"
#include "engine/objects/SubReportView.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Exception.h"

std::array<TnbAddInObjectInfo, kMaxAddInObjects> AddInObjects;
int AddInObjectCount = 0;

void RegisterAddInObject(const TnbViewClass& classRef, const QImage* buttonBitmap, const QString& buttonHint,
                         TnbObjEditorFormClass editorFormClass)
{
    // A 33rd registration throws before anything is written, so the count never passes 32 and
    // every index stays inside the array.
    if (AddInObjectCount >= kMaxAddInObjects)
        throw Exception(QStringLiteral("Impossibile registrare l'oggetto %1: la tabella degli oggetti avanzati è piena.")
                            .arg(classRef.ClassName));
    TnbAddInObjectInfo& entry = AddInObjects[size_t(AddInObjectCount)];
    entry.ClassRef = classRef;
    entry.ButtonBitmap = buttonBitmap;
    entry.ButtonHint = buttonHint;
    entry.EditorFormClass = editorFormClass;
    // The count rises only after every field is set, so each entry below it is complete.
    ++AddInObjectCount;
}

namespace {
std::unique_ptr<TnbView> CreateAddIn(const QString& className)
{
    TnbReport* report = Engine().ActiveReport;
    for (int i = 0; i < AddInObjectCount; ++i) {
        const TnbViewClass& cls = AddInObjects[size_t(i)].ClassRef;
        // Entries without a creation function are skipped. The first match wins, so a second
        // registration under the same name is never reached.
        if (cls.IsAssigned() && cls.ClassName == className) {
            std::unique_ptr<TnbView> view = cls.Create(report);
            view->ObjectType = otAddIn;
            return view;
        }
    }
    // No registered class matched: the user is shown the name, and EAbort leaves the caller
    // without an object.
    MessageBox(QStringLiteral("Oggetto non trovato : %1.\nUn componente avanzato presente nel report, \n"
                              "non è stato inserito nel programma che ne fa uso.")
                   .arg(className),
               QStringLiteral("Errore"), MB_ICONERROR);
    throw EAbort();
}
} // namespace

std::unique_ptr<TnbView> CreateViewByType(uint8_t typeCode, const QString& className)
{
    TnbReport* report = Engine().ActiveReport;
    switch (typeCode) {
    case otMemo:
        return std::make_unique<TnbMemoView>(report);
    case otPicture:
        return std::make_unique<TnbPictureView>(report);
    case otBand:
        return std::make_unique<TnbBandView>(report);
    case otSubReport:
        return std::make_unique<TnbSubReportView>(report);
    case otAddIn:
        return CreateAddIn(className);
    default:
        // Unknown codes give nullptr, which callers must check.
        return nullptr;
    }
}
