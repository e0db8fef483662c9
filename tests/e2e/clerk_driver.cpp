// clerk_driver: one clerk at the real shell, driven line by line from stdin.
//
// The shell's own main window, login dialog and server link (shell_core) over the real order
// screen plug-in loaded from the build tree, on Qt's offscreen platform. Each line of stdin is
// one command, its words separated by tabs; each gets one line on stdout: "ok ..." when the
// screen did it, "erro ..." with what the screen said (its message boxes, joined by " | ")
// when it did not. The widgets are reached by their object names and driven with QTest keys and
// clicks, as a clerk drives them; message boxes and dialogs go through the host's dialog hook,
// which the driver answers as the command needs (a box that only tells is recorded and closed).
//
// Commands:
//   entrar SERVIDOR OPERADOR SENHA   login dialog, main window, the order screen opened
//   filial CODIGO SITUACOES          the branch typed and left, the filter confirmed with the
//                                    statuses (digits of 1 pendente, 3 fechada, 7 encerrada)
//   atualiza                         Refresh
//   novo | altera NUMERO SEQ         New from the list / Change of a listed order (a click on its
//                                    row of the list, as every command naming an order begins)
//   cabecalho DDMMAAAA HHMM VENDEDOR TIPO CLIENTE   the header of a new order, field by field
//   digita CAMPO TEXTO               types over a control's text (the control keeps the focus)
//   item CODIGO QUANTIDADE VALOR     one item row typed into the items grid and posted
//   prazos FORMA DIAS:PERC...        "Pela Forma de Pagamento", its form and its terms
//   obsext TEXTO | obsint DEPTO TEXTO  the external remark / an internal remark
//   confirma | cancela               Confirm ("ok NUMERO/SEQ") / Cancel, answered Yes
//   fecha NUMERO SEQ                 "Gerar Pedidos" on the order ("ok" + the success text)
//   filha NUMERO SEQ                 a child of the order (then item ..., confirma)
//   imprime NUMERO SEQ ARQUIVO.pdf   the order's report to a PDF file
//   texto CAMPO                      "ok " + the control's text as shown
//   servidor                         "ok " + the server in use as the status bar shows it
//   sair

#include "host/consiste.h"
#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "host/forms/pagecontrol.h"
#include "host/forms/tfrmdadosgerrel.h"
#include "host/forms/tfrmpadrao.h"
#include "host/host_services.h"
#include "host/screen_modules.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/server_link.h"

#include "data/record_set.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using host::DialogHook;

/// A command the screen did not do: its text is the answer after "erro ".
struct Refused : std::runtime_error {
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()) {}
};

void settle() {
    for (int round = 0; round < 10; ++round) QApplication::processEvents();
}

/// What the item's floors say of a unit value below them (an empty one too).
const QStringList& priceFloors() {
    static const QStringList texts{QStringLiteral("O valor do item não pode ser menor que o valor do seu preço base."),
                                   QStringLiteral("O valor do produto não pode ser menor que o seu preço de custo.")};
    return texts;
}

