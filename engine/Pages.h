#pragma once

#include <memory>
#include <vector>

class TnbPage;
class TnbReport;

// The report's design pages in order; subreport objects refer to them by position.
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
    void Clear();
    // Appends a new A4 portrait page.
    TnbPage* Add();
    // Appends a page made elsewhere (the template reader, tests); the list owns it.
    TnbPage* Append(std::unique_ptr<TnbPage> page);
    void Delete(int index);

    TnbReport* Report;
    std::vector<TnbPage*> Items;
};
