#pragma once

#include "data/mem_data_set.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// What the back-office client needs to know of the settings, read anew for every request.
struct TServiceSettings {
    QString URL; // host[:port][/path]; "https://…" is used as given
    QString StoredProcedureName;
    QString StoredProcedureParamName; // names separated by commas
    QString Username;
    QString Password;
};

// The client of the back-office web service: item look-up through a remote procedure,
// the item field names, and the templates kept on the service.
//
// Every call is synchronous and runs its own request loop on the calling thread, so it is
// made from a worker thread. Calls from several threads take turns; they share the record
// sets, which the module owns: read them within InTurn, before the next call.
//
// When the service answers 401, the stored user name and password answer the challenge
// once; a second 401 fails with "Login failed". A service that asks for nothing never sees
// the credentials. An HTTP error status fails with a message naming it.
class TRestModule : public QObject {
    Q_OBJECT
public:
    using TSettingsSource = std::function<TServiceSettings()>;
    // A source that always gives `settings` (a tool's command line, not the settings file).
    static TSettingsSource FixedSettings(TServiceSettings settings) {
        // Each call hands out the same settings again, so it copies them.
        // NOLINTNEXTLINE(performance-no-automatic-move)
        return [settings = std::move(settings)] {
            return settings;
        };
    }

    // Without a source, the application settings are read.
    explicit TRestModule(TSettingsSource settings = {}, QObject* parent = nullptr);
    ~TRestModule() override;

    // The names of the item fields, in field order (the service answers an all-empty
    // search with records carrying them).
    QStringList GetFieldNames();
    // The item records matching `search` (the search texts joined with commas), every
    // field a text of the names GetFieldNames gives.
    TMemDataSet& GetData(const QString& search);
    // The templates kept on the service.
    TMemDataSet& GetOnlineTemplates();
    // Publishes the templates of `dataSet` (the local template table).
    void PutOnlineTemplates(TDataSet& dataSet);

    TMemDataSet& ResponseData() { return *FResponseData; }
    TMemDataSet& TemplateResponseData() { return *FTemplateResponseData; }

    // Where requests go: "http://" + URL, or URL itself when it starts with "https://".
    static QString BaseAddress(const QString& url);
    // The address of a GetData request, each value percent-encoded as a value.
    static QUrl GetDataAddress(const TServiceSettings& settings, const QString& paramValue);
    // The form body of a publish: each document line encoded as a form value (a line
    // holding "=" as name and value around its first "="), joined with "&".
    static QByteArray FormBody(const QString& document);
    // Runs `use` on this client while no other call of it runs, on any thread: an answer
    // set is read whole before the next call replaces it. Every call takes the same turn.
    template <typename F> decltype(auto) InTurn(F&& use) {
        const std::lock_guard<std::recursive_mutex> turn(FTurn);
        return std::forward<F>(use)(*this);
    }

    // Per request; tests shorten it.
    void SetTimeoutMs(int milliseconds) { FTimeoutMs = milliseconds; }

private:
    struct TAnswer {
        int Status = 0;
        QByteArray Body;
    };
    TAnswer Execute(const QUrl& address, const QByteArray& method, const QByteArray& accept,
                    const QByteArray& body, const TServiceSettings& settings);
    QByteArray Fetch(const QUrl& address, const TServiceSettings& settings);

    TSettingsSource FSettings;
    std::unique_ptr<TMemDataSet> FResponseData;
    std::unique_ptr<TMemDataSet> FTemplateResponseData;
    int FTimeoutMs = 30000;
    std::recursive_mutex FTurn;
};
