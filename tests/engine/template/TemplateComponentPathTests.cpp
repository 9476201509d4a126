#include "engine/data/ComponentPath.h"
#include "platform/core/Component.h"

#include <gtest/gtest.h>

namespace {
TComponent* Named(TComponent* component, const QString& name)
{
    component->SetName(name);
    return component;
}
} // namespace

TEST(TemplateComponentPath, FindsComponentsOfWindowsAndDataModulesIgnoringCase)
{
    TScreen& screen = TScreen::Instance();
    TComponent main;
    main.SetName("Main");
    screen.AddForm(&main);
    TComponent* clienti = Named(new TComponent(&main), "Clienti");
    // A data module that a window owns, twice under one name, and one the application made.
    TComponent* firstOwned = Named(new TDataModule(&main), "Dati");
    TComponent* inFirst = Named(new TComponent(firstOwned), "Ordini");
    TComponent other;
    other.SetName("Other");
    screen.AddForm(&other);
    TComponent* secondOwned = Named(new TDataModule(&other), "DATI");
    TComponent* inSecond = Named(new TComponent(secondOwned), "Ordini");
    TDataModule module;
    module.SetName("Archivio");
    screen.AddDataModule(&module);
    TComponent* articoli = Named(new TComponent(&module), "Articoli");

    struct Row {
        QString Path;
        TComponent* Expected;
    };
    const Row rows[] = {
        /* 0 */ {"Main.Clienti", clienti},
        /* 1 */ {"MAIN.clienti", clienti},
        /* 2 */ {"archivio.Articoli", articoli},
        /* 3 */ {"Dati.Ordini", inSecond},  // the last owned data module of that name
        /* 4 */ {"Main.Ordini", nullptr},   // only what the container itself owns
        /* 5 */ {"Clienti", nullptr},       // no owner part: a container without a name
        /* 6 */ {"Nessuno.Clienti", nullptr},
        /* 7 */ {"Main.", nullptr},
        /* 8 */ {"", nullptr},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(FindComponentByPath(rows[i].Path), rows[i].Expected) << "row " << i;
    (void)inFirst;
}
