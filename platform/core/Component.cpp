/*
 * Keeps each component's owned children, its name's uniqueness among its siblings and two-way free
 * notifications, plus the program-wide list of windows and data modules. A component joins its
 * owner's list when it is constructed. When destroyed, it first notifies every linked component,
 * then either hands its children to an heir chosen by the handover or deletes them last first,
 * then leaves its owner and the screen. Lookups by name in an owner and in the screen both compare
 * with SameTextAscii, which folds only a-z.
 */
#include "platform/core/Component.h"

#include "platform/core/Exception.h"

#include <algorithm>

// Returns the input itself when it holds no lowercase ASCII letter. Otherwise it copies it and
// lowers each a-z by 32 from the first one found, so "Ab1c" becomes "AB1C". Accented and other
// non-ASCII letters stay as they are.
QString UpperAscii(const QString& text)
{
    // Names are mostly written in capitals already: those are shared, not copied.
    const qsizetype first = std::find_if(text.begin(), text.end(), [](QChar c) { return c >= u'a' && c <= u'z'; }) -
                            text.begin();
    if (first == text.size())
        return text;
    QString out = text;
    for (qsizetype i = first; i < out.size(); ++i)
        if (out[i] >= u'a' && out[i] <= u'z')
            out[i] = QChar(out[i].unicode() - 32);
    return out;
}

// Different lengths never match. Otherwise each pair of UTF-16 units is compared after folding a-z
// to A-Z, so "Edit1" equals "EDIT1" but "é" and "É" stay different.
bool SameTextAscii(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

// With an owner, the component goes to the end of the owner's list and takes it as FOwner, and
// that owner's destructor then deletes it.
TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

namespace {
// One handover, built on first use and shared by every component; an empty function means there is
// no handover.
TComponent::TOwnedHandOver& OwnedHandOver()
{
    static TComponent::TOwnedHandOver handOver;
    return handOver;
}
} // namespace

// Replaces any earlier handover; an empty function turns it off.
void TComponent::SetOwnedHandOver(TOwnedHandOver handOver)
{
    OwnedHandOver() = std::move(handOver);
}

TComponent::~TComponent()
{
    // Tell everyone who holds a reference, then free what this component owns, last first.
    SendFreeNotifications();
    // If the handover names an heir, the heir appends the whole list in its current order and
    // becomes each child's owner, so the delete loop below finds nothing.
    if (!FComponents.empty() && OwnedHandOver()) {
        if (TComponent* heir = OwnedHandOver()(FComponents)) {
            for (TComponent* c : FComponents)
                heir->InsertComponent(c);
            FComponents.clear();
        }
    }
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        FComponents.pop_back();
        // Detached before delete, so the child's destructor skips RemoveComponent on the vector
        // that this loop is emptying.
        c->FOwner = nullptr;
        delete c;
    }
    // Reached only for a component still owned, that is one deleted directly rather than by its
    // owner's loop.
    if (FOwner)
        FOwner->RemoveComponent(this);
    TScreen::Instance().Remove(this);
}

// An unchanged name returns at once. A non-empty name that another component of the same owner
// already has (ASCII case ignored) throws and keeps the old name. Empty names may repeat, and a
// component without an owner takes any name.
void TComponent::SetName(const QString& name)
{
    if (name == FName)
        return;
    if (FOwner && !name.isEmpty()) {
        TComponent* other = FOwner->FindComponent(name);
        if (other && other != this)
            throw Exception(QStringLiteral("Esiste già un componente chiamato %1").arg(name));
    }
    FName = name;
}

// A linear search in insertion order; the first match wins.
TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent* c : FComponents)
        if (SameTextAscii(c->FName, name))
            return c;
    return nullptr;
}

// Links both ways and never twice, so whichever of the two goes first tells the other. Null and
// self are ignored.
void TComponent::FreeNotification(TComponent* other)
{
    if (!other || other == this)
        return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), other) == FFreeNotifies.end())
        FFreeNotifies.push_back(other);
    if (std::find(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this) == other->FFreeNotifies.end())
        other->FFreeNotifies.push_back(this);
}

// Erases both directions; other is dereferenced, so it must not be null.
void TComponent::RemoveFreeNotification(TComponent* other)
{
    std::erase(FFreeNotifies, other);
    std::erase(other->FFreeNotifies, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::SendFreeNotifications()
{
    // Loops over a copy, because each partner's RemoveFreeNotification erases this component from
    // FFreeNotifies during the loop.
    const auto notifies = FFreeNotifies;
    for (TComponent* c : notifies) {
        c->Notification(this, opRemove);
        c->RemoveFreeNotification(this);
    }
}

void TComponent::InsertComponent(TComponent* component)
{
    // Does not remove the component from an earlier owner's list: the destructor's handover clears
    // its own list right after.
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* component)
{
    std::erase(FComponents, component);
    component->FOwner = nullptr;
}

TScreen& TScreen::Instance()
{
    static TScreen screen;
    return screen;
}

void TScreen::AddForm(TComponent* form)
{
    FForms.push_back(form);
}

void TScreen::AddDataModule(TComponent* module)
{
    FDataModules.push_back(module);
}

// Erases every occurrence from both lists; a component never added is ignored.
void TScreen::Remove(TComponent* component)
{
    std::erase(FForms, component);
    std::erase(FDataModules, component);
}

TComponent* TScreen::FindGlobalComponent(const QString& name) const
{
    // As for FindComponent: an empty name names no window, not the first unnamed one.
    if (name.isEmpty())
        return nullptr;
    // Windows are searched before data modules, so a window wins over a data module with the same
    // name.
    for (TComponent* c : FForms)
        if (SameTextAscii(c->Name(), name))
            return c;
    for (TComponent* c : FDataModules)
        if (SameTextAscii(c->Name(), name))
            return c;
    return nullptr;
}
