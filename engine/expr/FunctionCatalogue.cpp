/*
 * Holds the lines the expression editor lists for the built-in functions, plus a process-wide list
 * that a host may extend with lines of the same form. The array is neither sorted nor in the order
 * the resolver tries functions. Its size is fixed by FunctionCatalogueCount, so a line added
 * without raising the count fails to compile, and fewer lines than the count leave null pointers
 * at the end. AVG, COUNT, MAX, MIN, SUM and PI appear here but not in the BuiltIns table of
 * Functions.cpp, so CallBuiltInFunction answers NotBuiltIn for them. The argument counts shown by
 * every other syntax match the counts CallBuiltInFunction demands, as in FILLSTR(<X>,<Y>) and
 * COPY(<X>,<Y>,<Z>). The order of those arguments follows the code too: POS searches <X> in <Y>,
 * and FILLSTR repeats <Y> <X> times. A reader splits each line at the first "=" and at each " |",
 * so none of the three parts may contain " |".
 */
#include "engine/expr/FunctionCatalogue.h"

// Each line: name, "=", category, " |", syntax, " |", description.
const char* const FunctionCatalogue[FunctionCatalogueCount] = {
    "AVG=Statistiche |AVG(<X>) |Restituiosce la media della serie <X>",
    "COUNT=Statistiche |COUNT() |Restituisce il numero di elementi della serie",
    "FORMATDATETIME=Conversione |FORMATDATETIME(<X>,<Y>) |Restituisce la data <Y> con il formato <X>",
    "FORMATFLOAT=Conversione |FORMATFLOAT(<X>,<Y>) |Restituisce il numero <Y> con il formato <X>",
    "LOWERCASE=Stringa |LOWERCASE(<X>) |Restituisce <X> in minuscolo",
    "MAX=Statistiche |MAX(<X>) |Restituisce il valore massimo della serie <X>",
    "MIN=Statistiche |MIN(<X>) |Restituisce il valore minimo della serie <X>",
    "NAMECASE=Stringa |NAMECASE(<X>) |Restituisce <X> in minuscolo eccetto che per il primo carattere in maiuscolo",
    "PHRASECASE=Stringa |PHRASECASE(<X>) |Restituisce <X> in minuscolo eccetto che per le iniziali di ogni parola contenuta nel testo",
    "STRTODATE=Conversione |STRTODATE(<X>) |Restituisce la data contenuta nella stringa <X>",
    "STRTOTIME=Conversione |STRTOTIME(<X>) |Restituisce l'orario contenuto nella stringa <X>",
    "SUM=Statistiche |SUM(<X>) |Restituisce la somma della serie <X>",
    "UPPERCASE=Stringa |UPPERCASE(<X>) |Restituisce <X> in maiuscolo",
    "NUMBERTOLETTER=Stringa |NUMBERTOLETTER(<X>) |Restituisce l'equivalente in lettere del numero <X>",
    "INT=Matematiche |INT(<X>) |Restituisce la parte intera del numero <X>",
    "FRAC=Matematiche |FRAC(<X>) |Resituisce la parte decimale del numero <X>",
    "ROUND=Matematiche |ROUND(<X>) |Restituisce il numero intero corrispondente all'arrotondamento si <X>",
    "STR=Stringa |STR(<X>) |Restituisce una stringa convertita dal numero <X>",
    "COPY=Stringa |COPY(<X>,<Y>,<Z>) |Restituisce una sotto-stringa copiata dalla stringa <X> a partire dalla posizione <Y> per <Z> caratteri",
    "IF=Logiche |IF(<X>,<Y>,<Z>) |Restituisce <Y> se l'espressione <X> è verificata altrimenti restituisce <Z>",
    "TRUNC=Matematiche |TRUNC(<X>) |Restituisce il numero intero corrispondente al troncamento di <X>",
    "ABS=Matematiche |ABS(<X>) |Restituisce il valore assoluto di <X>",
    "ARCTAN=Matematiche |ARCTAN(<X>) |Restituisce l'arcotangente di <X>",
    "COS=Matematiche |COS(<X>) |Restituisce il coseno di <X>",
    "EXP=Matematiche |EXP(<X>) |Restituisce l'esponenziale di <X>",
    "LN=Matematiche |LN(<X>) |Restituisce il logaritmo naturale di <X>",
    "PI=Matematiche |PI |Restituisce il valore di pigreco",
    "SIN=Matematiche |SIN(<X>) |Restituisce il seno di <X>",
    "SQR=Matematiche |SQR(<X>) |Restituisce il quadrato di <X>",
    "SQRT=Matematiche |SQRT(<X>) |Restituisce la radice quadrata di <X>",
    "POWER=Matematiche |POWER(<X>,<Y>) |Restituisce il numero equivalente a <X> elevato ad <Y>",
    "CEIL=Matematiche |CEIL(<X>) |Restituisce il numero intero corrispondente all'arrotondamento per eccesso di <X>",
    "FLOOR=Matematiche |FLOOR(<X>) |Restituisce il numero intero corrispondente all'arrotondamento per difetto di <X>",
    "POS=Stringa |POS(<X>,<Y>) |Restituisce il numero corrispondente alla posizione della sottostringa <X> nella stringa <Y>",
    "LENGTH=Stringa |LENGTH(<X>) |Restituisce la lunghezza della stringa <X>",
    "FILLSTR=Stringa |FILLSTR(<X>,<Y>) |Restituisce una stringa formata da un numero <X> di stringhe <Y>",
    "VAL=Matematiche |VAL(<X>) |Restituisce la conversione numerica di <X>",
    "MONEY=Valuta |MONEY(<X>) |Restituisce una stringa contenente il numero <X> formattato come valuta nel sistema corrente",
    "EURO=Valuta |EURO(<X>) |Restituisce una stringa contenente il numero <X> formattato come euro",
    "MONEYTOEURO=Valuta |MONEYTOEURO(<X>) |Restituisce una stringa contenente il numero <X> convertito dalla moneta corrente in euro e formattato",
    "EUROTOMONEY=Valuta |EUROTOMONEY(<X>) |Restituisce una stringa contenente il numero <X> convertito da euro alla moneta corrente e formattato",
    "MONEYTOEUROVAL=Valuta |MONEYTOEUROVAL(<X>) |Restituisce il numero <X> convertito dalla moneta corrente in euro",
    "EUROTOMONEYVAL=Valuta |EUROTOMONEYVAL(<X>) |Restituisce il numero <X> convertito da euro alla moneta corrente",
};

// Returns a reference to one shared list, not a copy, so lines a host appends here are seen by
// every later caller.
TStringList& ExtraFunctionDescriptions()
{
    // A function-local static is built on first use and lives until the process ends. It starts
    // empty, so the editor lists only the fixed catalogue until a host adds lines.
    static TStringList list;
    return list;
}
