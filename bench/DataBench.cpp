/*
 * Benchmarks the data layer: it writes and reads the XML data packet of a generated customer
 * table, opens packets with very many fields against a plain Qt XML scan of the same bytes, and
 * walks a report dataset over the table with and without a filter. Each benchmark builds its input
 * before the timed loop, so only the operation itself is measured. Throughput is reported per
 * record or per field.
 */
#include "engine/data/DataLookup.h"
#include "engine/data/Dataset.h"
#include "engine/expr/Expr.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"

#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

namespace {
// The demonstration's customer table with n records.
std::unique_ptr<TClientDataSet> Customers(int n)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(QStringLiteral("Cognome"), ftString, 50);
    ds->FieldDefs().Add(QStringLiteral("Nome"), ftString, 50);
    ds->FieldDefs().Add(QStringLiteral("CS"), ftString, 16);
    ds->FieldDefs().Add(QStringLiteral("BarCode"), ftString, 12);
    ds->FieldDefs().Add(QStringLiteral("N"), ftInteger);
    ds->CreateDataSet();
    for (int i = 0; i < n; ++i) {
        ds->Append();
        // Every surname carries a non-ASCII character, so that character goes through both writing
        // and reading.
        ds->Fields(0)->SetAsString(QStringLiteral("Cognomè %1").arg(i));
        ds->Fields(1)->SetAsString(QStringLiteral("Nome %1").arg(i));
        ds->Fields(2)->SetAsString(QStringLiteral("RSSMRA80A01H501U"));
        // 800000000000 plus i stays twelve digits for these table sizes, which matches the field's
        // size of 12.
        ds->Fields(3)->SetAsString(QStringLiteral("%1").arg(800000000000LL + i));
        ds->Fields(4)->SetValue(i);
        ds->Post();
    }
    return ds;
}

void BM_DataPacketWrite(benchmark::State& state)
{
    auto ds = Customers(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        // The packet is regenerated on each pass; bytes keeps the size of the last one for the
        // counter.
        const QByteArray xml = ds->XMLData();
        bytes = xml.size();
        benchmark::DoNotOptimize(xml.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_DataPacketWrite)->Arg(10000);

void BM_DataPacketRead(benchmark::State& state)
{
    // The packet is built once from a temporary table, so the loop times only parsing.
    const QByteArray xml = Customers(int(state.range(0)))->XMLData();
    for (auto _ : state) {
        TDataPacket packet = DataPacket::Read(xml, QStringLiteral("bench"));
        benchmark::DoNotOptimize(packet.Rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DataPacketRead)->Arg(10000);

// A table of range(0) integer fields and one record, as a wide export writes it.
QByteArray WidePacket(int fields)
{
    // Only Campo0 gets a value in the single row; the cost comes from the field list.
    QByteArray xml = "<DATAPACKET><METADATA><FIELDS>";
    for (int i = 0; i < fields; ++i)
        xml += "<FIELD attrname=\"Campo" + QByteArray::number(i) + "\" fieldtype=\"i4\"/>";
    return xml + "</FIELDS></METADATA><ROWDATA><ROW Campo0=\"1\"/></ROWDATA></DATAPACKET>";
}

// Reading and opening a table of many fields; the time per field should not grow with their
// number. The floor is Qt's reader walking the same text.
void BM_WidePacketOpen(benchmark::State& state)
{
    const QByteArray xml = WidePacket(int(state.range(0)));
    for (auto _ : state) {
        // A fresh dataset on each pass means field creation is timed together with parsing.
        TClientDataSet ds;
        ds.SetXMLData(xml);
        ds.Open();
        benchmark::DoNotOptimize(ds.FieldCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WidePacketOpen)->Arg(5000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_WidePacketXmlFloor(benchmark::State& state)
{
    const QByteArray xml = WidePacket(int(state.range(0)));
    for (auto _ : state) {
        QXmlStreamReader reader(xml);
        qint64 elements = 0;
        while (!reader.atEnd())
            elements += reader.readNext() == QXmlStreamReader::StartElement;
        benchmark::DoNotOptimize(elements);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WidePacketXmlFloor)->Arg(40000)->Unit(benchmark::kMillisecond);

// A report dataset's run over the table, as a data band walks it; range(1) 1 adds a filter
// that keeps every other record.
void BM_ReportDatasetRun(benchmark::State& state)
{
    auto table = Customers(int(state.range(0)));
    TnbDBDataSet ds;
    ds.SetDataSet(table.get());
    if (state.range(1)) {
        ds.Filter = QStringLiteral("N mod 2 = 0");
        ds.Filtered = true;
        // The handler resolves bare field names in the filter to the current record's integer; a
        // call with arguments, or a name that matches no field, leaves value unchanged. It is
        // registered under &ds and removed after the loop.
        SetExpressionHandler(
            [](const QString& name, const QStringList* arguments, Variant& value) {
                TDataSet* dataSet = nullptr;
                TField* field = nullptr;
                if (!arguments)
                    FindFieldInCurrentBand(name, dataSet, field);
                if (field)
                    value = Variant(int32_t(field->AsInteger()));
            },
            &ds);
    }
    int64_t records = 0;
    for (auto _ : state) {
        // BeginRun and EndRun bracket each pass, as a band run would. With the filter on, records
        // counts only the kept half, while the item rate still counts every record in the table.
        ds.BeginRun();
        for (ds.First(); !ds.Eof(); ds.Next())
            ++records;
        ds.EndRun();
    }
    RemoveExpressionHandler(&ds);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    benchmark::DoNotOptimize(records);
}
BENCHMARK(BM_ReportDatasetRun)->Args({10000, 0})->Args({10000, 1});
} // namespace
