/*
 * Keeps the department remarks of an order valid while they are typed in the grid. Leaving the
 * department column and posting a row both run the same department check, so a code whose cell was
 * never left is still caught at the post. The check uses the department remembered when the edit
 * began to tell a remark moved to another department from one that was only reworded. A failure
 * leaves by exception, which ends a post before the text check and the key stamping.
 */
#include "internal_remarks.h"

#include "order_window/cli_ore00200.h"
#include "order_window/encomenda_codes.h"
#include "order_window/encomenda_context.h"

#include "ui_cli_ore00200.h"

#include "data/text_util.h"
#include "host/consiste.h"
#include "host/controls/dbgrid.h"
#include "host/controls/dbrichmemo.h"
#include "host/host_services.h"
#include "host/search/pesquisar.h"
#include "layouts/field_names.h"

#include <QTextDocumentFragment>

namespace ore00200 {

using namespace layouts::names;

namespace {

constexpr const char* departamento = "CDDEPTO";

QString trimmedText(const data::Field& field) {
    return QString::fromStdString(std::string(data::text_util::withoutTrailingBlanks(field.asString())));
}

/// The remark's text as the reader sees it, without its formatting.
QString plainText(const QString& stored) {
    // Plain text is kept away from the HTML parser, which would run its line breaks together.
    return Qt::mightBeRichText(stored) ? QTextDocumentFragment::fromHtml(stored).toPlainText() : stored;
}

}  // namespace

InternalRemarks::InternalRemarks(EncomendaContext& context)
    : QObject(&context.window),
      ctx_(context),
      qryDepartamento(context.services.suite(), QStringLiteral("ORE00200.qryDepartamento")),
      qryVdDepto(context.services.suite(), QStringLiteral("ORE00200.qryVdDepto"), {QStringLiteral("P_CDDEPTO")}) {
    const data::FieldDefs fields = {data::textField("CDDEPTO", 3, "Código"), data::textField("NMDEPTO", 30, "Nome")};
    qryDepartamento.recordSet().setFieldDefs(fields);
    qryVdDepto.recordSet().setFieldDefs(fields);

    data::RecordSet& remarks = ctx_.cdsObsInt;
    // Taken before the row changes, so it is still the old department. Vd_Depto tests for Insert
    // before it looks at this value, as a new row has no earlier department.
    remarks.beforeEdit = [this](data::RecordSet& rows) { departmentBeforeEdit_ = rows.field(departamento).asString(); };
    remarks.beforePost = [this](data::RecordSet&) { cdsObsIntBeforePost(); };
    host::DBGrid* grid = ctx_.ui.dbgObsInt;
    connect(grid, &host::DBGrid::colExit, this, [this] { dbgObsIntColExit(); });
    connect(grid, &host::DBGrid::editButtonClick, this, [this] { dbgObsIntEditButtonClick(); });
}

// Both handlers capture this object and must not outlive it on the record set.
InternalRemarks::~InternalRemarks() {
    ctx_.cdsObsInt.beforeEdit = nullptr;
    ctx_.cdsObsInt.beforePost = nullptr;
}

void InternalRemarks::Vd_Depto() {
    data::RecordSet& remarks = ctx_.cdsObsInt;
    if (!remarks.editing()) return;
    try {
        const QString typed = trimmedText(remarks.field(departamento));
        if (typed.isEmpty()) ctx_.fail(nullptr, "DEP_N_INF");
        const QString code = host::Ajusta(typed, 3);
        // The padded code goes back into the row first, so that the lookup, the duplicate search
        // and the stored value all use one form.
        remarks.field(departamento).setValue(code.toStdString());
        qryVdDepto.Close();
        qryVdDepto.ParamByName(QStringLiteral("P_CDDEPTO")) = code;
        qryVdDepto.Open();
        if (qryVdDepto.IsEmpty()) ctx_.fail(nullptr, "DEP_N_CAD");
        // An edit that keeps its department skips the duplicate search, because the remark's own
        // saved copy on the server would count as another one. A remark opened with "012" and
        // still "012" is not searched; changed to "015", it is.
        const bool newDepartment = remarks.state() == data::DataSetState::Insert ||
                                   data::text_util::withoutTrailingBlanks(departmentBeforeEdit_) != code.toStdString();
        if (newDepartment && departmentTaken(code)) ctx_.fail(nullptr, "DEP_J_CAD");
        remarks.field(NMDEPTO).setValue(qryVdDepto.FieldByName(QStringLiteral("NMDEPTO")).value());
    } catch (...) {
        // A failure of any kind, also one from the query or the server, puts the focus on the
        // department cell and then goes on to the caller, so that a post does not continue.
        ctx_.window.focusControl(ctx_.ui.dbgObsInt);
        ctx_.ui.dbgObsInt->focusField(QString::fromLatin1(departamento));
        throw;
    }
}

bool InternalRemarks::departmentTaken(const QString& department) {
    // The remarks on screen are the order's (the page keeps them narrowed to it), unsent ones
    // included; a remark deleted but not yet sent no longer counts here, but still does on the
    // server until the order is saved.
    const data::RecordSet& remarks = ctx_.cdsObsInt;
    const std::size_t column = remarks.field(departamento).index();
    for (int position = 0, rows = remarks.recordCount(); position < rows; ++position) {
        // The row being edited already holds the code and would match itself.
        if (position == remarks.recNo()) continue;
        if (data::text_util::withoutTrailingBlanks(remarks.valueAt(position, column).toString()) == department.toStdString())
            return true;
    }
    // The server is asked only when the screen shows no match. One row in its answer is enough to
    // refuse the department.
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    const QString number = trimmedText(header.field(NRORCAEVENTO));
    if (number.isEmpty()) return false;  // a new order has nothing saved yet
    const QString branch = trimmedText(header.field(CDFILIAL));
    ctx_.cdsVdDepto.setData(ctx_.rdmEncomenda
                                .GetVdDepto(department, branch.isEmpty() ? ctx_.cdFilial() : branch, number,
                                            trimmedText(header.field(NRSEQORCAEVE)))
                                .asPacket());
    return !ctx_.cdsVdDepto.isEmpty();
}

void InternalRemarks::dbgObsIntColExit() {
    // While the remarks are only browsed Vd_Depto returns at once, so moving through the grid
    // costs no lookup.
    if (ctx_.ui.dbgObsInt->selectedField() == QLatin1String(departamento)) Vd_Depto();
}

void InternalRemarks::dbgObsIntEditButtonClick() {
    host::DBGrid* grid = ctx_.ui.dbgObsInt;
    if (grid->selectedField() != QLatin1String(departamento)) return;
    qryDepartamento.Close();
    qryDepartamento.Open();
    // Without a choice the method ends before the row is touched, so no edit is started.
    if (!host::Pesquisar(qryDepartamento, ctx_.Msg("DEPARTAMENTO"), false, true, &ctx_.window)) return;
    data::RecordSet& remarks = ctx_.cdsObsInt;
    if (!remarks.editing()) remarks.edit();  // an order without remarks starts one
    remarks.field(NMDEPTO).setValue(qryDepartamento.FieldByName(QStringLiteral("NMDEPTO")).value());
    // The picked code is not checked for duplicates here; that happens when the column is left or
    // the row is posted.
    remarks.field(departamento).setValue(qryDepartamento.FieldByName(QStringLiteral("CDDEPTO")).value());
}

void InternalRemarks::cdsObsIntBeforePost() {
    Vd_Depto();
    data::RecordSet& remarks = ctx_.cdsObsInt;
    const QString stored = QString::fromStdString(remarks.field(TXOBSINTOREV).asString());
    // The remark is refused only when the stored text and the editor are both blank. Markup
    // without visible text counts as blank, which is why the formatting is removed before the
    // test.
    if (plainText(stored).trimmed().isEmpty() && ctx_.ui.memObsInt->toPlainText().trimmed().isEmpty())
        ctx_.fail(ctx_.ui.memObsInt, "ObsInt_N_INF");
    const data::RecordSet& header = ctx_.cdsOrcaEvento;
    // The key is written last, so a refused remark keeps its key fields as they were.
    remarks.field(CDFILIAL).setValue(ctx_.cdFilial().toStdString());
    remarks.field(NRORCAEVENTO).setValue(header.field(NRORCAEVENTO).value());
    remarks.field(NRSEQORCAEVE).setValue(header.field(NRSEQORCAEVE).value());
}

}  // namespace ore00200
