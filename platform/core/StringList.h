#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

// A list of text lines, each with an object reference, with the platform's semantics: a sorted
// list keeps its lines in order ignoring case and finds them by binary search.
class TStringList {
public:
    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    const QString& operator[](int i) const { return FItems.at(size_t(i)).Text; }
    const QString& Strings(int i) const { return FItems.at(size_t(i)).Text; }
    void SetString(int i, const QString& s);
    void* Objects(int i) const { return FItems.at(size_t(i)).Object; }
    void SetObject(int i, void* object) { FItems.at(size_t(i)).Object = object; }

    // Adds a line (at its sorted place when Sorted) and returns its index.
    int Add(const QString& s, void* object = nullptr);
    int Add(QString&& s, void* object = nullptr)
    {
        if (FSorted)
            return Add(std::as_const(s), object);
        FItems.push_back(Item{std::move(s), object});
        return Count() - 1;
    }
    void Insert(int i, const QString& s, void* object = nullptr);
    void Delete(int i);
    void Clear() { FItems.clear(); }
    // Makes the list count lines long: new lines are empty, lines beyond it are dropped.
    void SetCount(int count) { FItems.resize(size_t(std::max(count, 0))); }
    // Sets line i to s in the storage the line already has, when it is its own and large
    // enough (s must not point into line i itself).
    void Overwrite(int i, QStringView s);
    void Assign(const TStringList& other) { FItems = other.FItems; }
    // Exchanges the lines (not the sorting) with other's, without copying them.
    void SwapLines(TStringList& other) { FItems.swap(other.FItems); }

    // Exact search in an unsorted list, case-insensitive binary search in a sorted one;
    // an unsorted list compares ignoring case too, as the platform does.
    int IndexOf(const QString& s) const;
    int IndexOfObject(const void* object) const;
    // Binary search of a sorted list: true when found; index is where s is or would go.
    bool Find(const QString& s, int& index) const;

    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted);
    void Sort();

    QString Text() const; // lines joined by CR LF, each line terminated
    void SetText(const QString& text);
    QStringList ToQStringList() const;

    static int CompareText(const QString& a, const QString& b);

private:
    struct Item {
        QString Text;
        void* Object = nullptr;
    };
    std::vector<Item> FItems;
    bool FSorted = false;
};
