#pragma once

// The sheets of a PDF file as an independent reader sees them: poppler's pdftotext gives each
// page's size in points and every word with its box.

#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

struct TPdfWord {
    QString Text;
    QRectF Box; // points, from the sheet's top-left corner
};

struct TPdfSheet {
    QSizeF Size; // points
    std::vector<TPdfWord> Words;

    // The box of the first word with that text; an empty box when there is none.
    QRectF Find(const QString& text) const
    {
        for (const TPdfWord& word : Words)
            if (word.Text == text)
                return word.Box;
        return {};
    }
};

// The sheets of the file, in order; none (with a failure) when the reader cannot read it.
inline std::vector<TPdfSheet> ReadPdfSheets(const QString& fileName)
{
    std::vector<TPdfSheet> sheets;
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), fileName, QStringLiteral("-")});
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils) cannot read " << fileName.toStdString() << ": "
                      << reader.readAllStandardError().toStdString();
        return sheets;
    }
    const QString html = QString::fromUtf8(reader.readAllStandardOutput());
    static const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (const QString& part : html.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch p = page.match(part);
        if (!p.hasMatch())
            continue;
        TPdfSheet sheet;
        sheet.Size = QSizeF(p.captured(1).toDouble(), p.captured(2).toDouble());
        for (auto it = word.globalMatch(part); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            sheet.Words.push_back({w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                                         QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

// The file's bytes; empty when it does not exist.
inline QByteArray FileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each sheet's words joined by blanks, as an independent reader sees them.
inline QStringList SheetTexts(const QString& file)
{
    QStringList sheets;
    for (const TPdfSheet& sheet : ReadPdfSheets(file)) {
        QStringList words;
        for (const TPdfWord& word : sheet.Words)
            words << word.Text;
        sheets << words.join(u' ');
    }
    return sheets;
}
