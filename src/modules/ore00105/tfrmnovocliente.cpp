/*
 * Edits one client row and a grid of persons directly in two record sets held by reference, so
 * nothing has to be copied back at the end. The constructor binds a page to each set and puts a
 * numbering step in front of the persons' before-post hook, which the destructor undoes. The
 * commands then act on one set or the other according to the active page. Registration posts both
 * sets, checks the client row, sends the pending changes to the server and only then asks for the
 * client code, because that last call carries just the order's key.
 */
#include "tfrmnovocliente.h"

#include "ui_formnovocliente.h"

#include "host/consiste.h"
#include "host/controls/busyindicator.h"
#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "host/forms/dbnavigator.h"
#include "host/forms/pagecontrol.h"
#include "host/host_services.h"
#include "host/messages.h"
#include "host/net_connection.h"

#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace ore00105 {

namespace {

// Each line is a key, a bar and the text. The %s marks are filled in order from the list given to
// Format, so ENCOMENDA expects number, sequence and branch in that order. The code looks the keys
// up by literal strings, so a key renamed here must be renamed there too.
const char* const screenCatalogue = R"(TITULO|Dados do Novo Cliente
ENCOMENDA|Encomenda %s/%s - Filial %s
ENCOMENDA_NOVA|Nova encomenda - Filial %s
REGISTRAR|Registrar Cliente
INS_N_INF|Inscrição jurídica deve ser informada.
TIPO_N_INF|Tipo de inscrição deve ser informado.
SEM_CLIENTE|Não há dados do novo cliente para registrar.
REGISTRADO|Cliente registrado com o código %s.
PARAM_INV|A tela ORE00105 deve receber os dados do novo cliente e os intervenientes da encomenda.
Excl|Confirma a exclusão do interveniente?
Canc|Deseja cancelar a edição do interveniente?
)";

const QString orderObject = QStringLiteral("ORE00200.rdmEncomenda");
const QString newClientObject = QStringLiteral("ORE00105.rdmNovoCliente");

// An answer other than Yes, including a dismissed question, counts as a refusal.
bool confirmed(const QString& key)
{
    return TfrmNovoCliente::catalogue().ShowMsg(key, host::MsgType::Confirmation, host::mbYes | host::mbNo) == host::mrYes;
}

// An unchanged set travels as an empty variant, so the positional argument list of the call keeps
// its shape.
rpc::Variant deltaOrNull(const data::RecordSet& rs)
{
    return rs.changeCount() > 0 ? rpc::Variant(rs.delta()) : rpc::Variant();
}

}  // namespace

// The messages are parsed once, on the first call, and then shared. Being static, they can also be
// used before a window exists.
const host::TMessages& TfrmNovoCliente::catalogue()
{
    static const host::TMessages messages{QString::fromUtf8(screenCatalogue)};
    return messages;
}

