/*
 * Each test begins with its own listening server, host services and module state. SetUp fills the
 * server's rows and points the services at its port. The window does not exist until a test calls
 * open(), and ctx() and ui() go through the window pointer, so open() comes before them and before
 * loadBranch(). The server's rows are plain members that are read when a call arrives, so a test
 * can change them before the load that should see them. waitFor turns the event loop until a
 * result has come in.
 */
#pragma once
// The order window under test: a real server on loopback with three orders of branch 0001 (the
// pending child order 0000000007/01 of ANA, the pending main order 0000000005 of the new client
// BETO, the closed order 0000000003 of CAIO delivered on the test's "today" at 15:00), and the
// window opened through the screen's entry.

#include "order_server.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_context.h"
#include "order_window/encomenda_state.h"
#include "order_window/shell/module_entry.h"

#include "ui_cli_ore00200.h"

#include "host/controls/maskedit.h"
#include "host/error_path.h"
#include "host/host_services.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace ore00200::testing_support {

// Both optionals are dereferenced unchecked, so the parts must form a real date and time.
inline data::DateTime at(int y, int mo, int d, int h, int mi) { return *data::DateTime::fromParts(*data::Date::fromYmd(y, mo, d), h, mi); }

class OrderWindow : public testing::Test {
protected:
    void SetUp() override {
        host::DialogHook::arm();
        // BETO's row holds two different names, so a test can tell which one the window shows for
        // a client with IDSITCLIOREV N.
        server.headers = {
            {{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000007"}, {"NRSEQORCAEVE", "01"}, {"IDSITUORCEVE", "1"},
             {"IDSITCLIOREV", "C"}, {"NMFANTCLIE", "ANA"}, {"NRINSJURCLIE", "12345678901"}, {"IDTPIJURCLIE", "F"},
             {"DTHRENTROREV", at(2026, 12, 24, 9, 30)}, {"IDENDENTOREV", "C"}, {"CDVENDEDOR", "0007"},
             {"NMFANVEN", "JOSE"}, {"DSENDENTOREV", "RUA A, 10"}, {"CDPAIS", "0001"}, {"NMPAIS", "BRASIL"},
             {"IDTPFORMPGTOREV", ""}},
            {{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000005"}, {"NRSEQORCAEVE", "00"}, {"IDSITUORCEVE", "1"},
             {"IDSITCLIOREV", "N"}, {"NMCLIEORCEVE", "BETO"}, {"NMFANTCLIE", "IGNORADO"},
             {"DTHRENTROREV", at(2026, 12, 20, 14, 0)}, {"IDENDENTOREV", "D"}},
            {{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000003"}, {"NRSEQORCAEVE", "00"}, {"IDSITUORCEVE", "3"},
             {"IDSITCLIOREV", "C"}, {"NMFANTCLIE", "CAIO"}, {"DTHRENTROREV", at(2026, 12, 18, 15, 0)}},
        };
        // The thousandths expose the order of rounding: 10.004 times 3 is 30.012, but 30.00 if the
        // price is rounded to cents first.
        server.items = {
            {{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000007"}, {"NRSEQORCAEVE", "01"}, {"NRITEMORCEVE", "0000000001"},
             {"VRITEMORCEVE", 10.004}, {"QTITEMORCEVE", 3.0}},
            {{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000007"}, {"NRSEQORCAEVE", "01"}, {"NRITEMORCEVE", "0000000002"},
             {"VRITEMORCEVE", 10.0}, {"QTITEMORCEVE", 1.0}, {"VRDESCITOREV", 0.004}, {"VRACREITOREV", 0.008}},
            {{"CDFILIAL", "0001"}, {"NRORCAEVENTO", "0000000005"}, {"NRSEQORCAEVE", "00"}, {"NRITEMORCEVE", "0000000003"},
             {"VRITEMORCEVE", 1.0}, {"QTITEMORCEVE", 1.0}},
        };
        server.parameters = {{"IDETAPENDENTINF", "N"}};
        server.lookups["ORE00200.qryVdFilial"] = {
            {data::textField("CDFILIAL", 4), data::textField("NMFILIAL", 30), data::textField("CDEMPRESA", 2)},
            {{{"CDFILIAL", "0001"}, {"NMFILIAL", "MATRIZ"}, {"CDEMPRESA", "01"}}}};
        // The server has listened since its constructor ran, so its port is known here; the token
        // must be the one string its authenticator accepts.
        services.setServer(QStringLiteral("127.0.0.1"), server.port());
        services.setSessionToken(QStringLiteral("t"));
        services.setBranch(QStringLiteral("0001"), QStringLiteral("MATRIZ"));
    }
    void TearDown() override {
        // The window was built on services and state, so it goes before those members do; deleting
        // null is harmless if open() was never called.
        delete window;
        host::DialogHook::disarm();
    }

    TfrmEncomenda& open() {
        window = CriaLancOrcaFesta(services, state);
        window->context().today = [] { return *data::Date::fromYmd(2026, 12, 18); };
        return *window;
    }
    EncomendaContext& ctx() { return window->context(); }
    Ui::TfrmEncomenda& ui() { return window->ui(); }
    /// Confirms the branch and loads its orders, as the filter dialog's confirmation does.
    void loadBranch() {
        ui().medCdFilial->setValueText(QStringLiteral("0001"));
        window->sbtVerificarClick();
    }

    // Declared first and so destroyed last, after the services that connect to it.
    OrderServer server;
    host::HostServices services;
    ModuleState state;
    TfrmEncomenda* window = nullptr;
};

/// Runs the event loop until `done` holds (at most five seconds).
template <class Predicate>
bool waitFor(Predicate done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked again so that a condition met in the last pass counts even when time is up; the
    // predicate must stand repeated calls.
    return done();
}

}  // namespace ore00200::testing_support
