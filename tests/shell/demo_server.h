#pragma once
// One application server per test program, in this process, over a fresh SQLite file seeded
// with the demo data, on a loopback port; and the demo's login.

#include <QString>

namespace host {
class HostServices;
}

namespace testing_support {

/// Every demo operator's password.
inline const QString demoPassword = QStringLiteral("ENCOMENDA");
/// The demo administrator, as typed (the server pads it to 000000000001).
inline const QString demoOperator = QStringLiteral("1");

/// "127.0.0.1:port" of the running demo server (started on first use).
QString demoServerAddress();
/// Points the services at the demo server and logs the administrator in.
void logInAsAdministrator(host::HostServices& services);

}  // namespace testing_support
