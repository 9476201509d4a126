#pragma once

// Placeholder for the prepared pages until the metafile recorder lands. The build driver uses
// exactly: TnbEMFPages(TnbReport*), Count(), Clear(), Add(TnbPage*), HasMetafile(i),
// CloseCanvas(i) (frees the page's canvas when open, completing its metafile) and
// Reorder(order) (the page at position j receives output page order[j]).

#include <cstddef>
#include <vector>

class TnbPage;
class TnbReport;

class TnbEMFPages {
public:
    explicit TnbEMFPages(TnbReport* report) : Report(report) {}
    int Count() const { return int(Pages.size()); }
    bool HasMetafile(int) const { return true; }
    void CloseCanvas(int i) { Closed[std::size_t(i)] = true; }
    void Clear()
    {
        Pages.clear();
        Closed.clear();
    }
    void Add(TnbPage*)
    {
        Pages.push_back(int(Pages.size()));
        Closed.push_back(false);
    }
    void Reorder(const std::vector<int>& order)
    {
        std::vector<int> pages;
        for (int i : order)
            pages.push_back(Pages[std::size_t(i)]);
        Pages = pages;
    }

    TnbReport* Report;
    std::vector<int> Pages; // the build order of each page, for tests of the driver
    std::vector<bool> Closed;
};