/// The texts of the boxes shown since the command began, with the dialogs that nobody answered.
QString shownTexts() {
    QStringList texts;
    for (const host::ShownDialog& shown : DialogHook::shown()) {
        if (shown.kind == QLatin1String("message"))
            texts << shown.text;
        else if (!shown.answered)
            texts << QStringLiteral("[diálogo %1 sem resposta]").arg(shown.kind);
    }
    return texts.join(QStringLiteral(" | ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

class Clerk {
public:
    explicit Clerk(const QString& settingsFile)
        : settings_(settingsFile, QSettings::IniFormat),
          modules_(services_, {QStringLiteral(ENCOMENDA_E2E_MODULES)}),
          link_(services_) {
        modules_.installLoader();
    }
    ~Clerk() {
        window_.reset();
        modules_.unloadAll();
    }

    /// Runs one command line; the answer's text after "ok ".
    QString run(const QStringList& words) {
        const QString& command = words.value(0);
        const auto arg = [&words](int index) {
            if (index >= words.size()) throw Refused(QStringLiteral("faltam argumentos"));
            return words.at(index);
        };
        if (command == QLatin1String("entrar")) return login(arg(1), arg(2), arg(3));
        if (!screen_) throw Refused(QStringLiteral("sem tela aberta"));
        // The report and the dialogs of the command before may have taken the activation.
        QApplication::setActiveWindow(window_.get());
        if (command == QLatin1String("filial")) return branch(arg(1), arg(2));
        if (command == QLatin1String("atualiza")) return refresh();
        if (command == QLatin1String("novo")) return startNew();
        if (command == QLatin1String("altera")) return change(arg(1), arg(2));
        if (command == QLatin1String("cabecalho")) return header(arg(1), arg(2), arg(3), arg(4), arg(5));
        if (command == QLatin1String("digita")) return typeOver(control(arg(1)), arg(2));
        if (command == QLatin1String("item")) return item(arg(1), arg(2), arg(3));
        if (command == QLatin1String("prazos")) return terms(arg(1), words.mid(2));
        if (command == QLatin1String("obsext")) return externalRemark(arg(1));
        if (command == QLatin1String("obsint")) return internalRemark(arg(1), arg(2));
        if (command == QLatin1String("confirma")) return confirm();
        if (command == QLatin1String("cancela")) return cancel();
        if (command == QLatin1String("fecha")) return close(arg(1), arg(2));
        if (command == QLatin1String("filha")) return child(arg(1), arg(2));
        if (command == QLatin1String("imprime")) return print(arg(1), arg(2), arg(3));
        if (command == QLatin1String("texto")) return textOf(control(arg(1)));
        if (command == QLatin1String("servidor"))
            return window_->findChild<QLabel*>(QStringLiteral("lblServidor"))->text();
        throw Refused(QStringLiteral("comando desconhecido: ") + command);
    }

private:
    QSettings settings_;
    host::HostServices services_;
    host::ScreenModules modules_;
    shell::ServerLink link_;
    std::unique_ptr<shell::MainWindow> window_;
    host::TfrmPadrao* screen_ = nullptr;

    // ---- session

    QString login(const QString& server, const QString& operatorCode, const QString& password) {
        shell::LoginDialog dialog(link_, settings_);
        DialogHook::answer([&](QDialog& shown) {
            for (const auto& [name, text] : {std::pair{"edtServidor", server}, std::pair{"edtOperador", operatorCode},
                                             std::pair{"edtSenha", password}}) {
                auto* edit = shown.findChild<QLineEdit*>(QString::fromLatin1(name));
                edit->clear();
                QTest::keyClicks(edit, text);
            }
            QTest::mouseClick(shown.findChild<QAbstractButton*>(QStringLiteral("btnEntrar")), Qt::LeftButton);
        });
        if (DialogHook::exec(dialog) != QDialog::Accepted) throw Refused(shownTexts());
        window_ = std::make_unique<shell::MainWindow>(services_, modules_, link_, settings_);
        services_.setMainWindow(window_.get());
        window_->show();
        QApplication::setActiveWindow(window_.get());
        window_->openScreen(QStringLiteral("ORE00200"));
        settle();
        for (QMdiSubWindow* frame : window_->workspace()->subWindowList())
            if (auto* screen = qobject_cast<host::TfrmPadrao*>(frame->widget())) screen_ = screen;
        if (!screen_) throw Refused(QStringLiteral("a tela ORE00200 não abriu: ") + shownTexts());
        return services_.NomeOperador();
    }

    QString branch(const QString& code, const QString& statuses) {
        type(control(QStringLiteral("medCdFilial")), code);
        DialogHook::answer([&statuses](QDialog& filter) {
            for (const auto& [name, status] : {std::pair{"chbPendente", '1'}, std::pair{"chbFechado", '3'},
                                               std::pair{"chbEncerrado", '7'}}) {
                auto* box = filter.findChild<QCheckBox*>(QString::fromLatin1(name));
                if (box->isChecked() != statuses.contains(QLatin1Char(status))) QTest::mouseClick(box, Qt::LeftButton);
            }
            filter.findChild<QAbstractButton*>(QStringLiteral("sbtConfirma"))->click();
        });
        // Leaving the code opens the filter, whose confirmation loads the branch's orders.
        screen_->dbgPadrao()->setFocus();
        for (int round = 0; round < 100 && DialogHook::pending() > 0; ++round) QApplication::processEvents();
        QApplication::setActiveWindow(window_.get());
        if (DialogHook::pending() > 0) throw Refused(QStringLiteral("o filtro não abriu: ") + shownTexts());
        checkQuiet();
        return QString::number(screen_->dbgPadrao()->model()->rowCount());
    }

    // ---- controls

    QWidget* control(const QString& name) const {
        auto* found = screen_->findChild<QWidget*>(name);
        if (!found) throw Refused(QStringLiteral("controle desconhecido: ") + name);
        return found;
    }
    QToolButton* button(const char* name) const {
        return static_cast<QToolButton*>(control(QString::fromLatin1(name)));
    }
    host::DBGrid* grid(const char* name) const { return static_cast<host::DBGrid*>(control(QString::fromLatin1(name))); }

    /// Brings the pages holding `widget` to the front (as the window does for its checks), then
    /// gives it the focus.
    void focusControl(QWidget* widget) {
        for (QWidget* up = widget; up && up != screen_; up = up->parentWidget()) {
            auto* pages = qobject_cast<host::PageControl*>(up->parentWidget() ? up->parentWidget()->parentWidget() : nullptr);
            if (pages && pages->indexOf(up) >= 0 && pages->activePage() != up) {
                if (pages == screen_->pgcPadrao())
                    screen_->showPage(up);
                else
                    pages->setActivePage(up);
            }
        }
        settle();
        widget->setFocus();
        settle();
    }
    /// A page brought to the front as the clerk's click on its tab does (its leaving checks run).
    void clickPage(QWidget* page) {
        auto* pages = qobject_cast<host::PageControl*>(page->parentWidget()->parentWidget());
        pages->setCurrentWidget(page);
        settle();
    }
    static void keys(const QString& text) {
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            if (!target) throw Refused(QStringLiteral("nenhum controle com o foco"));
            // QTest has no key for a character outside ASCII: it goes as the text of a key.
            if (c.unicode() < 128)
                QTest::keyClick(target, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), {});
        }
        settle();
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = QApplication::focusWidget();
        if (!target) throw Refused(QStringLiteral("nenhum controle com o foco"));
        QTest::keyClick(target, k, modifiers);
        settle();
    }
    /// Focuses the control and types over its text.
    void type(QWidget* edit, const QString& text) {
        focusControl(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        keys(text);
    }
    QString typeOver(QWidget* edit, const QString& text) {
        type(edit, text);
        return checkQuiet();
    }
    static void click(QAbstractButton* target) {
        if (!target->isEnabled()) throw Refused(target->objectName() + QStringLiteral(" desabilitado"));
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
        settle();
    }
    static QString textOf(QWidget* widget) {
        if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return plain->toPlainText();
        if (auto* rich = qobject_cast<QTextEdit*>(widget)) return rich->toPlainText();
        if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
        for (auto* line : widget->findChildren<QLineEdit*>()) return line->text();
        throw Refused(QStringLiteral("controle sem texto: ") + widget->objectName());
    }
    /// Nothing was said: "ok"; anything said makes the command an "erro".
    static QString checkQuiet() {
        const QString said = shownTexts();
        if (!said.isEmpty()) throw Refused(said);
        return {};
    }

    // ---- the list

    QString refresh() {
        click(screen_->sbtVerificar());
        return checkQuiet();
    }

    void select(const QString& number, const QString& sequence) {
        screen_->showPage(screen_->tshFolhaDados());
        settle();
        host::DBGrid* list = screen_->dbgPadrao();
        const int numberColumn = host::IndiceCol(*list, QStringLiteral("NRORCAEVENTO"));
        const int sequenceColumn = host::IndiceCol(*list, QStringLiteral("NRSEQORCAEVE"));
        QAbstractItemModel* rows = list->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, numberColumn).data().toString().trimmed() != number ||
                rows->index(row, sequenceColumn).data().toString().trimmed() != sequence)
                continue;
            const QModelIndex cell = rows->index(row, numberColumn);
            list->scrollTo(cell);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
            settle();
            if (list->currentIndex().row() != row) throw Refused(QStringLiteral("a lista não foi à encomenda"));
            return;
        }
        throw Refused(QStringLiteral("encomenda %1/%2 fora da lista").arg(number, sequence));
    }

    QString startNew() {
        screen_->showPage(screen_->tshFolhaDados());
        settle();
        click(screen_->sbtIncluir());
        return checkQuiet();
    }

    QString change(const QString& number, const QString& sequence) {
        select(number, sequence);
        click(screen_->sbtAlterar());
        return checkQuiet();
    }

    // ---- the order

    QString header(const QString& day, const QString& hour, const QString& seller, const QString& kind,
                   const QString& client) {
        type(control(QStringLiteral("depEntrega")), day);
        type(control(QStringLiteral("medHrEntrega")), hour);
        type(control(QStringLiteral("dbeVendedor")), seller);
        type(control(QStringLiteral("dbeCdTipoRece")), kind);
        type(control(QStringLiteral("dbeCliente")), client);
        // The client's remarks, when it has any, are read and closed.
        DialogHook::answer([](QDialog& remarks) { remarks.accept(); });
        focusControl(control(QStringLiteral("dbeEndereco")));
        return checkQuiet();
    }

    /// Clicks the cell of `field` on the grid's current row, unless the grid is on it already.
    static void clickCell(host::DBGrid* items, const char* field) {
        const int column = host::IndiceCol(*items, QString::fromLatin1(field));
        if (column < 0) throw Refused(QStringLiteral("coluna desconhecida: ") + QString::fromLatin1(field));
        const int row = std::max(items->currentIndex().row(), 0);
        if (items->hasFocus() && items->currentIndex().column() == column) return;
        const QModelIndex cell = items->model()->index(row, column);
        items->scrollTo(cell);
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(cell).center());
        settle();
    }

    QString item(const QString& code, const QString& quantity, const QString& unit) {
        QWidget* page = control(QStringLiteral("tshItens"));
        host::DBGrid* items = grid("dbgItemOrca");
        focusControl(page);
        items->setFocus();
        settle();
        data::RecordSet& rows = *items->dataSource()->dataSet();
        if (rows.state() != data::DataSetState::Insert) key(Qt::Key_Insert);
        clickCell(items, "CDARVPROD");
        keys(code);
        // Leaving the code for the still empty unit value speaks of the price floor: read.
        clickCell(items, "VRITEMORCEVE");
        if (const QStringList said = DialogHook::messages(); said.size() == 1 && priceFloors().contains(said.front()))
            DialogHook::clearShown();
        keys(unit);
        clickCell(items, "QTITEMORCEVE");
        keys(quantity);
        // Arrow down on the last row posts it and opens an empty one, which Escape drops.
        const int before = rows.recordCount();
        key(Qt::Key_Down);
        if (rows.state() == data::DataSetState::Insert && rows.recordCount() > before) key(Qt::Key_Escape);
        checkQuiet();
        if (rows.editing()) throw Refused(QStringLiteral("o item ficou em edição"));
        return QString::number(rows.recordCount());
    }

    QString terms(const QString& form, const QStringList& daysAndShares) {
        focusControl(control(QStringLiteral("tshFormPag")));
        auto* byForm = control(QStringLiteral("drgFormPgto"))->findChild<QRadioButton*>(QStringLiteral("item2"));
        QTest::mouseClick(byForm, Qt::LeftButton, {}, QPoint(4, byForm->height() / 2));
        settle();
        type(control(QStringLiteral("dbeCdFormPgto")), form);
        host::DBGrid* grid = this->grid("dbgPrazoPgClie");
        focusControl(grid);
        for (int row = 0; row < daysAndShares.size(); ++row) {
            const QStringList term = daysAndShares.at(row).split(QLatin1Char(':'));
            if (row > 0) key(Qt::Key_Down);
            grid->focusField(QStringLiteral("QTDIASPGTOREV"));
            settle();
            keys(term.value(0));
            key(Qt::Key_Tab);
            keys(term.value(1));
        }
        // Back to the form by its tab: the page's checks run as the clerk leaves it.
        clickPage(screen_->tshFormulario());
        checkQuiet();
        if (screen_->pgcPadrao()->activePage() != screen_->tshFormulario())
            throw Refused(QStringLiteral("a página de pagamento não foi deixada"));
        return {};
    }

    QString externalRemark(const QString& text) {
        auto* remark = control(QStringLiteral("dbmObsExt"));
        focusControl(remark);
        QTest::keyClick(remark, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(remark, Qt::Key_Delete);
        keys(text);
        return checkQuiet();
    }

    QString internalRemark(const QString& department, const QString& text) {
        host::DBGrid* remarks = grid("dbgObsInt");
        focusControl(remarks);
        remarks->focusField(QStringLiteral("CDDEPTO"));
        settle();
        // New while the order browses; while it is edited, arrow down past the last remark.
        if (screen_->sbtIncluir()->isEnabled()) {
            click(screen_->sbtIncluir());
            remarks->focusField(QStringLiteral("CDDEPTO"));
            settle();
        } else {
            key(Qt::Key_Down);
        }
        keys(department);
        key(Qt::Key_Tab);
        type(control(QStringLiteral("memObsInt")), text);
        return checkQuiet();
    }

    /// "NUMERO/SEQ" of the order on screen.
    QString orderShown() {
        return textOf(control(QStringLiteral("medNrOrcamento"))) + QLatin1Char('/') + textOf(control(QStringLiteral("edtNrSeq")));
    }

    QString confirm() {
        click(screen_->sbtConfirmar());
        checkQuiet();
        // Saved: nothing is left to confirm.
        if (screen_->sbtConfirmar()->isEnabled()) throw Refused(QStringLiteral("nada foi salvo"));
        return orderShown();
    }

    QString cancel() {
        for (int question = 0; question < 3; ++question) DialogHook::answer(host::mrYes);
        click(screen_->sbtCancelar());
        return {};
    }

    QString close(const QString& number, const QString& sequence) {
        select(number, sequence);
        // The clerk confirms the closing; a list of what kept the order open (ORE00202 or
        // ORE00610) is read and closed.
        DialogHook::answer(host::mrYes);
        QString listed;
        DialogHook::answer([&listed](QDialog& list) {
            if (auto* text = list.findChild<QPlainTextEdit*>(QStringLiteral("memInforma"))) listed = text->toPlainText();
            if (auto* ok = list.findChild<QAbstractButton*>(QStringLiteral("btnOK"))) ok->click();
        });
        click(button("sbtGeraPed"));
        QString said = shownTexts();
        const QString asked = QStringLiteral("Confirma o fechamento da encomenda %1/%2?").arg(number, sequence);
        if (said.startsWith(asked)) said = said.mid(asked.size()).remove(QRegularExpression(QStringLiteral("^ \\| ")));
        if (!listed.isEmpty()) throw Refused(said.isEmpty() ? listed : listed + QStringLiteral(" | ") + said);
        if (said != QStringLiteral("Encomenda fechada com sucesso.")) throw Refused(said);
        return said;
    }

    QString child(const QString& number, const QString& sequence) {
        select(number, sequence);
        click(button("sbtEncoFilha"));
        checkQuiet();
        if (!screen_->sbtConfirmar()->isEnabled()) throw Refused(QStringLiteral("a encomenda filha não começou"));
        return {};
    }

    QString print(const QString& number, const QString& sequence, const QString& pdf) {
        select(number, sequence);
        click(screen_->sbtImprimir());
        host::TfrmDadosGerRel* report = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<host::TfrmDadosGerRel*>(top); candidate && candidate->isVisible()) report = candidate;
        if (!report) throw Refused(QStringLiteral("o relatório não abriu: ") + shownTexts());
        QListWidget* destinations = report->lbxDestino();
        QListWidgetItem* toPdf = destinations->item(host::TfrmDadosGerRel::PdfFile);
        QTest::mouseClick(destinations->viewport(), Qt::LeftButton, {}, destinations->visualItemRect(toPdf).center());
        DialogHook::answer([&pdf](QDialog& chooser) {
            static_cast<QFileDialog&>(chooser).selectFile(pdf);
            chooser.accept();
        });
        click(report->sbtPrint());
        const QString said = shownTexts();
        click(report->sbtFechar());
        // The one thing the screen says is where the file went.
        if (said != QStringLiteral("Relatório gravado em %1.").arg(pdf)) throw Refused(said);
        return pdf;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    host::Application app(argc, argv);
    QTemporaryDir settingsFolder;
    DialogHook::arm();
    Clerk clerk(settingsFolder.filePath(QStringLiteral("encomenda.ini")));
    std::cout << "pronto" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char('\t'));
        if (words.value(0) == QLatin1String("sair")) break;
        // Each command starts with an empty queue of answers and an empty record of boxes.
        DialogHook::arm();
        QString answer;
        try {
            answer = QStringLiteral("ok ") + clerk.run(words);
        } catch (const std::exception& error) {
            answer = QStringLiteral("erro ") + QString::fromUtf8(error.what());
        }
        std::cout << answer.trimmed().replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString() << std::endl;
    }
    return 0;
}
