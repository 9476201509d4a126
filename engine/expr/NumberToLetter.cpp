/*
 * Spells a currency amount in Italian words. NumberToLetter formats the amount with CurrToStr,
 * strips the sign and splits the text at the settings' decimal separator. Each digit run goes to
 * WholeNumberWords, which builds the words three digits at a time from the NumberWords tables. The
 * leading zeros of the decimals are spelled one by one, before the rest of the decimals is read as
 * a whole number.
 */
#include "engine/expr/NumberToLetter.h"

#include "platform/core/Exception.h"
#include "platform/locale/Locale.h"

namespace NumberWords {
const char* const Units[20] = {"",        "uno",         "due",      "tre",         "quattro",
                               "cinque",  "sei",         "sette",    "otto",        "nove",
                               "dieci",   "undici",      "dodici",   "tredici",     "quattordici",
                               "quindici", "sedici",     "diciassette", "diciotto", "diciannove"};
const char* const Tens[10] = {"", "", "venti", "trenta", "quaranta", "cinquanta", "sessanta", "settanta", "ottanta", "novanta"};
// Groups of three digits: thousands, millions, billions, thousands of billions, millions of
// billions. Thousands of billions read "milamiliardi" in the plural, so that two thousand
// billion ("duemilamiliardi") does not read like two billion ("duemiliardi").
const char* const Singular[6] = {"", "mille", "unmilione", "unmiliardo", "millemiliardi", "unmilionedimiliardi"};
const char* const Plural[6] = {"", "mila", "milioni", "miliardi", "milamiliardi", "milionidimiliardi"};
const char* const Zero = "zero";
const char* const Hundred = "cento";
const char* const Comma = "virgola";
const char* const Minus = "meno ";
} // namespace NumberWords

namespace {

using namespace NumberWords;

// Reads c as an ASCII digit, so '7' gives 7.
int Digit(QChar c)
{
    return c.unicode() - u'0';
}

// The words of a run of decimal digits, group by group from the units up; no blank between groups.
QString WholeNumberWords(const QString& digits)
{
    // Rounds up to whole groups: 4 digits make 2 groups and 3 make 1. More than six groups (over
    // 18 digits) have no words in Singular and Plural, so they fail.
    const qsizetype groups = (digits.size() + 2) / 3;
    if (groups > 6)
        throw EConvertError(QStringLiteral("Numero troppo grande per essere scritto in lettere"));
    QString words;
    for (qsizetype g = 0; g < groups; ++g) {
        const qsizetype end = digits.size() - 3 * g;
        const qsizetype begin = std::max<qsizetype>(end - 3, 0);
        // Each group is padded to three digits on the left, so the top group of "1234" is "001",
        // with h 0, t 0 and u 1.
        const QString group = digits.mid(begin, end - begin).rightJustified(3, u'0');
        const int h = Digit(group[0]), t = Digit(group[1]), u = Digit(group[2]);
        const int value = h * 100 + t * 10 + u;
        QString w;
        // A group of value one above the units takes its singular word alone: "1234" gives "mille"
        // + "duecentotrentaquattro", never "unomila".
        if (g > 0 && value == 1) {
            w = QLatin1String(Singular[g]);
        } else {
            // A tens digit of 1 reads as a single word from Units 10 to 19: "15" gives "quindici".
            if (t == 1) {
                w = QLatin1String(Units[10 + u]);
            } else if (value == 0 && g == groups - 1) {
                w = QLatin1String(Zero);
            } else {
                // "venti" + "uno" is "ventuno"; the empty tens word of 0 and 1 has nothing to lose.
                QString tens = QLatin1String(Tens[t]);
                // "ottanta" + "otto" likewise becomes "ottantotto".
                if ((u == 1 || u == 8) && !tens.isEmpty())
                    tens.chop(1);
                w = tens + QLatin1String(Units[u]);
            }
            // Hundreds go in front of the tens and units. A hundreds digit of 1 gives "cento"
            // alone, and 2 to 9 prepend their unit word, so 3 gives "trecento".
            if (h == 1)
                w.prepend(QLatin1String(Hundred));
            else if (h >= 2)
                w.prepend(QLatin1String(Units[h]) + QLatin1String(Hundred));
            // The plural follows the group's own words: 2 in the thousands group gives "duemila".
            if (g > 0 && value != 0)
                w += QLatin1String(Plural[g]);
        }
        // Groups are walked from the units up, so each new group goes in front of the words so
        // far.
        words.prepend(w);
    }
    return words;
}

} // namespace

QString NumberToLetter(TCurrency amount, const TFormatSettings& fs)
{
    // The digits come from CurrToStr with the same settings, so the separator searched below is
    // the one this text uses.
    QString text = CurrToStr(amount, fs);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    QString fractionWords;
    QString integerPart = text;
    const qsizetype separator = text.indexOf(fs.DecimalSeparator);
    if (separator >= 0) {
        integerPart = text.left(separator);
        QString fraction = text.mid(separator + 1);
        // Each leading zero of the decimals is spelled on its own, since the rest is read as a
        // whole number: "12,05" gives "dodici virgola zero cinque".
        while (fraction.startsWith(u'0')) {
            fractionWords += QLatin1String(Zero) + u' ';
            fraction.remove(0, 1);
        }
        if (!fraction.isEmpty())
            fractionWords += WholeNumberWords(fraction);
    }
    QString words = WholeNumberWords(integerPart);
    if (!fractionWords.isEmpty())
        words += u' ' + QLatin1String(Comma) + u' ' + fractionWords;
    if (negative)
        words.prepend(QLatin1String(Minus));
    return words;
}
