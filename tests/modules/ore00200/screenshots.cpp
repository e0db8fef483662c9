// Screenshots of the order window for people to look at (not a test): the list, form, items,
// observation (internal and external) and payment pages of a demo order, through the embedded
// application server over a fresh demo SQLite file. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x800x24" build/tests/modules/ore00200/ore00200-screenshots [FOLDER [NUMBER]]
// FOLDER defaults to <temp>/encomenda-screenshots; NUMBER picks the order shown (default: the
// first order with items).

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"
#include "order_window/encomenda_state.h"
#include "order_window/shell/module_entry.h"

#include "ui_cli_ore00200.h"

#include "host/error_path.h"
#include "host/forms/pagecontrol.h"
#include "host/host_services.h"
#include "host/net_connection.h"
#include "server/embedded_server.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <set>

namespace {

using namespace ore00200;

bool save(QWidget& widget, const QString& path) {
    QCoreApplication::processEvents();
    const bool saved = widget.grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

/// Makes the first order with items current, or the order `number` when given.
bool chooseOrder(EncomendaContext& ctx, const QString& number) {
    data::RecordSet& header = ctx.cdsOrcaEvento;
    if (!header.active() || header.isEmpty()) return false;
    if (!number.isEmpty())
        return header.locate("NRORCAEVENTO", {data::Value(number.toStdString())}, data::LocateOptions{true, false});
    std::set<std::string> withItems;
    data::RecordSet& items = ctx.cdsItemOrcaEven;
    const std::size_t fNumber = items.field("NRORCAEVENTO").index();
    for (int row = 0; row < items.recordCount(); ++row) withItems.insert(items.valueAt(row, fNumber).toString());
    for (header.first(); !header.eof(); header.next())
        if (withItems.count(header.field("NRORCAEVENTO").asString())) return true;
    header.first();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    host::Application app(argc, argv);
    host::DialogHook::arm();  // a question or message would block the run: answer and list it
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath(QStringLiteral("encomenda-screenshots"));
    const QString number = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(out);

    QTemporaryDir folder;
    server::EmbeddedServer embedded(folder.filePath(QStringLiteral("demo.sqlite")).toStdString());
    embedded.start();
    host::HostServices services;
    services.setServer(QString::fromStdString(embedded.host()), embedded.port());
    services.applyLogin(services.suite().callChecked(QStringLiteral("Login"),
                                                     {rpc::Variant("000000000001"), rpc::Variant("ENCOMENDA")}));

    ModuleState state;
    TfrmEncomenda* window = CriaLancOrcaFesta(services, state);
    window->resize(1000, 720);
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowExposed(window, 5000)) return 1;
    window->ui().medCdFilial->setValueText(services.FiliProc());
    host::runGuarded([window] { window->sbtVerificarClick(); });
    EncomendaContext& ctx = window->context();
    if (!chooseOrder(ctx, number)) {
        std::printf("no order to show\n");
        return 1;
    }
    std::printf("order %s/%s\n", ctx.cdsOrcaEvento.field("NRORCAEVENTO").asString().c_str(),
                ctx.cdsOrcaEvento.field("NRSEQORCAEVE").asString().c_str());

    auto& ui = window->ui();
    bool ok = true;
    const auto shot = [&](QWidget* page, const char* file) {
        window->showPage(page);
        // The clerk works on the page, not in the branch code: its toolbar shows as it is then.
        for (QWidget* child : page->findChildren<QWidget*>())
            if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
                child->setFocus();
                break;
            }
        QApplication::processEvents();
        ok = save(*window, out + QLatin1Char('/') + QLatin1String(file)) && ok;
    };
    shot(window->tshFolhaDados(), "list.png");
    shot(window->tshFormulario(), "form.png");
    shot(ui.tshItens, "items.png");
    ui.pgcObservacoes->setActivePage(ui.tshObsInt);
    shot(ui.tshObservacao, "observation-internal.png");
    ui.pgcObservacoes->setActivePage(ui.tshObsExt);
    shot(ui.tshObservacao, "observation-external.png");
    shot(ui.tshFormPag, "payment.png");
    for (const QString& message : host::DialogHook::messages()) std::printf("message: %s\n", qPrintable(message));
    delete window;
    return ok ? 0 : 1;
}
