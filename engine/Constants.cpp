/*
 * Defines the display names of the band types, indexed like TnbBandType, and the special
 * variables' display names beside their expression tokens. The two variable tables share one
 * index; the null token at index 1 pairs with the expression entry.
 */
#include "engine/Constants.h"

const std::array<const char*, 22> kBandTypeNames = {
    "Titolo report",              // 0
    "Piè di pagina report",       // 1
    "Instestazione pagina",       // 2
    "Piè di pagina",              // 3
    "Intestazione principale",    // 4
    "Dati principali",            // 5
    "Piè di pagina principale",   // 6
    "Intestazione dettagli",      // 7
    "Dati dettagli",              // 8
    "Piè di pagina dettagli",     // 9
    "Intestazione sottodettagli", // 10
    "Dati sottodettagli",         // 11
    "Piè di pagina sottodettagli",// 12
    "Copertura (Sfondo)",         // 13
    "Intestazione colonna",       // 14
    "Piè di pagina colonna",      // 15
    "Intestazione gruppo",        // 16
    "Piè di pagina gruppo",       // 17
    "Intestazione Tabella",       // 18
    "Dati Tabella",               // 19
    "Piè di pagina Tabella",      // 20
    "Nessuna",                    // 21
};

const std::array<const char*, 9> kSpecialVarNames = {
    "N° pagina", "Espressione", "Data", "Ora", "N° linea", "N° linea continuo", "N° colonna", "N° linea corrente",
    "Totale Pagine",
};

// A caller must check the token for null before using it.
const std::array<const char*, 9> kSpecialVars = {
    "PAGE#", nullptr, "DATE", "TIME", "LINE#", "LINETHROUGH#", "COLUMN#", "CURRENT#", "TOTALPAGES",
};
