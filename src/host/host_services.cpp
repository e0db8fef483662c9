/*
 * Keeps the session state that screens read and announces changes to it through one signal. Login
 * data enters through applyLogin, which reads the whole answer before feeding it to the ordinary
 * setters. Server changes all end in useServer, which keeps the address fields, the list index and
 * the suite connection in step.
 */
#include "host/host_services.h"

#include "host/error_path.h"
#include "host/net_connection.h"
#include "rpc/variant.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>

namespace host {

namespace {

// Counts runs of mask characters, not single characters: "9.99.999;1;_" is cut at the first
// semicolon to "9.99.999", which gives 3. A backslash ends the run and skips the character after
// it, so an escaped "0" is a literal and opens no level.
int countLevels(const QString& mask)
{
    const QString body = mask.section(QLatin1Char(';'), 0, 0);
    int levels = 0;
    bool inGroup = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        const bool maskChar = QStringLiteral("09#LlAaCc").contains(c);
        if (c == QLatin1Char('\\')) {
            ++i;
            inGroup = false;
            continue;
        }
        if (maskChar && !inGroup)
            ++levels;
        inGroup = maskChar;
    }
    return levels;
}

}  // namespace

// mask_ is declared before levels_, so it is already filled when countLevels reads it; the
// parameter has been moved from by then.
Picture::Picture(QString mask, int levels) : mask_(std::move(mask)), levels_(levels > 0 ? levels : countLevels(mask_)) {}

// Constructor and destructor are defined here because the header only forward-declares
// NetConnection, and unique_ptr needs the complete type to delete it.
HostServices::HostServices() = default;
HostServices::~HostServices() = default;

void HostServices::setOperator(QString code, QString name)
{
    operator_ = std::move(code);
    operatorName_ = std::move(name);
    emit changed();
}

void HostServices::setBranch(QString code, QString name)
{
    branch_ = std::move(code);
    branchName_ = std::move(name);
    emit changed();
}

void HostServices::setModuFili(bool tied)
{
    tiedToBranch_ = tied;
    emit changed();
}

void HostServices::setServer(QString host, int port, bool tls)
{
    setServers({{std::move(host), port, tls}});
}

void HostServices::setServers(QList<ServerAddress> servers, qsizetype inUse)
{
    if (servers.isEmpty())
        return;
    servers_ = std::move(servers);
    // An index outside the new list falls back to the first server.
    useServer(inUse >= 0 && inUse < servers_.size() ? inUse : 0);
}

bool HostServices::moveToNextServer()
{
    if (servers_.size() < 2)
        return false;
    // The modulo wraps around: with three servers and index 2 in use, (2 + 1) % 3 gives 0.
    useServer((serverInUse_ + 1) % servers_.size());
    return true;
}

void HostServices::useServer(qsizetype index)
{
    serverInUse_ = index;
    const ServerAddress& server = servers_.at(index);
    serverHost_ = server.host;
    serverPort_ = server.port;
    serverTls_ = server.tls;
    // The connection is closed only after the new address is stored, and before listeners of
    // changed run.
    if (suite_)
        suite_->Close();
    emit changed();
}

void HostServices::setSessionToken(QString token)
{
    token_ = std::move(token);
}

NetConnection& HostServices::suite()
{
    if (!suite_)
        suite_ = std::make_unique<NetConnection>(*this, QStringLiteral("suite"));
    return *suite_;
}

void HostServices::applyLogin(const rpc::Variant& answer)
{
    const TMessages& m = hostMessages();
    // Only an absent member is an error; one that is present but null passes, and text() turns it
    // into an empty string.
    auto member = [&](const char* key) -> const rpc::Variant& {
        const rpc::Variant* v = answer.kind() == rpc::VariantKind::Object ? answer.member(key) : nullptr;
        if (!v)
            throw AbortError(m.Format(QStringLiteral("LOGIN_INV"), {QString::fromLatin1(key)}));
        return *v;
    };
    auto text = [&](const char* key) {
        const rpc::Variant& v = member(key);
        return v.isNull() ? QString() : QString::fromStdString(v.asText());
    };
    const QString token = text("token");
    const QString code = text("CDOPERADOR");
    const QString name = text("NMOPERADOR");
    const QString branch = text("CDFILIAL");
    const QString branchName = text("NMFILIAL");
    const rpc::Variant& tied = member("MODUFILI");
    // The flag may come as a boolean, as the text "S" or as a nonzero number; null means not tied.
    const bool isTied = tied.kind() == rpc::VariantKind::Boolean ? tied.asBool()
                        : tied.kind() == rpc::VariantKind::Text ? tied.asText() == "S"
                                                                : (!tied.isNull() && tied.asInteger() != 0);
    const QString picture = text("DBPICT");
    const rpc::Variant& levels = member("NIVEIS");
    const int levelCount = levels.isNull() ? 0 : static_cast<int>(levels.asInteger());

    {
        // Everything was read above, so a missing member throws before any field changes. The
        // blocker silences the setters' own signals, and its scope must end before the single emit
        // below.
        const QSignalBlocker once(this);
        setSessionToken(token);
        setOperator(code, name);
        setBranch(branch, branchName);
        setModuFili(isTied);
        setProductPicture(picture, levelCount);
    }
    emit changed();
}

QString HostServices::DBPict(int kind) const
{
    return DBPictObj(kind).mask();
}

const Picture& HostServices::DBPictObj(int kind) const
{
    return kind == 0 ? productPicture_ : noPicture_;
}

void HostServices::setProductPicture(QString mask, int levels)
{
    productPicture_ = Picture(std::move(mask), levels);
}

QSize HostServices::screenSize() const
{
    if (screenSize_)
        return *screenSize_;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

void HostServices::LoadBPL(const QString& code, const ModuleParams& params)
{
    if (!loader_)
        throw AbortError(hostMessages().Format(QStringLiteral("MOD_N_CARR"), {code}));
    loader_(code, params);
}

}  // namespace host
