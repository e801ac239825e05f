// The advanced search's filter on 10,000 records: the rows' text built and applied to a
// memory set, and the same through the dialog, from OK to the filtered set.
//   cmake --preset release -B build/release-search
//   cmake --build build/release-search --target bench_advanced_search
//   build/release-search/bin/bench_advanced_search
#include "bench_dialog_window.h"
#include "data/mem_data_set.h"
#include "dialogs/as_dialog.h"
#include "dialogs/as_dialog_form.h"
#include "dialogs/as_search_filter.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kRecords = 10000;
// Twelve words, matching the index range 0 to 11 drawn in Items(); change both together.
const char* const Words[] = {"rose",  "tulip", "lily",   "orchid", "daisy", "peony",
                             "aster", "iris",  "dahlia", "poppy",  "lilac", "violet"};

// Made on the first call and not freed, so the pointer that the lookup field in Items() holds
// stays valid for the whole run.
TMemDataSet& Units() {
    static TMemDataSet* units = [] {
        auto* set = new TMemDataSet;
        set->AddField(QStringLiteral("Key"), TFieldType::ftString);
        set->AddField(QStringLiteral("Title"), TFieldType::ftString);
        set->Open();
        set->AppendRecord({"pc", "Piece"});
        set->AppendRecord({"bx", "Box"});
        return set;
    }();
    return *units;
}

// Items with a text, a number, a date, a flag and a looked-up unit.
TMemDataSet& Items() {
    // Both benchmarks share this one set, so each must leave it unfiltered for the next.
    static TMemDataSet* items = [] {
        auto* set = new TMemDataSet;
        set->AddField(QStringLiteral("Name"), TFieldType::ftWideString);
        set->AddField(QStringLiteral("Price"), TFieldType::ftFloat);
        set->AddField(QStringLiteral("Added"), TFieldType::ftDate);
        set->AddField(QStringLiteral("Active"), TFieldType::ftBoolean);
        set->AddField(QStringLiteral("Unit"), TFieldType::ftString)
            .SetLookup(&Units(), QStringLiteral("Key"), QStringLiteral("Title"));
        // The fixed seed repeats the same draws on each run, which keeps the `passed` counters
        // comparable between runs.
        std::mt19937 random(42);
        std::uniform_int_distribution<int> word(0, 11), cents(0, 9999), day(0, 60);
        std::vector<TRecord> rows;
        rows.reserve(kRecords);
        // Offsets of 0 to 60 days reach from 1 April to 31 May 2024, so the date searched for in
        // Rows(), 1 May, lies inside the range at offset 30.
        const QDate first(2024, 4, 1);
        // Flag and unit repeat every six rows: row 0 is inactive with "pc", row 1 active with
        // "bx", row 4 active with "pc". The row number at the end keeps the names distinct.
        for (int i = 0; i < kRecords; ++i)
            rows.push_back(
                {QStringLiteral("%1 %2 %3")
                     .arg(QLatin1String(Words[word(random)]), QLatin1String(Words[word(random)]))
                     .arg(i),
                 cents(random) / 100.0, first.addDays(day(random)), i % 3 != 0,
                 i % 2 ? QStringLiteral("bx") : QStringLiteral("pc")});
        set->LoadRecords(std::move(rows));
        return set;
    }();
    return *items;
}

// The first row has an empty conjunction because no condition stands before it; the later ones say
// how they join what precedes them.
QList<TAsSearchRowValue> Rows() {
    using enum TAsSearchValueKind;
    return {{{}, QStringLiteral("Name"), QStringLiteral("%A%"), svText, QStringLiteral("rose")},
            {QStringLiteral("AND"), QStringLiteral("Price"), QStringLiteral(">"), svDecimal, 25.5},
            {QStringLiteral("OR"), QStringLiteral("Added"), QStringLiteral("="), svDate,
             QDate(2024, 5, 1)},
            {QStringLiteral("AND"), QStringLiteral("Active"), QStringLiteral("="), svBoolean, true},
            {QStringLiteral("AND"), QStringLiteral("Unit"), QStringLiteral("="), svLookup,
             QStringLiteral("pc")}};
}

