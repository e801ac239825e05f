/*
 * Turns look-ups and template exchange into blocking HTTP requests and loads the JSON answers into
 * two record sets. Each public request takes the turn lock, copies the current settings, builds an
 * address and passes it to Execute, which waits in a local event loop and turns failures into
 * TException. GetData first asks for the field names, then uses them to shape the record set for
 * the real search. Both of these write to FResponseData, while templates have a set of their own.
 */
#include "rest_module.h"

#include "base/exception.h"
#include "data/data_set_json.h"
#include "data/templates_json.h"
#include "settings/app_settings.h"
#include "settings/data_set_json_text.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

const QByteArray RestAccept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
const QByteArray FormAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

// A query or form value: everything but the unreserved characters (and the comma that
// separates the search texts) is escaped, so a value can never add or change a parameter.
QByteArray Encoded(const QString& value) {
    // For example, "a&b,c d" becomes "a%26b,c%20d".
    return QUrl::toPercentEncoding(value, ",");
}

TServiceSettings FromAppSettings() {
    // The values must stay in the order of the fields of TServiceSettings. They are copied, so a
    // request under way keeps the settings it began with.
    const TAppSettings& settings = AppSettings();
    return {settings.URL(), settings.StoredProcedureName(), settings.StoredProcedureParamName(),
            settings.Username(), settings.Password()};
}

} // namespace

TRestModule::TRestModule(TSettingsSource settings, QObject* parent)
    : QObject(parent), FSettings(settings ? std::move(settings) : TSettingsSource(FromAppSettings)),
      FResponseData(std::make_unique<TMemDataSet>()),
      FTemplateResponseData(std::make_unique<TMemDataSet>()) {
    FResponseData->SetName(QStringLiteral("ResponseData"));
    FTemplateResponseData->SetName(QStringLiteral("TemplateResponseData"));
}

TRestModule::~TRestModule() = default;

QString TRestModule::BaseAddress(const QString& url) {
    if (url.startsWith(QLatin1String("https://")))
        return url;
    return QStringLiteral("http://") + url;
}

QUrl TRestModule::GetDataAddress(const TServiceSettings& settings, const QString& paramValue) {
    const QByteArray query = "ProcName=" + Encoded(settings.StoredProcedureName) +
                             "&ParamValue=" + Encoded(paramValue) +
                             "&ParamName=" + Encoded(settings.StoredProcedureParamName);
    return QUrl(BaseAddress(settings.URL) + QStringLiteral("/GetData?") +
                QString::fromLatin1(query));
}

QByteArray TRestModule::FormBody(const QString& document) {
    QByteArrayList pairs;
    // Splitting at the first "=" leaves later ones to be escaped as part of the value: the lines
    // "a=b=c" and "d" give "a=b%3Dc&d".
    for (const QString& line : document.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        pairs << (equals < 0 ? Encoded(line)
                             : Encoded(line.left(equals)) + '=' + Encoded(line.mid(equals + 1)));
    }
    return pairs.join('&');
}

// Sends one request and waits for its end. The statuses are tested before the reply's own error,
// because Qt also reports HTTP statuses from 400 up as errors and its text would hide the messages
// made here.
TRestModule::TAnswer TRestModule::Execute(const QUrl& address, const QByteArray& method,
                                          const QByteArray& accept, const QByteArray& body,
                                          const TServiceSettings& settings) {
    // A manager of its own on the calling thread: the call may come from any worker.
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setRawHeader("Accept", accept);
    request.setRawHeader("Accept-Charset", "utf-8, *;q=0.8");
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArray("application/x-www-form-urlencoded"));
    // Qt aborts the request when no data moves for this long; the reply then finishes with an
    // error, which ends the wait below and is thrown.
    request.setTransferTimeout(FTimeoutMs);
    int challenges = 0;
    connect(&manager, &QNetworkAccessManager::authenticationRequired, &manager,
            [&](QNetworkReply*, QAuthenticator* authenticator) {
                // Answered once; left unanswered, the reply ends with the 401.
                if (++challenges > 1)
                    return;
                authenticator->setUser(settings.Username);
                authenticator->setPassword(settings.Password);
            });
    // Declared after the manager, so the reply is destroyed before the manager that made it.
    std::unique_ptr<QNetworkReply> reply(method == "POST" ? manager.post(request, body)
                                                          : manager.get(request));
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and waiting for it would
    // never end.
    if (!reply->isFinished())
        loop.exec();

    TAnswer answer;
    // Without an HTTP answer, such as on a refused connection, the attribute is missing and the
    // status reads 0. Both status tests then pass and reply->error() decides.
    answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (answer.Status == 401)
        throw TException(QStringLiteral("Login failed"));
    if (answer.Status >= 400) {
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        throw TException(QStringLiteral("The service answered %1 %2: %3")
                             .arg(answer.Status)
                             .arg(reason, QString::fromUtf8(reply->readAll().left(200))));
    }
    if (reply->error() != QNetworkReply::NoError)
        throw TException(reply->errorString());
    answer.Body = reply->readAll();
    return answer;
}

