#pragma once

#include <memory>
#include <vector>

class TnbPage;
class TnbReport;
class TStream;

// The report's design pages in order; subreport objects refer to them by position, so removing
// a page renumbers the links past it and removes the subreport objects that showed it.
class TnbPages {
public:
    explicit TnbPages(TnbReport* report) : Report(report) {}
    ~TnbPages();
    TnbPages(const TnbPages&) = delete;
    TnbPages& operator=(const TnbPages&) = delete;

    int Count() const { return int(Items.size()); }
    // An index outside the list raises the list index error.
    TnbPage* Pages(int index) const;
    TnbPage* operator[](int index) const { return Pages(index); }
    int IndexOf(const TnbPage* page) const;
    // Frees every page; subreport objects on them delete nothing more.
    void Clear();
    // Appends a new A4 portrait page.
    TnbPage* Add();
    // Appends a page made elsewhere (tests, layouts); the list owns it.
    TnbPage* Append(std::unique_ptr<TnbPage> page);
    // Removes and frees the page at index, with the cascade of its subreport links.
    void Delete(int index);
    // The same for a page known by identity; a page no longer listed is left alone, so no page is
    // ever freed twice.
    void DeletePage(TnbPage* page);

    // The template body: preamble and records.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream);

    TnbReport* Report;
    std::vector<TnbPage*> Items; // owned

private:
    void RepairLinks(int removedIndex);
};
