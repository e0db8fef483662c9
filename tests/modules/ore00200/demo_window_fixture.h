#pragma once
// The order window against the application server itself: an embedded server over a fresh demo
// SQLite file (one per test program), the demo operator logged in, the window opened through the
// screen's entry on branch 0001 with its pending orders loaded. Helpers drive the controls as a
// clerk does: typing into an edit, leaving it, clicking a command.

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_context.h"
#include "order_window/encomenda_state.h"
#include "order_window/shell/module_entry.h"

#include "ui_cli_ore00200.h"

#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "host/net_connection.h"
#include "server/embedded_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace ore00200::testing_support {

/// Real message boxes for as long as it lives, answered with their default button as a clerk
/// answers them: the focus moves of a modal box are part of what is tested. Records their texts.
/// The window active when it started is active again after each box, as a desktop makes it.
class RealBoxes {
public:
    RealBoxes() : active_(QApplication::activeWindow()) {
        host::DialogHook::disarm();
        QObject::connect(&clerk_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->defaultButton()->click();
                QTimer::singleShot(0, [active = active_] {
                    if (active) QApplication::setActiveWindow(active);
                });
            }
        });
        clerk_.start(5);
    }
    ~RealBoxes() { host::DialogHook::arm(); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;
    QStringList texts;

private:
    QPointer<QWidget> active_;
    QTimer clerk_;
};

class DemoWindow : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        server = new server::EmbeddedServer(folder->filePath(QStringLiteral("demo.sqlite")).toStdString());
        server->start();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        host::DialogHook::arm();
        login(services, "000000000001", "ENCOMENDA");
        window = CriaLancOrcaFesta(services, state);
        window->show();
        QApplication::setActiveWindow(window);
        // The clerk confirms the branch by leaving its code, and the filter as it opens.
        ui().medCdFilial->setValueText(QStringLiteral("0001"));
        host::DialogHook::answer([](QDialog& filter) {
            filter.findChild<QAbstractButton*>(QStringLiteral("sbtConfirma"))->click();
        });
        window->dbgPadrao()->setFocus();
        for (int round = 0; round < 100 && host::DialogHook::pending() > 0; ++round) QApplication::processEvents();
        ASSERT_EQ(host::DialogHook::pending(), 0u) << "the filter opened on leaving the branch";
        QApplication::setActiveWindow(window);
        host::DialogHook::clearShown();
    }
    void TearDown() override {
        delete window;
        host::DialogHook::disarm();
    }

    static void login(host::HostServices& into, const char* operatorCode, const char* password) {
        into.setServer(QString::fromStdString(server->host()), server->port());
        into.applyLogin(into.suite().callChecked(QStringLiteral("Login"),
                                                 {rpc::Variant(operatorCode), rpc::Variant(password)}));
    }

    EncomendaContext& ctx() { return window->context(); }
    Ui::TfrmEncomenda& ui() { return window->ui(); }
    data::RecordSet& header() { return ctx().cdsOrcaEvento; }
    /// A header field as text without trailing blanks.
    std::string headerText(const char* field) {
        std::string text = header().field(field).asString();
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    /// Brings the order to the front of the list; false when it is not loaded.
    bool select(const char* number, const char* sequence = "00") {
        return header().locate("NRORCAEVENTO;NRSEQORCAEVE", {data::Value(number), data::Value(sequence)});
    }

    /// Focuses `edit` (its page in front), replaces its text by typing `text`, as a clerk does.
    void type(QWidget* edit, const QString& text) {
        window->focusControl(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        for (const QChar c : text) {
            // QTest has no key for a character outside ASCII: it goes as the text of a key.
            if (c.unicode() < 128)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), {});
        }
    }
    /// Moves the focus to `next`: the edit that had it runs its exit handler, as with Tab or a
    /// click elsewhere.
    void leaveTo(QWidget* next) {
        window->focusControl(next);
        QApplication::processEvents();
    }
    /// The message boxes shown so far, joined, for failure output.
    static std::string shownMessages() { return host::DialogHook::messages().join(QLatin1Char('|')).toStdString(); }

    static QTemporaryDir* folder;
    static server::EmbeddedServer* server;
    host::HostServices services;
    ModuleState state;
    TfrmEncomenda* window = nullptr;
};

inline QTemporaryDir* DemoWindow::folder = nullptr;
inline server::EmbeddedServer* DemoWindow::server = nullptr;

}  // namespace ore00200::testing_support
