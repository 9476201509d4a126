/*
 * Keeps text lines, each paired with an untyped object pointer, in a vector of items, compared
 * ignoring case by CompareText. A sorted list keeps that order: Add places each line at the slot
 * Find returns, and IndexOf uses Find's binary search. SetSorted sorts once, when sorting is
 * switched on. Text and SetText turn the list into CR LF text and back.
 */
#include "platform/core/StringList.h"

#include <algorithm>

int TStringList::CompareText(const QString& a, const QString& b)
{
    // Names are nearly always ASCII, and case folding does no more to ASCII than lower its
    // capitals: that is done here, without the folding tables. At the first other character the
    // whole comparison goes to the full folding, so the answer is always its answer.
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t p = x[i].unicode(), q = y[i].unicode();
        if (p >= 0x80 || q >= 0x80)
            return QString::compare(a, b, Qt::CaseInsensitive);
        if (p >= u'A' && p <= u'Z')
            p += 32;
        if (q >= u'A' && q <= u'Z')
            q += 32;
        if (p != q)
            return int(p) - int(q);
    }
    if (a.size() == b.size())
        return 0;
    // With one string a prefix of the other, the shorter sorts first: "ab" before "abc".
    return a.size() < b.size() ? -1 : 1;
}

void TStringList::SetString(int i, const QString& s)
{
    FItems.at(size_t(i)).Text = s;
}

int TStringList::Add(const QString& s, void* object)
{
    int index = Count();
    if (!FSorted) {
        FItems.push_back(Item{s, object});
        return index;
    }
    // Find sets index to the insertion point whether or not s is present, so a duplicate goes
    // before the equal lines already there.
    Find(s, index);
    Insert(index, s, object);
    return index;
}

void TStringList::Overwrite(int i, QStringView s)
{
    QString& line = FItems.at(size_t(i)).Text;
    // Resizing and copying in place reuses the line's buffer when it is unshared and large enough,
    // instead of making a new string.
    line.resize(s.size());
    if (!s.isEmpty())
        std::copy(s.begin(), s.end(), line.data());
}

void TStringList::Insert(int i, const QString& s, void* object)
{
    // The clamp makes an index past either end prepend or append rather than fail; in a sorted
    // list Insert does not keep the order.
    FItems.insert(FItems.begin() + std::clamp(i, 0, Count()), Item{s, object});
}

void TStringList::Delete(int i)
{
    FItems.erase(FItems.begin() + i);
}

int TStringList::IndexOf(const QString& s) const
{
    if (FSorted) {
        int index;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareText(FItems[size_t(i)].Text, s) == 0)
            return i;
    return -1;
}

int TStringList::IndexOfObject(const void* object) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].Object == object)
            return i;
    return -1;
}

// On an empty list lo is 0 and hi is -1, so the loop is skipped and index becomes 0 with false.
bool TStringList::Find(const QString& s, int& index) const
{
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareText(FItems[size_t(mid)].Text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0)
                found = true; // keep searching left: the first of equal lines
        }
    }
    // lo ends at the first line not below s. For "a","b","b","c" and "B": mid 1 matches and hi
    // becomes 0, then mid 0 is below and lo becomes 1, so index is 1 and the result is true.
    index = lo;
    return found;
}

void TStringList::SetSorted(bool sorted)
{
    // Only turning sorting on sorts; turning it off leaves the lines in their current order.
    if (sorted && !FSorted)
        Sort();
    FSorted = sorted;
}

void TStringList::Sort()
{
    // A stable sort keeps lines that are equal ignoring case in their previous relative order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const Item& a, const Item& b) { return CompareText(a.Text, b.Text) < 0; });
}

QString TStringList::Text() const
{
    QString out;
    for (const Item& item : FItems) {
        out += item.Text;
        out += QStringLiteral("\r\n");
    }
    return out;
}

void TStringList::SetText(const QString& text)
{
    Clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    // CR, LF and CR LF each end one line, and a terminator at the very end adds no empty line:
    // "a\r\n\r\nb" gives "a", "" and "b", while "\n\r" counts as two line ends.
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        // Add places the lines in order when the list is sorted.
        Add(text.mid(start, end - start));
        if (end < n && text[end] == u'\r')
            ++end;
        if (end < n && text[end] == u'\n')
            ++end;
        start = end;
    }
}

QStringList TStringList::ToQStringList() const
{
    QStringList out;
    out.reserve(Count());
    for (const Item& item : FItems)
        out.append(item.Text);
    return out;
}
