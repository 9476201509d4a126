#include "engine/objects/ViewNames.h"

#include "engine/template/Page.h"
#include "engine/template/Pages.h"
#include "engine/Report.h"
#include "engine/objects/View.h"
#include "platform/core/Component.h"

namespace {

size_t CountObjects(const TnbReport& report)
{
    size_t n = 0;
    for (const TnbPage* page : report.Pages->Items)
        n += page->Objects.size();
    return n;
}

// The number after a stem ("Memo12" -> 12); 0 when the name is not the stem and a number.
int NumberAfter(const QString& upperName, const QString& upperStem)
{
    if (upperName.size() <= upperStem.size() || !upperName.startsWith(upperStem))
        return 0;
    bool ok = false;
    const int n = QStringView(upperName).mid(upperStem.size()).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

} // namespace

void TnbViewNames::GiveFirstFree(const TnbReport& report, const QString& stem, TnbView& view)
{
    const size_t objects = report.Pages ? CountObjects(report) : 0;
    if (!report.Pages || !OnlyLastAdded(report, objects))
        ReadNames(report);
    const QString upperStem = UpperAscii(stem);
    int n = FNext.value(upperStem, 1);
    while (FTaken.value(upperStem + QString::number(n)) > 0)
        ++n;
    FNext.insert(upperStem, n + 1);
    const QString name = stem + QString::number(n);
    Take(name);
    view.Name = name;
    FObjects = objects;
    FLast = &view;
    FLastName = name;
    FLastChanges = view.Name.Changes();
    FAllChanges = TnbViewName::AllChanges();
    FValid = true;
}

bool TnbViewNames::OnlyLastAdded(const TnbReport& report, size_t objects)
{
    if (!FValid || objects != FObjects + 1 || !LastPlaced(report))
        return false;
    // Every rename since, if any, must be of the last named object: the counts say so without
    // reading another name.
    const uint64_t lastRenames = FLast->Name.Changes() - FLastChanges;
    if (TnbViewName::AllChanges() - FAllChanges != lastRenames)
        return false;
    if (lastRenames > 0) {
        Free(FLastName);
        Take(FLast->Name);
    }
    return true;
}

bool TnbViewNames::LastPlaced(const TnbReport& report) const
{
    // Pointers are only compared: the last named object is read only once found on a page.
    for (const TnbPage* page : report.Pages->Items)
        if (!page->Objects.empty() && page->Objects.back() == FLast)
            return true;
    return false;
}

void TnbViewNames::ReadNames(const TnbReport& report)
{
    FTaken.clear();
    FNext.clear();
    if (report.Pages)
        for (const TnbPage* page : report.Pages->Items)
            for (const TnbView* v : page->Objects)
                Take(v->Name);
}

void TnbViewNames::Take(const QString& name)
{
    ++FTaken[UpperAscii(name)];
}

void TnbViewNames::Free(const QString& name)
{
    const QString upper = UpperAscii(name);
    const auto taken = FTaken.find(upper);
    if (taken == FTaken.end() || --taken.value() > 0)
        return;
    FTaken.erase(taken);
    // The freed number lowers the first free one of its stem.
    for (auto it = FNext.begin(); it != FNext.end(); ++it)
        if (const int n = NumberAfter(upper, it.key()); n > 0 && n < it.value())
            it.value() = n;
}
