// Record-set figures: applying a filter to a large memory set, walking it, loading JSON.
//   cmake --preset release && cmake --build --preset release --target bench_data_set
//   build/release/bin/bench_data_set

#include "data/data_set_json.h"
#include "data/mem_data_set.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Twelve words, matching the index range 0 to 11 drawn in MakeItems(); change both together.
const char* const Words[] = {"rose",  "tulip", "lily",   "orchid", "daisy", "peony",
                             "aster", "iris",  "dahlia", "poppy",  "lilac", "violet"};

// Each call starts from the same seed, so equal counts give equal rows, and the 10,000 rows of
// BM_LoadJson match the first 10,000 of Items().
std::vector<TRecord> MakeItems(int count) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> word(0, 11), qty(0, 20), cents(0, 9999);
    std::vector<TRecord> rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(QLatin1String(Words[word(random)]))
                                 .arg(QLatin1String(Words[word(random)]))
                                 .arg(i);
        // The values stand in the field order of DefineItems(). Row 0 gets ID 1 and category C0,
        // row 50 gets ID 51 and C0 again, so 100,000 rows put 2,000 in each of 50 categories.
        rows.push_back({QVariant::fromValue<qint64>(i + 1), name, cents(random) / 100.0,
                        QVariant::fromValue<qint64>(qty(random)),
                        QStringLiteral("C%1").arg(i % 50)});
    }
    return rows;
}

// Records carry no field names, so the order here must stay that of the values in MakeItems().
void DefineItems(TMemDataSet& ds) {
    ds.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    ds.AddField(QStringLiteral("Name"), TFieldType::ftWideString, 1000);
    ds.AddField(QStringLiteral("Price"), TFieldType::ftFloat);
    ds.AddField(QStringLiteral("Qty"), TFieldType::ftInteger);
    ds.AddField(QStringLiteral("Category"), TFieldType::ftWideString);
}

// Built on the first call and shared by the filter and walk benchmarks, which both switch the
// filter off before they end.
TMemDataSet& Items() {
    static TMemDataSet* ds = [] {
        auto* set = new TMemDataSet;
        DefineItems(*set);
        set->LoadRecords(MakeItems(100000));
        return set;
    }();
    return *ds;
}

// One LIKE, one comparison, one OR, applied to 100,000 records.
void BM_ApplyFilter(benchmark::State& state) {
    TMemDataSet& ds = Items();
    ds.SetFilterOptions(state.range(0) ? TFilterOptions(TFilterOption::foCaseInsensitive)
                                       : TFilterOptions());
    // Prices run from 0 to 99.99, so about half are above 50; quantities run from 0 to 20, so
    // about one in 21 is 7.
    ds.SetFilter(QStringLiteral("Name LIKE '%rose%' AND Price > 50 OR Qty = 7"));
    for (auto _ : state) {
        ds.SetFiltered(true);
        benchmark::DoNotOptimize(ds.RecordCount());
        // Kept out of the time, so that each measured pass turns the filter on from the unfiltered
        // state.
        state.PauseTiming();
        ds.SetFiltered(false);
        state.ResumeTiming();
    }
    // One more application after timing, only to count the records that pass.
    ds.SetFiltered(true);
    state.counters["passed"] = ds.RecordCount();
    ds.SetFiltered(false);
    state.SetLabel(state.range(0) ? "ignoring case" : "case-sensitive");
}
BENCHMARK(BM_ApplyFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Walking every visible record with Next, reading two fields of each.
void BM_WalkWithNext(benchmark::State& state) {
    TMemDataSet& ds = Items();
    // The filter options stay as an earlier benchmark left them. Names and pattern are all lower
    // case, so the same records pass either way.
    ds.SetFilter(QStringLiteral("Name LIKE '%rose%' AND Price > 50 OR Qty = 7"));
    ds.SetFiltered(state.range(0) != 0);
    // Looked up once, before the loop, so the walk does not pay for finding fields by name.
    TField& name = ds.FieldByName(QStringLiteral("Name"));
    TField& price = ds.FieldByName(QStringLiteral("Price"));
    for (auto _ : state) {
        qsizetype chars = 0;
        double sum = 0;
        // First() is needed on each pass because the previous one ended at Eof.
        for (ds.First(); !ds.Eof(); ds.Next()) {
            chars += name.AsString().size();
            sum += price.AsFloat();
        }
        // Without a use of both results the compiler could drop the reads being measured.
        benchmark::DoNotOptimize(chars);
        benchmark::DoNotOptimize(sum);
    }
    // Read before the filter goes off, so it counts the records actually walked.
    state.counters["records"] = ds.RecordCount();
    state.SetLabel(state.range(0) ? "filtered" : "all records");
    ds.SetFiltered(false);
}
BENCHMARK(BM_WalkWithNext)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A service answer of 10,000 item records into defined text fields.
void BM_LoadJson(benchmark::State& state) {
    // Numbers are written as text too, so with defined fields the numeric ones are loaded from
    // strings. The JSON is built once, outside the time.
    QJsonArray array;
    for (const TRecord& row : MakeItems(10000)) {
        QJsonObject item;
        item[QStringLiteral("ID")] = row[0].toString();
        item[QStringLiteral("Name")] = row[1].toString();
        item[QStringLiteral("Price")] = row[2].toString();
        item[QStringLiteral("Qty")] = row[3].toString();
        item[QStringLiteral("Category")] = row[4].toString();
        array.append(item);
    }
    const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    for (auto _ : state) {
        // A new set for each pass, so each load starts empty; making it, defining its fields and
        // freeing it are part of the time.
        TMemDataSet ds;
        if (state.range(0))
            DefineItems(ds);
        LoadDataSetFromJson(ds, json);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    // Total bytes over all passes, from which the library reports bytes per second.
    state.SetBytesProcessed(qint64(state.iterations()) * json.size());
    state.SetLabel(state.range(0) ? "defined fields" : "fields from the names");
}
BENCHMARK(BM_LoadJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

// No QApplication is made, as nothing here creates a widget.
BENCHMARK_MAIN();