QByteArray TRestModule::Fetch(const QUrl& address, const TServiceSettings& settings) {
    return Execute(address, "GET", RestAccept, {}, settings).Body;
}

QStringList TRestModule::GetFieldNames() {
    // The mutex is recursive because GetData calls this method while holding its own turn, and
    // InTurn callers hold it too.
    const std::lock_guard<std::recursive_mutex> turn(FTurn);
    const TServiceSettings settings = FSettings();
    // One empty value per parameter name: "" for one name, "," for two, ",," for three.
    const int names = int(settings.StoredProcedureParamName.split(QLatin1Char(',')).size());
    // Splitting an empty name list still gives one part, so the number of commas never falls below
    // 0.
    const QByteArray body =
        Fetch(GetDataAddress(settings, QString(names - 1, QLatin1Char(','))), settings);
    // Cleared after the fetch has succeeded: a failed request leaves the previous fields and
    // records in place.
    FResponseData->Close();
    FResponseData->ClearFields();
    LoadDataSetFromJson(*FResponseData, body);
    return FResponseData->FieldNames();
}

TMemDataSet& TRestModule::GetData(const QString& search) {
    const std::lock_guard<std::recursive_mutex> turn(FTurn);
    // This request also overwrites FResponseData, so the set is cleared again below. The names are
    // a copy and survive that.
    const QStringList names = GetFieldNames();
    const TServiceSettings settings = FSettings();
    FResponseData->Close();
    FResponseData->ClearFields();
    for (const QString& name : names)
        FResponseData->AddField(name, TFieldType::ftWideString, 1000);
    // The set has already been emptied here, so if this request throws, the earlier records are
    // gone and just the declared fields remain.
    LoadDataSetFromJson(*FResponseData, Fetch(GetDataAddress(settings, search), settings));
    return *FResponseData;
}

TMemDataSet& TRestModule::GetOnlineTemplates() {
    const std::lock_guard<std::recursive_mutex> turn(FTurn);
    const TServiceSettings settings = FSettings();
    const QByteArray body =
        Fetch(QUrl(BaseAddress(settings.URL) + QStringLiteral("/GetTemplates")), settings);
    // As in GetFieldNames, the old templates are dropped once the new answer is in hand.
    FTemplateResponseData->Close();
    FTemplateResponseData->ClearFields();
    LoadTemplatesFromJson(*FTemplateResponseData, body);
    return *FTemplateResponseData;
}

void TRestModule::PutOnlineTemplates(TDataSet& dataSet) {
    const std::lock_guard<std::recursive_mutex> turn(FTurn);
    const TServiceSettings settings = FSettings();
    const QString document = DataSetToJsonText(dataSet);
    // The document travels twice: whole, as the `templates` query value, and line by line in the
    // form body.
    const QUrl address(BaseAddress(settings.URL) + QStringLiteral("/PutTemplates?templates=") +
                       QString::fromLatin1(Encoded(document)));
    // A failed request still throws, so a normal return means the service answered without an
    // error status.
    Execute(address, "POST", FormAccept, FormBody(document), settings); // the answer is ignored
}
