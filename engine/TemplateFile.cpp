#include "engine/Report.h"

#include "platform/Exception.h"

#include <QFileInfo>

// Reading and writing the template format lives with the template storage; until a file can be
// read here, loading finds the file and refuses what it cannot read.
bool TnbReport::LoadFromFile(const QString& fileName)
{
    QString name = fileName;
    if (!name.contains(u'.'))
        name += QStringLiteral(".nbf");
    const QString qualified = Owner() ? Owner()->Name() + u'.' + Name() : Name();
    if (!QFileInfo::exists(name))
        throw Exception(QStringLiteral("Si è tentato di caricare da disco il report '%1'. \r\nMa il file '%2' è inesistente")
                            .arg(qualified, name));
    throw Exception(QStringLiteral("Formato del report non riconosciuto: %1").arg(name));
}