// Both record sets must outlive the window: their references are kept, and the destructor still
// writes to the persons. Members are initialised in the header's order, which creates
// tshIntervenientes_ before the grid that takes it as parent.
TfrmNovoCliente::TfrmNovoCliente(host::HostServices& services, Order order, data::RecordSet& client,
                                 data::RecordSet& persons, QWidget* parent)
    : TfrmPadrao(services, parent),
      form_(std::make_unique<Ui::FormNovoCliente>()),
      order_(std::move(order)),
      client_(client),
      persons_(persons),
      dtsIntervenientes_(new host::DataSource(&persons, this)),
      tshIntervenientes_(new QWidget),
      dbgIntervenientes_(new host::DBGrid(tshIntervenientes_))
{
    const host::TMessages& m = catalogue();
    setObjectName(QStringLiteral("ORE00105"));
    setWindowTitle(m.Msg(QStringLiteral("TITULO")));

    // An order without a number shows its branch alone. Number 123, sequence 1 and branch 01 give
    // "Encomenda 123/1 - Filial 01".
    auto* caption = new QLabel(order_.number.isEmpty()
                                   ? m.Format(QStringLiteral("ENCOMENDA_NOVA"), {order_.branch})
                                   : m.Format(QStringLiteral("ENCOMENDA"), {order_.number, order_.sequence, order_.branch}));
    caption->setObjectName(QStringLiteral("lblEncomenda"));
    addTopPanel(caption);

    dtsPadrao()->setDataSet(&client_);
    dbnPadrao()->setCaptionField(QStringLiteral("NMFANTCLIE"));
    auto* formPage = new QWidget;
    form_->setupUi(formPage);
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("scrFormulario"));
    scroller->setAccessibleName(QStringLiteral("Formulário"));
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(formPage);
    auto* formLayout = new QVBoxLayout(tshFormulario());
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(scroller);
    // The registration number's mask follows its kind: the kind is bound first, so the number
    // is shown under its mask from the start.
    form_->drgTpInscricao->setDataSource(dtsPadrao());
    applyRegistrationMask();
    // The search goes through all levels of the form page, so a bound line edit added to the form
    // gets the client's data source without a new line here.
    for (QWidget* bound : formPage->findChildren<QWidget*>()) {
        if (auto* edit = qobject_cast<host::BoundLineEdit*>(bound))
            edit->setDataSource(dtsPadrao());
    }
    // The kind can change by the user's choice or by a move to another row, so both signals
    // refresh the mask.
    connect(form_->drgTpInscricao, &host::DBRadioGroup::changed, this, [this] { applyRegistrationMask(); });
    connect(dtsPadrao(), &host::DataSource::scrolled, this, [this] { applyRegistrationMask(); });

    tshIntervenientes_->setObjectName(QStringLiteral("tshIntervenientes"));
    dtsIntervenientes_->setObjectName(QStringLiteral("dtsInteclieOrev"));
    dbgIntervenientes_->setObjectName(QStringLiteral("dbgIntervenientes"));
    dbgIntervenientes_->setAccessibleName(QStringLiteral("Intervenientes"));
    dbgIntervenientes_->setDataSource(dtsIntervenientes_);
    (new QVBoxLayout(tshIntervenientes_))->addWidget(dbgIntervenientes_);
    pgcPadrao()->addTab(tshIntervenientes_, QStringLiteral("Intervenientes"));
    // The buttons depend on whether a person is being edited, so a change of the persons' state
    // has to refresh them as well.
    connect(dtsIntervenientes_, &host::DataSource::stateChanged, this, [this] { habilitaComandos(); });
    // The persons' grid: their data, without the order key the caller stamps.
    const struct {
        const char* field;
        const char* title;
        int width;
    } personColumns[] = {
        {"NMINTECLIEOREV", "Nome", 200},
        {"DSCARGINCLOREV", "Cargo", 120},
        {"IDTPINTECLOREV", "Tipo", 40},
        {"DTNASCINCLOREV", "Nascimento", 90},
        {"NRTEL1INCLOREV", "Telefone", 110},
        {"NRRAM1INCLOREV", "Ramal", 50},
        {"NRTEL2INCLOREV", "Telefone 2", 110},
        {"NRRAM2INCLOREV", "Ramal 2", 50},
        {"NRCELULINCLOREV", "Celular", 110},
        {"NRTELREINCLOREV", "Residencial", 110},
        {"NRFAXINCLOREV", "Fax", 110},
        {"DSEMAILICLOREV", "E-mail", 180},
        {"IDENDEINCLOREV", "Tipo End.", 60},
        {"DSENDEINCLOREV", "Endereço", 200},
        {"NMBAIRINCLOREV", "Bairro", 120},
        {"NRCEPINCLOREV", "CEP", 80},
        {"CDPAIS", "País", 50},
        {"SGESTADO", "UF", 40},
        {"CDMUNICIPIO", "Município", 70},
    };
    std::vector<host::DBGridColumn> columns;
    for (const auto& c : personColumns) {
        host::DBGridColumn column;
        column.fieldName = QString::fromLatin1(c.field);
        column.title = QString::fromUtf8(c.title);
        column.width = c.width;
        columns.push_back(column);
    }
    dbgIntervenientes_->setColumns(std::move(columns));
    // The hook found here is saved before it is replaced, and ours calls it after numbering, so it
    // already sees the new code. It may be empty, hence the test before the call.
    callerPersonBeforePost_ = persons_.beforePost;
    persons_.beforePost = [this](data::RecordSet& rs) {
        numberNewPerson();
        if (callerPersonBeforePost_)
            callerPersonBeforePost_(rs);
    };

    // Without registerClient the button is not created and sbtRegistrar() returns null.
    if (order_.registerClient) {
        sbtRegistrar_ = addToolButton(QStringLiteral("sbtRegistrar"), m.Msg(QStringLiteral("REGISTRAR")),
                                      style()->standardIcon(QStyle::SP_DialogSaveButton));
        connect(sbtRegistrar_, &QToolButton::clicked, this, [this] { runCommand([this] { sbtRegistrarClick(); }); });
    }

    applyRegistrationMask();
    habilitaComandos();
    // The caller usually starts the row before opening this screen: go straight to its fields.
    showPage(client_.active() && (client_.editing() || !client_.isEmpty()) ? tshFormulario() : tshFolhaDados());
    resize(760, 620);
}