// Five rows of different kinds: the text built, parsed and applied to every record.
void BM_ApplyAdvancedFilter(benchmark::State& state) {
    TMemDataSet& items = Items();
    items.SetFilterOptions(TFilterOption::foCaseInsensitive);
    const QList<TAsSearchRowValue> rows = Rows();
    for (auto _ : state) {
        // Inside the loop, so that building the text from the rows is part of the measured time.
        items.SetFilter(BuildSearchFilter(rows));
        items.SetFiltered(true);
        benchmark::DoNotOptimize(items.RecordCount());
        // Switching the filter off is kept out of the time, and each pass then begins with an
        // unfiltered set.
        state.PauseTiming();
        items.SetFiltered(false);
        state.ResumeTiming();
    }
    // Applied once more after timing, only to read how many records pass.
    items.SetFiltered(true);
    state.counters["passed"] = items.RecordCount();
    items.SetFiltered(false);
}
BENCHMARK(BM_ApplyAdvancedFilter)->Unit(benchmark::kMillisecond);

// The dialog with four preset rows and a typed text: from OK to the set filtered by the
// text the caller is handed (the host's own going is not counted).
void BM_AdvancedSearchOkToFilteredSet(benchmark::State& state) {
    // Must come before the dialog is opened: the first call sets TAsDialog::ApplicationWindow, and
    // the host is searched for below this window.
    QWidget* window = BenchDialogWindow();
    TMemDataSet& items = Items();
    for (auto _ : state) {
        // A new preset for each pass; nothing here deletes it, as Autodispose is set.
        auto* preset = new TAsSearchParams;
        preset->Autodispose = true;
        for (const auto& [conjunction, field, comparison] :
             {std::tuple{"AND", "Name", "%A%"}, std::tuple{"AND", "Price", ">"},
              std::tuple{"OR", "Added", "="}, std::tuple{"AND", "Active", "="}}) {
            TAsSearchParam& row = preset->Add();
            row.aOperator = QString::fromLatin1(conjunction);
            row.FieldName = QString::fromLatin1(field);
            row.aEquals = QString::fromLatin1(comparison);
        }
        // Stays -1 if the callback does not run or is not accepted, which differs from a filter
        // that no record passes (0).
        int passed = -1;
        TAsDialog::ShowAdvancedSearch(QStringLiteral("Advanced Search"), &items, preset,
                                      [&](bool accepted, const QString& filter) {
                                          if (!accepted)
                                              return;
                                          // The text is replaced while the filter is off, so it is
                                          // SetFiltered(true) that puts the new one into effect.
                                          items.SetFiltered(false);
                                          items.SetFilter(filter);
                                          items.SetFiltered(true);
                                          passed = items.RecordCount();
                                      });
        // last() needs a list that is not empty, so the host must already exist when
        // ShowAdvancedSearch() returns. Each pass deletes its host, so none is left over from the
        // pass before.
        const auto hosts = window->findChildren<TInternalAsDialogForm*>();
        // Becomes null if closing destroys the host, which makes the `delete` below harmless in
        // that case.
        QPointer<TInternalAsDialogForm> host = hosts.last();
        host->findChild<QLineEdit*>(QStringLiteral("edtSearchRowName"))
            ->setText(QStringLiteral("rose"));
        // Started only after the dialog is built and the text typed, so neither is counted.
        QElapsedTimer clock;
        clock.start();
        host->CloseDialog(mrOk);
        // The library expects seconds: 1,500,000 ns become 0.0015, reported as 1.5 ms.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["passed"] = passed;
        items.SetFiltered(false);
        delete host;
    }
}
// The count is fixed because the library would otherwise repeat until enough manual time has added
// up, while the untimed opening of dialogs makes each pass far longer than its figure.
BENCHMARK(BM_AdvancedSearchOkToFilteredSet)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

// The window is made lazily inside a benchmark, by which time RunWidgetBenchmarks() has created
// the QApplication that widgets need.
int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
