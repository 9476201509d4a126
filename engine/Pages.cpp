/*
 * Owns the report's design pages as raw pointers, and each page leaves the list before it is
 * freed.
 */
#include "engine/Pages.h"

#include "engine/Page.h"
#include "platform/Exception.h"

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

void TnbPages::Clear()
{
    // Each page leaves the list before it is freed, so a cascade never meets it again.
    while (!Items.empty()) {
        TnbPage* page = Items.front();
        Items.erase(Items.begin());
        delete page;
    }
}

TnbPage* TnbPages::Add()
{
    return Append(std::make_unique<TnbPage>(9, 0, 0, 0, Report));
}

TnbPage* TnbPages::Append(std::unique_ptr<TnbPage> page)
{
    // The pointer is stored before ownership is released, so if push_back throws, the unique_ptr
    // still frees the page.
    Items.push_back(page.get());
    return page.release();
}

void TnbPages::Delete(int index)
{
    // Pages checks the index first, so a bad index throws before anything is erased.
    TnbPage* page = Pages(index);
    Items.erase(Items.begin() + index);
    delete page;
}
