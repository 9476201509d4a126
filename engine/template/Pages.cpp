#include "engine/template/Pages.h"

#include "engine/template/Page.h"
#include "engine/objects/SubReportView.h"
#include "platform/core/Exception.h"

#include <algorithm>

namespace {
TnbSubReportView* AsSubReport(TnbView* view)
{
    return view && view->ObjectType == otSubReport ? dynamic_cast<TnbSubReportView*>(view) : nullptr;
}
} // namespace

TnbPages::~TnbPages()
{
    Clear();
}

TnbPage* TnbPages::Pages(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("Indice di lista fuori dai limiti (%1)").arg(index));
    return Items[size_t(index)];
}

int TnbPages::IndexOf(const TnbPage* page) const
{
    const auto it = std::find(Items.begin(), Items.end(), page);
    return it == Items.end() ? -1 : int(it - Items.begin());
}

void TnbPages::Clear()
{
    // Every page goes, so no subreport object needs to delete the page it shows: taking the whole
    // list first also makes links that name no page, their own page or a cycle harmless.
    std::vector<TnbPage*> pages;
    pages.swap(Items);
    for (TnbPage* page : pages)
        for (TnbView* view : page->Objects)
            if (TnbSubReportView* sub = AsSubReport(view))
                sub->Deleting = 1;
    for (TnbPage* page : pages)
        delete page;
}

TnbPage* TnbPages::Add()
{
    return Append(std::make_unique<TnbPage>(9, 0, 0, 0, Report));
}

TnbPage* TnbPages::Append(std::unique_ptr<TnbPage> page)
{
    Items.push_back(page.get());
    return page.release();
}

void TnbPages::Delete(int index)
{
    DeletePage(Pages(index));
}

void TnbPages::DeletePage(TnbPage* page)
{
    const int index = IndexOf(page);
    if (index < 0)
        return;

    // The pages that this page's subreport objects show go with it; they are known by identity
    // before any position changes.
    std::vector<TnbPage*> shown;
    for (TnbView* view : page->Objects) {
        TnbSubReportView* sub = AsSubReport(view);
        if (!sub || sub->Deleting)
            continue;
        sub->Deleting = 1;
        if (sub->PageIndex >= 0 && sub->PageIndex < Count() && Items[size_t(sub->PageIndex)] != page)
            shown.push_back(Items[size_t(sub->PageIndex)]);
    }

    Items.erase(Items.begin() + index);
    RepairLinks(index);
    delete page;
    for (TnbPage* other : shown)
        DeletePage(other);
}

void TnbPages::RepairLinks(int removedIndex)
{
    for (size_t p = 0; p < Items.size(); ++p) {
        TnbPage* page = Items[p];
        for (size_t i = 0; i < page->Objects.size();) {
            TnbSubReportView* sub = AsSubReport(page->Objects[i]);
            if (sub && sub->PageIndex == removedIndex && !sub->Deleting) {
                // It showed the removed page: it goes too, without deleting a page again.
                page->Objects.erase(page->Objects.begin() + ptrdiff_t(i));
                sub->Deleting = 1;
                delete sub;
                continue;
            }
            if (sub && sub->PageIndex > removedIndex)
                --sub->PageIndex;
            ++i;
        }
    }
}