// The hook installed by the constructor captures this window. The caller's record set lives on, so
// leaving the hook there would make its next post call into a destroyed object.
TfrmNovoCliente::~TfrmNovoCliente()
{
    persons_.beforePost = std::move(callerPersonBeforePost_);
}

// Runs from the before-post hook for new and altered persons alike. A code that is already filled
// is kept, so altering a person doesn't renumber it, and a set without the code field is left
// alone.
void TfrmNovoCliente::numberNewPerson()
{
    data::Field* code = persons_.findField("CDINTECLIEOREV");
    if (!code || !persons_.editing() || !host::EmptyString(QString::fromStdString(code->asString())))
        return;
    // The width comes from the field definition: size 3 gives 3, while a definition without a size
    // falls back to 2.
    const int width = code->def().size > 0 ? code->def().size : 2;
    code->setValue(host::Ajusta(QString::number(persons_.nextNumber("CDINTECLIEOREV")), width).toStdString());
}

bool TfrmNovoCliente::onPersonsPage() const
{
    return pgcPadrao()->activePage() == tshIntervenientes_;
}

// The mask is derived from the chosen kind and set only when it differs, so the repeated calls
// from the constructor and the signals don't reset the edit for nothing.
void TfrmNovoCliente::applyRegistrationMask()
{
    const QString mask = host::PictPess(form_->drgTpInscricao->value());
    if (mask != form_->medInscricao->editMask())
        form_->medInscricao->setEditMask(mask);
}

void TfrmNovoCliente::sbtIncluirClick()
{
    if (!onPersonsPage()) {
        TfrmPadrao::sbtIncluirClick();
        return;
    }
    // The persons may arrive as a set that was never opened; it has to exist before a row can be
    // appended.
    if (!persons_.active())
        persons_.createDataSet();
    persons_.append();
    dbgIntervenientes_->setFocus();
}

void TfrmNovoCliente::sbtAlterarClick()
{
    if (!onPersonsPage()) {
        TfrmPadrao::sbtAlterarClick();
        return;
    }
    // With no person to alter the command does nothing.
    if (persons_.active() && !persons_.isEmpty()) {
        persons_.edit();
        dbgIntervenientes_->setFocus();
    }
}

void TfrmNovoCliente::sbtExcluirClick()
{
    if (!onPersonsPage()) {
        TfrmPadrao::sbtExcluirClick();
        return;
    }
    // The tests run from left to right, so the question appears only when there is a row to
    // delete.
    if (persons_.active() && !persons_.isEmpty() && confirmed(QStringLiteral("Excl")))
        persons_.remove();
}

// Posts both sets whichever page is active, so confirming on the form page also keeps a person
// still being typed.
void TfrmNovoCliente::sbtConfirmarClick()
{
    postPending();
}

// On the persons' page the command stops here even when no person is being edited, so it can't
// cancel the client row by accident.
void TfrmNovoCliente::sbtCancelarClick()
{
    if (onPersonsPage()) {
        if (persons_.editing() && confirmed(QStringLiteral("Canc")))
            persons_.cancel();
        return;
    }
    TfrmPadrao::sbtCancelarClick();
}

// The person is posted first, which runs the numbering hook. If that post throws, the client row
// stays in edit. A set that isn't being edited is skipped.
void TfrmNovoCliente::postPending()
{
    if (persons_.editing())
        persons_.post();
    if (client_.editing())
        client_.post();
}

