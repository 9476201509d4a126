/*
 * Resolves an "Owner.Component" path by first finding the owning container and then asking it for
 * the component by name. Containers are searched in this order: the screen's windows, then its
 * data modules, then data modules owned by any window. Every search compares names without regard
 * to ASCII case. The first two searches return their first match.
 */
#include "engine/data/ComponentPath.h"

#include "platform/core/Component.h"

namespace {
TComponent* FindContainer(const QString& ownerName)
{
    const TScreen& screen = TScreen::Instance();
    for (int i = 0; i < screen.FormCount(); ++i)
        if (SameTextAscii(screen.Forms(i)->Name(), ownerName))
            return screen.Forms(i);
    for (int i = 0; i < screen.DataModuleCount(); ++i)
        if (SameTextAscii(screen.DataModules(i)->Name(), ownerName))
            return screen.DataModules(i);
    // A data module that a window owns: the last one of that name wins.
    TComponent* found = nullptr;
    for (int i = 0; i < screen.FormCount(); ++i) {
        const TComponent* form = screen.Forms(i);
        for (int j = 0; j < form->ComponentCount(); ++j) {
            TComponent* c = form->Components(j);
            if (dynamic_cast<TDataModule*>(c) && SameTextAscii(c->Name(), ownerName))
                found = c;
        }
    }
    return found;
}
} // namespace

TComponent* FindComponentByPath(const QString& path)
{
    // Only the first dot splits the path, so "A.B.C" asks container "A" for component "B.C".
    const qsizetype dot = path.indexOf(u'.');
    const QString ownerName = dot < 0 ? QString() : path.left(dot);
    const QString componentName = dot < 0 ? path : path.mid(dot + 1);
    TComponent* container = FindContainer(ownerName);
    return container ? container->FindComponent(componentName) : nullptr;
}
