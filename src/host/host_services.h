#pragma once
// What the host shell knows and hands every screen: the logged operator, the current branch and
// whether the screen is tied to it, the application server's address and session, the
// product-code picture, the main window and the module loader.
//
// One object, built by the shell at login and passed by reference to every plug-in; nothing here
// is a global. The getters keep the suite's names (Operador, FiliProc, WebURL, ...), so screen
// code reads as the suite's screens do. `changed` follows every change of the operator, the
// branch (and its tie) and the server, so what shows them (the shell's status bar, the screens'
// titles) never goes stale.

#include "host/plugin.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace rpc {
struct Variant;
}

namespace host {

class NetConnection;

/// The product-code picture (the tree code of products, "9.99.999"): each group of mask
/// characters between literals is one level of the product tree.
class Picture {
public:
    Picture() = default;
    /// `mask` in the old toolkit's syntax ("9.99.999;1;_"); `levels` as the server states it
    /// (0: count the groups of the mask).
    Picture(QString mask, int levels);
    const QString& mask() const { return mask_; }
    /// The number of levels of the picture.
    int GetTtNiveis() const { return levels_; }

private:
    QString mask_;
    int levels_ = 0;
};

class HostServices : public QObject {
    Q_OBJECT

public:
    /// Opens a screen module by its code with the caller's parameters and returns when its
    /// window has closed. Installed by the shell; throws AbortError when the module cannot open.
    using ModuleLoader = std::function<void(const QString& code, const ModuleParams& params)>;

    HostServices();
    ~HostServices() override;

    // ---- the logged operator
    const QString& Operador() const { return operator_; }
    const QString& NomeOperador() const { return operatorName_; }
    void setOperator(QString code, QString name);

    // ---- the branch the host works in, and whether the screen is tied to it
    const QString& FiliProc() const { return branch_; }
    const QString& NomeFiliProc() const { return branchName_; }
    bool ModuFili() const { return tiedToBranch_; }
    void setBranch(QString code, QString name);
    void setModuFili(bool tied);

    // ---- the application server: one in use, out of a list of servers of one database
    const QString& WebURL() const { return serverHost_; }
    int WebPort() const { return serverPort_; }
    /// Whether the server is spoken to over TLS (an "https://" address).
    bool WebTls() const { return serverTls_; }
    struct ServerAddress {
        QString host;
        int port = 0;
        bool tls = false;
        bool operator==(const ServerAddress&) const = default;
    };
    /// Uses this server alone.
    void setServer(QString host, int port, bool tls = false);
    /// Servers that share one database and its sessions, to use in turn; the one at `inUse`
    /// (the first unless given) is used now. An empty list is ignored.
    void setServers(QList<ServerAddress> servers, qsizetype inUse = 0);
    const QList<ServerAddress>& servers() const { return servers_; }
    qsizetype serverInUse() const { return serverInUse_; }
    /// Uses the server after the one in use (after the last, the first again); false, changing
    /// nothing, when the list holds no other.
    bool moveToNextServer();
    /// The session of the logged operator; every connection sends it.
    const QString& sessionToken() const { return token_; }
    void setSessionToken(QString token);
    /// The connection to the suite's own object ("suite": lookups, operator checks, reports),
    /// created on first use; it follows the server address and session set here.
    NetConnection& suite();

    /// Takes operator, branch, tie flag, token and product picture from the answer of
    /// suite.Login ({token, CDOPERADOR, NMOPERADOR, CDFILIAL, NMFILIAL, MODUFILI, DBPICT,
    /// NIVEIS}). Throws AbortError naming the missing member of a malformed answer.
    void applyLogin(const rpc::Variant& answer);

    // ---- the product-code picture; kind 0 is the product code, the only kind the suite uses
    /// The edit mask for codes of that kind, in the old toolkit's syntax ("" when none).
    QString DBPict(int kind) const;
    const Picture& DBPictObj(int kind) const;
    void setProductPicture(QString mask, int levels);

    // ---- the screen
    /// The size of the screen the windows open on: the primary screen's, unless one was set.
    QSize screenSize() const;
    void setScreenSize(QSize size) { screenSize_ = size; }

    // ---- windows and modules
    /// The host's main window: parent of screens, dialogs and the busy indicator.
    QWidget* mainWindow() const { return mainWindow_; }
    void setMainWindow(QWidget* window) { mainWindow_ = window; }
    void setModuleLoader(ModuleLoader loader) { loader_ = std::move(loader); }
    /// Opens screen `code` with `params`; returns when its window closes. Throws AbortError when
    /// no loader is installed or the module cannot be opened.
    void LoadBPL(const QString& code, const ModuleParams& params);

signals:
    /// The operator, the branch, the tie to it or the server changed.
    void changed();

private:
    QString operator_, operatorName_, branch_, branchName_;
    bool tiedToBranch_ = false;
    QString serverHost_ = QStringLiteral("127.0.0.1");
    int serverPort_ = 8470;
    bool serverTls_ = false;
    QList<ServerAddress> servers_{{serverHost_, serverPort_, serverTls_}};
    qsizetype serverInUse_ = 0;
    void useServer(qsizetype index);
    QString token_;
    Picture productPicture_;
    Picture noPicture_;
    QPointer<QWidget> mainWindow_;
    std::optional<QSize> screenSize_;
    ModuleLoader loader_;
    std::unique_ptr<NetConnection> suite_;
};

}  // namespace host