// The base class sets the commands first, and that result stands on the form page while no person
// is being edited. Otherwise it is overwritten here. With three persons and no edit, include,
// alter and delete are on and cancel is off; confirm is on only if the client row is being edited.
// Include stays on for a closed set because sbtIncluirClick opens it.
void TfrmNovoCliente::habilitaComandos()
{
    TfrmPadrao::habilitaComandos();
    if (!onPersonsPage() && !persons_.editing())
        return;
    // The persons' page: the commands act on the persons.
    const bool open = persons_.active();
    const bool editing = open && persons_.editing();
    const bool row = open && !editing && !persons_.isEmpty();
    // The button and its menu entry are set together so that they can't disagree.
    const auto set = [](QToolButton* button, QAction* action, bool enabled) {
        button->setEnabled(enabled);
        action->setEnabled(enabled);
    };
    set(sbtIncluir(), mnuIncluir(), !editing);
    set(sbtAlterar(), mnuAlterar(), row);
    set(sbtExcluir(), mnuExcluir(), row);
    set(sbtConfirmar(), mnuConfirmar(), editing || client_.editing());
    set(sbtCancelar(), mnuCancelar(), editing);
}

bool TfrmNovoCliente::FormCloseQuery()
{
    // What was typed belongs to the caller's order: keep it, and leave the row for the caller.
    if (persons_.editing())
        persons_.post();
    return true;
}

// Makes no call when neither set has changes. Both sets must have been posted before, which
// sbtRegistrarClick does through postPending.
void TfrmNovoCliente::saveChanges()
{
    if (client_.changeCount() == 0 && persons_.changeCount() == 0)
        return;
    host::NetConnection net(services(), orderObject);
    const rpc::Variant none;
    // The arguments are positional: the client's changes go fifth and the persons' seventh, with
    // empty variants holding the other places.
    net.callChecked(QStringLiteral("SetEncomenda"),
                    rpc::Array{none, none, none, "ALTERA", deltaOrNull(client_), none, deltaOrNull(persons_), none});
    // The logs are merged only after the call has returned. If it throws, the changes stay pending
    // and a second attempt sends them again; once merged, they are not sent twice.
    if (client_.changeCount() > 0)
        client_.mergeChangeLog();
    if (persons_.changeCount() > 0)
        persons_.mergeChangeLog();
}

// Pending edits are posted before the checks, so these see what was just typed. A failed check
// throws before the server is called.
void TfrmNovoCliente::sbtRegistrarClick()
{
    const host::TMessages& m = catalogue();
    postPending();
    if (!client_.active() || client_.isEmpty())
        throw host::AbortError(m.Msg(QStringLiteral("SEM_CLIENTE")));
    // The kind is checked before the number, whose mask depends on it. The page is shown first so
    // that the focus lands on a visible field.
    if (host::EmptyString(QString::fromStdString(client_.field("IDTPINJUORCA").asString()))) {
        showPage(tshFormulario());
        form_->drgTpInscricao->setFocus();
        throw host::AbortError(m.Msg(QStringLiteral("TIPO_N_INF")));
    }
    if (host::EmptyString(QString::fromStdString(client_.field("NRINSJURORCA").asString()))) {
        showPage(tshFormulario());
        form_->medInscricao->setFocus();
        throw host::AbortError(m.Msg(QStringLiteral("INS_N_INF")));
    }

    QString code;
    {
        // The guard lives only in this block, so the busy state is over before the message below
        // waits for the user.
        host::BusyGuard busy(services().mainWindow(), 1);
        // Must come before RegistraCliente, which receives only branch, number and sequence and so
        // has to find the client's data already saved.
        saveChanges();
        host::NetConnection net(services(), newClientObject);
        const rpc::Variant answer = net.callChecked(
            QStringLiteral("RegistraCliente"),
            rpc::Array{order_.branch.toStdString(), order_.number.toStdString(), order_.sequence.toStdString()});
        // The client code is the first element of the answer.
        code = QString::fromStdString(answer.asArray().at(0).asText());
    }
    // The server wrote the code into the saved row; the caller's copy follows without a change.
    client_.edit();
    client_.field("CDCLIENTE").setValue(code.toStdString());
    client_.post();
    client_.mergeChangeLog();

    host::DialogHook::message(host::MsgType::Information, m.Format(QStringLiteral("REGISTRADO"), {code}),
                              {{QStringLiteral("OK"), host::mrOk}}, host::mrOk);
    closeScreen();
}

}  // namespace ore00105
