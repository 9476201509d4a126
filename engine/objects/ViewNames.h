#pragma once

#include <QHash>
#include <QString>

#include <cstddef>

class TnbReport;
class TnbView;

// The first free name of a class ("Memo1", "Memo2", ...) for each object made for a report,
// without searching every object for every candidate. The names the design pages hold are read
// once and kept; the next naming adds to them while the only change since is the last named
// object placed at the end of a page (and perhaps renamed). Any other change in the number of
// objects, and every name the engine itself gives (copying, loading), reads the names again.
class TnbViewNames {
public:
    QString FirstFree(const TnbReport& report, const QString& stem, const TnbView* view);
    // The names changed other than by FirstFree: they are read again at the next naming.
    void Invalidate() { FValid = false; }

private:
    bool OnlyLastAdded(const TnbReport& report, size_t objects);
    void ReadNames(const TnbReport& report);
    void Take(const QString& name);
    void Free(const QString& name);

    QHash<QString, int> FTaken;  // ASCII upper case -> objects holding the name
    QHash<QString, int> FNext;   // stem (upper case) -> every lower number is taken
    size_t FObjects = 0;         // objects on the pages when the last name was given
    const TnbView* FLast = nullptr;
    QString FLastName;
    bool FValid = false;
};
