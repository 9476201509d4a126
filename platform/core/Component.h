#pragma once

#include "platform/core/Persistent.h"

#include <QString>

#include <functional>
#include <vector>

// A component with an owner that frees it, a name unique among its owner's components, and free
// notifications for components that keep references to it.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const QString& Name() const { return FName; }
    virtual void SetName(const QString& name);
    TComponent* Owner() const { return FOwner; }
    virtual QString ClassName() const { return QStringLiteral("TComponent"); }

    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int i) const { return FComponents.at(size_t(i)); }
    // Finds an owned component by name, ignoring the case of ASCII letters.
    TComponent* FindComponent(const QString& name) const;

    // Asks to be told (Notification with opRemove) when other is destroyed.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

    // Set while the component's properties are being read from a form resource.
    bool Loading() const { return FLoading; }
    void SetLoading(bool loading) { FLoading = loading; }
    // Called when a form resource has been read whole.
    virtual void Loaded() { FLoading = false; }

    // Asked as a component is freed, before what it owns goes: work still running on one of
    // those components (a job that the host's events interrupted) may name a new owner that takes
    // them all over, and frees them once that work has ended.
    using TOwnedHandOver = std::function<TComponent*(const std::vector<TComponent*>& owned)>;
    static void SetOwnedHandOver(TOwnedHandOver handOver);

protected:
    enum TOperation { opInsert, opRemove };
    virtual void Notification(TComponent* component, TOperation operation);
    // Tells everyone who holds a reference that this component goes, and forgets them.
    void SendFreeNotifications();

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    QString FName;
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    bool FLoading = false;
};

// Tells whether a component has been freed meanwhile: work that lets the host's events run (a
// modal loop, pending messages) finds out before it touches the component again.
class TFreeWatch : public TComponent {
public:
    explicit TFreeWatch(TComponent* watched) { FreeNotification(watched); }
    bool Freed = false;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove)
            Freed = true;
    }
};

bool SameTextAscii(const QString& a, const QString& b);
// Folds only a-z: names compare as the stored formats wrote them, whatever the locale.
QString UpperAscii(const QString& text);

// A non-visual container of components (datasets and the like) that the application creates.
class TDataModule : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TDataModule"); }
};

// An event that only names its sender.
using TNotifyEvent = std::function<void(TComponent* sender)>;

// The application's windows and data modules in creation order, for lookups by
// "Window.Component" names.
class TScreen {
public:
    static TScreen& Instance();

    void AddForm(TComponent* form);
    void AddDataModule(TComponent* module);
    void Remove(TComponent* component);

    int FormCount() const { return int(FForms.size()); }
    TComponent* Forms(int i) const { return FForms.at(size_t(i)); }
    int DataModuleCount() const { return int(FDataModules.size()); }
    TComponent* DataModules(int i) const { return FDataModules.at(size_t(i)); }

    // A window or data module by name, ignoring ASCII case (the platform's FindGlobalComponent).
    TComponent* FindGlobalComponent(const QString& name) const;

private:
    std::vector<TComponent*> FForms;
    std::vector<TComponent*> FDataModules;
};
