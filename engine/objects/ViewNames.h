#pragma once

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>

class TnbReport;
class TnbView;

// An object's name. Every change of it is counted, per name and for all names together, so that
// the names new objects take notice a rename of any object without reading every name again at
// each naming.
class TnbViewName {
public:
    TnbViewName() = default;
    TnbViewName(const TnbViewName& other) : FText(other.FText) {}
    TnbViewName& operator=(const TnbViewName& other) { return *this = other.FText; }
    TnbViewName& operator=(const QString& name)
    {
        FText = name;
        ++FChanges;
        ++FAllChanges;
        return *this;
    }

    operator const QString&() const { return FText; }
    const QString& Text() const { return FText; }

    // Assignments to this name, and to every name of the process.
    uint64_t Changes() const { return FChanges; }
    static uint64_t AllChanges() { return FAllChanges; }

    friend bool operator==(const TnbViewName& a, const TnbViewName& b) { return a.FText == b.FText; }
    friend bool operator==(const TnbViewName& a, const QString& b) { return a.FText == b; }

private:
    QString FText;
    uint64_t FChanges = 0;
    static inline uint64_t FAllChanges = 0;
};

// The first free name of a class ("Memo1", "Memo2", ...) for each object made for a report,
// without searching every object for every candidate. The names the design pages hold are read
// once and kept; the next naming adds to them while the only changes since are the last named
// object placed at the end of a page and renames of that object alone. A rename of any other
// object, any other change in the number of objects, and every name the engine itself gives
// (copying, loading) read the names again.
class TnbViewNames {
public:
    // Gives view the first name of stem followed by a number that no object of the report's
    // design pages bears.
    void GiveFirstFree(const TnbReport& report, const QString& stem, TnbView& view);
    // The names changed in a way that must be read again at the next naming.
    void Invalidate() { FValid = false; }

private:
    bool OnlyLastAdded(const TnbReport& report, size_t objects);
    bool LastPlaced(const TnbReport& report) const;
    void ReadNames(const TnbReport& report);
    void Take(const QString& name);
    void Free(const QString& name);

    QHash<QString, int> FTaken;  // ASCII upper case -> objects holding the name
    QHash<QString, int> FNext;   // stem (upper case) -> every lower number is taken
    size_t FObjects = 0;         // objects on the pages when the last name was given
    const TnbView* FLast = nullptr;
    QString FLastName;
    uint64_t FLastChanges = 0;   // of the last named object's name, when it was named
    uint64_t FAllChanges = 0;    // of every name, then
    bool FValid = false;
};
