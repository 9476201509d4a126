#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QImage;
class TComponent;
class TnbObjEditorForm;
class TnbReport;
class TnbView;

// An object class as the add-in table keeps it: its class name and the creation operation that
// makes an object of it for a report (the class's virtual constructor).
struct TnbViewClass {
    QString ClassName;
    std::unique_ptr<TnbView> (*Create)(TnbReport* report) = nullptr;

    bool IsAssigned() const { return Create != nullptr; }
};

template <class T> TnbViewClass ViewClassOf(const QString& className)
{
    return {className, [](TnbReport* report) -> std::unique_ptr<TnbView> { return std::make_unique<T>(report); }};
}

// The editor dialog class of an add-in object: the designer creates it with its owner. The
// engine itself never calls it.
using TnbObjEditorFormClass = TnbObjEditorForm* (*)(TComponent* owner);

// One entry of the add-in object table.
struct TnbAddInObjectInfo {
    TnbViewClass ClassRef;
    TnbObjEditorFormClass EditorFormClass = nullptr;
    const QImage* ButtonBitmap = nullptr; // the registering unit keeps and frees it
    QString ButtonHint;
};

constexpr int kMaxAddInObjects = 32;

// The process-wide table, filled while the units start; the used entries come first.
extern std::array<TnbAddInObjectInfo, kMaxAddInObjects> AddInObjects;
extern int AddInObjectCount;

// Appends an entry. A registration past the table's 32 entries is refused with an error.
void RegisterAddInObject(const TnbViewClass& classRef, const QImage* buttonBitmap, const QString& buttonHint,
                         TnbObjEditorFormClass editorFormClass);

// A new object for the type code and, for add-in objects (code 10), the class name, compared
// with case; it belongs to the engine's active report. Codes that name no class give none. An
// add-in class that is not registered is told to the user and raises EAbort.
std::unique_ptr<TnbView> CreateViewByType(uint8_t typeCode, const QString& className);
