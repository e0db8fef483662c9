/*
 * Fetches a report model and its data from the server, renders them to a rich-text document and
 * sends that to a printer, a preview or a PDF file. render does the fetching and merging, with
 * rowsOf turning each data packet into the list of objects the template engine walks through.
 * print and printTo both start from render, so every output has the same content. Failures are
 * thrown as AbortError, and the dialog's own handlers run inside runGuarded. Editing the model is
 * a separate path that loads the text, shows it and saves it back.
 */
#include "host/forms/tfrmdadosgerrel.h"

#include "ui_tfrmdadosgerrel.h"

#include "host/consiste.h"
#include "host/controls/busyindicator.h"
#include "host/controls/edit_mask.h"
#include "host/error_path.h"
#include "host/host_services.h"
#include "host/messages.h"
#include "host/net_connection.h"

#include "data/record_set.h"

#include <kainjow/mustache.hpp>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace host {

namespace {

// One message per line, its key before the bar and its text after it. Each %s takes the next value
// of the list given to Format, so a changed text must keep their number and order.
const char* const reportCatalogue = R"(MODELO_N_ENC|Não há modelo cadastrado para o relatório %s.
MODELO_INV|O modelo do relatório %s não pôde ser montado: %s
EDITAR|Editar Relatório
GRAVADO|Modelo do relatório %s gravado (versão %s).
SEM_IMPRESSORA|Não há impressora instalada neste computador. Escolha "Visualizar" ou "Arquivo PDF".
SALVAR_PDF|Salvar relatório em PDF
PDF_FILTRO|Arquivos PDF (*.pdf)
PDF_GRAVADO|Relatório gravado em %s.
PDF_N_GRAVADO|O relatório não pôde ser gravado em %s. Verifique se a pasta existe e se você pode gravar nela.
)";

const TMessages& catalogue()
{
    // Built on the first call and kept until the program ends, so callers can hold the reference.
    static const TMessages messages{QString::fromUtf8(reportCatalogue)};
    return messages;
}

using Mustache = kainjow::mustache::mustache;
using MustacheData = kainjow::mustache::data;

/// A cell as the report prints it: its display text, and of a memo that holds an editor's rich
/// text (the internal remarks do) the text it says, which the model escapes like any other.
std::string printedText(const data::RecordSet& rows, int row, std::size_t field)
{
    // Only memos are tested for markup; a short text field that happens to contain a tag prints as
    // it is.
    std::string shown = rows.displayTextAt(row, field);
    if (rows.field(field).def().type != data::FieldType::Memo)
        return shown;
    const QString memo = QString::fromStdString(shown);
    // A memo "<b>pago</b>" becomes "pago", while "a < b" has no tag and stays unchanged. Left as
    // markup, the tags would be escaped by the template and appear on the page as text.
    return Qt::mightBeRichText(memo) ? QTextDocumentFragment::fromHtml(memo).toPlainText().toStdString() : shown;
}

/// The kind column (IDTPIJUR...) of a registration-number column (NRINSJUR...) of the same
/// party, or -1 when `field` is not one or the data set has no kind for it.
int registrationKindOf(data::RecordSet& rows, std::size_t field)
{
    // The part after the prefix names the party and is carried over: "NRINSJURX" looks for
    // "IDTPIJURX", and plain "NRINSJUR" for "IDTPIJUR".
    const std::string& name = rows.field(field).name();
    const std::string prefix = "NRINSJUR";
    if (name.rfind(prefix, 0) != 0)
        return -1;
    const data::Field* kind = rows.findField("IDTPIJUR" + name.substr(prefix.size()));
    return kind ? static_cast<int>(kind->index()) : -1;
}

/// A data set as a list of rows, each an object of its fields' printed texts. Registration
/// numbers print as the screens show them (a CPF 999.999.999-99, a CNPJ 99.999.999/9999-99).
MustacheData rowsOf(const data::DataPacket& packet)
{
    data::RecordSet rows;
    rows.setData(packet);
    // Values (the suite's "VR" columns) print as money, with two decimals.
    for (std::size_t f = 0; f < rows.fieldCount(); ++f) {
        // This has to happen before the rows are read below, as the display texts depend on it. A
        // column that brings its own display format keeps it.
        data::FieldDef& def = rows.field(f).mutableDef();
        if (def.type == data::FieldType::Float && def.name.rfind("VR", 0) == 0 && def.displayFormat.empty())
            def.displayFormat = "#,##0.00";
    }
    // Looked up once per column, so that the row loop needs no search by name for each cell.
    std::vector<int> registrationKinds(rows.fieldCount());
    for (std::size_t f = 0; f < rows.fieldCount(); ++f)
        registrationKinds[f] = registrationKindOf(rows, f);
    // Made a list explicitly because an empty data set must be an empty list: a template section
    // over it then prints nothing, while over a default value, an object, it would print once.
    MustacheData list = MustacheData::type::list;
    for (int row = 0; row < rows.recordCount(); ++row) {
        MustacheData object;
        for (std::size_t f = 0; f < rows.fieldCount(); ++f) {
            std::string text = printedText(rows, row, f);
            if (const int kind = registrationKinds[f]; kind >= 0) {
                // The kind is read from the same row, so one column can hold both CPF and CNPJ
                // numbers, each with its own mask. Blanks around the code are removed before it
                // selects the mask.
                const QString kindCode = QString::fromStdString(rows.valueAt(row, static_cast<std::size_t>(kind)).toString());
                text = FormatMaskText(PictPess(kindCode.trimmed()), QString::fromStdString(text)).toStdString();
            }
            // The column name becomes the tag name, so a model must spell its tags exactly as the
            // data set spells its fields.
            object.set(rows.field(f).name(), text);
        }
        list.push_back(object);
    }
    return list;
}

/// The file list of Qt's own file dialog writes the dates of the system's locale (English on a
/// system without one); this writes them as the rest of the dialog, in the application's.
class LocalDatesModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Replaces only the displayed text of the modification date; other roles and columns pass
    // through. The index belongs to this proxy, so it is mapped to the source before the file
    // model is asked. A source of another type falls back to the base class.
    QVariant data(const QModelIndex& index, int role) const override
    {
        constexpr int modifiedColumn = 3;
        if (role == Qt::DisplayRole && index.column() == modifiedColumn)
            if (const auto* files = qobject_cast<QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

}  // namespace

bool TfrmDadosGerRel::QueryParams::contains(const QString& name) const
{
    return names_.contains(name, Qt::CaseInsensitive);
}

void TfrmDadosGerRel::QueryParams::setText(const QString& name, const QString& value)
{
    if (!contains(name))
        return;
    // A second value for the same name replaces the first in its place, keeping the spelling first
    // used: setting "codigo" to "1" and then "CODIGO" to "2" leaves the single pair "codigo", "2".
    // That spelling is what render sends to the server.
    for (auto& [known, text] : values_) {
        if (known.compare(name, Qt::CaseInsensitive) == 0) {
            text = value;
            return;
        }
    }
    values_.emplace_back(name, value);
}

struct TfrmDadosGerRel::Private {
    Ui::TfrmDadosGerRel ui;
};

TfrmDadosGerRel::TfrmDadosGerRel(HostServices& services, QString screenCode, QString reportCode, QWidget* parent)
    : QDialog(parent),
      services_(services),
      screenCode_(std::move(screenCode)),
      reportCode_(std::move(reportCode)),
      d_(std::make_unique<Private>())
{
    d_->ui.setupUi(this);
    // The dialog must be created with new, and a pointer to it is no longer valid once it has been
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    d_->ui.lblTela->setText(screenCode_);
    d_->ui.lblRelatorio->setText(reportCode_);
    // The rows of the list must stand in the order of the Destination enum, since print compares
    // the current row with its values.
    d_->ui.lbxDestino->setCurrentRow(Printer);
    // The handlers are called through virtual methods, so a screen's override runs as well.
    // runGuarded goes around them because render and print report failures by throwing, and an
    // exception must not pass through Qt's event handling.
    connect(sbtPrint(), &QPushButton::clicked, this, [this] { runGuarded([this] { sbtPrintClick(); }); });
    connect(sbtEditar(), &QPushButton::clicked, this, [this] { runGuarded([this] { sbtEditarClick(); }); });
    connect(sbtFechar(), &QPushButton::clicked, this, &QWidget::close);
}

// Defined here, where Private is a complete type, as the unique_ptr needs that to delete it.
TfrmDadosGerRel::~TfrmDadosGerRel() = default;

QListWidget* TfrmDadosGerRel::lbxDestino() const { return d_->ui.lbxDestino; }
QPushButton* TfrmDadosGerRel::sbtPrint() const { return d_->ui.sbtPrint; }
QPushButton* TfrmDadosGerRel::sbtEditar() const { return d_->ui.sbtEditar; }
QPushButton* TfrmDadosGerRel::sbtFechar() const { return d_->ui.sbtFechar; }

void TfrmDadosGerRel::beforeGetQueryParams(QueryParams&) {}

void TfrmDadosGerRel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimized window, and
    // must not activate the form again. Each show made by the program does.
    if (!event->spontaneous())
        runGuarded([this] { FormActivate(); });
}

std::unique_ptr<QTextDocument> TfrmDadosGerRel::render()
{
    const TMessages& m = catalogue();
    BusyGuard busy(services_.mainWindow(), 6);
    NetConnection& suite = services_.suite();
    const rpc::Variant model = suite.callChecked(QStringLiteral("ReportModel"), {reportCode_.toStdString()});
    const rpc::Variant* text = model.member("template");
    // An answer without a template and one with a null template are both treated as a missing
    // model.
    if (!text || text->isNull())
        throw AbortError(m.Format(QStringLiteral("MODELO_N_ENC"), {reportCode_}));

    QStringList names = fallbackParams_;
    // An array in the answer replaces the fallback names even when it is empty; they remain only
    // if "params" is absent or not an array.
    if (const rpc::Variant* listed = model.member("params"); listed && listed->kind() == rpc::VariantKind::Array) {
        names.clear();
        for (const rpc::Variant& name : listed->asArray())
            names << QString::fromStdString(name.asText());
    }
    QueryParams params(names);
    // The override runs before the data is requested, because only the parameters it sets are
    // sent. One that stays unset is left out of the request, not sent as empty text.
    beforeGetQueryParams(params);
    rpc::Object given;
    for (const auto& [name, value] : params.values())
        given.emplace_back(name.toStdString(), value.toStdString());
    const rpc::Variant sets = suite.callChecked(QStringLiteral("ReportData"), {reportCode_.toStdString(), given});

    MustacheData context;
    for (const auto& [name, set] : sets.asObject()) {
        // Members of the answer that are not data packets are skipped, so a template cannot refer
        // to them.
        if (set.kind() == rpc::VariantKind::Packet)
            context.set(name, rowsOf(set.asPacket()));
    }
    Mustache engine(text->asText());
    // Checked twice: here for a template that does not parse, and after rendering for an error
    // that only shows up then. Either one stops the report before a document exists.
    if (!engine.is_valid())
        throw AbortError(m.Format(QStringLiteral("MODELO_INV"), {reportCode_, QString::fromStdString(engine.error_message())}));
    const std::string html = engine.render(context);
    if (!engine.error_message().empty())
        throw AbortError(m.Format(QStringLiteral("MODELO_INV"), {reportCode_, QString::fromStdString(engine.error_message())}));

    auto document = std::make_unique<QTextDocument>();
    document->setHtml(QString::fromStdString(html));
    return document;
}

// Uses the printer exactly as the caller configured it; printerIndex_ and copies_ are not applied
// here.
void TfrmDadosGerRel::printTo(QPrinter& printer)
{
    render()->print(&printer);
}

void TfrmDadosGerRel::print()
{
    // Rendered before the destination is looked at, so a missing model or a failed request is
    // reported before any preview or file dialog opens.
    const std::unique_ptr<QTextDocument> document = render();
    QPrinter printer(QPrinter::HighResolution);
    switch (lbxDestino()->currentRow()) {
    case Preview: {
        QPrintPreviewDialog preview(&printer, this);
        preview.setObjectName(QStringLiteral("dlgVisualizar"));
        // The preview asks for its pages again when its settings change, so the document is drawn
        // on each request. Capturing it by reference works because exec returns before the
        // document is destroyed.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [&document](QPrinter* target) { document->print(target); });
        DialogHook::exec(preview);
        return;
    }
    case PdfFile: {
        const TMessages& m = catalogue();
        QFileDialog chooser(this, m.Msg(QStringLiteral("SALVAR_PDF")), documentsFolder(), m.Msg(QStringLiteral("PDF_FILTRO")));
        chooser.setObjectName(QStringLiteral("dlgArquivoPdf"));
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setDefaultSuffix(QStringLiteral("pdf"));
        // The chooser owns the proxy and deletes it with itself.
        chooser.setProxyModel(new LocalDatesModel(&chooser));
        chooser.selectFile(suggestedFileName());
        // Leaving the chooser without a file ends the action silently, with nothing removed or
        // written.
        if (DialogHook::exec(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
            return;
        const QString file = QDir::toNativeSeparators(chooser.selectedFiles().constFirst());
        // A PDF printer that cannot open its file prints nothing and says nothing.
        QFile::remove(file);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        document->print(&printer);
        // The printer reports no failure, so the file itself is the evidence. As any earlier file
        // was removed before printing, a size above zero means that this print wrote it.
        const bool written = QFileInfo(file).size() > 0;
        DialogHook::message(written ? MsgType::Information : MsgType::Error,
                            m.Format(QString::fromLatin1(written ? "PDF_GRAVADO" : "PDF_N_GRAVADO"), {file}),
                            {{QStringLiteral("OK"), mrOk}}, mrOk);
        return;
    }
    // Takes the printer row and also the case where no row is selected, for which currentRow gives
    // -1.
    default: {
        const QStringList printers = QPrinterInfo::availablePrinterNames();
        // Without a printer the system prints nowhere and says nothing.
        if (printers.isEmpty())
            throw AbortError(catalogue().Msg(QStringLiteral("SEM_IMPRESSORA")));
        // An index outside the list, such as the initial -1 or one kept from a longer list, leaves
        // the system's default printer in use.
        if (printerIndex_ >= 0 && printerIndex_ < printers.size())
            printer.setPrinterName(printers.at(printerIndex_));
        printer.setCopyCount(copies_);
        document->print(&printer);
    }
    }
}

QString TfrmDadosGerRel::suggestedFileName() const
{
    // A report code "REL01" suggests "rel01.pdf".
    return reportCode_.toLower() + QStringLiteral(".pdf");
}

QString TfrmDadosGerRel::documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system can name a documents folder that does not exist, so the path must also be a
    // directory before it is suggested.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void TfrmDadosGerRel::sbtPrintClick()
{
    print();
}

void TfrmDadosGerRel::sbtEditarClick()
{
    const TMessages& m = catalogue();
    NetConnection& suite = services_.suite();
    // Loaded afresh each time the editor opens, so the user starts from the text now on the
    // server.
    const rpc::Variant model = suite.callChecked(QStringLiteral("ReportModel"), {reportCode_.toStdString()});
    const rpc::Variant* text = model.member("template");

    QDialog editor(this);
    editor.setObjectName(QStringLiteral("dlgEditarModelo"));
    editor.setWindowTitle(m.Msg(QStringLiteral("EDITAR")));
    auto* layout = new QVBoxLayout(&editor);
    // A plain-text editor keeps the model's HTML and template tags as typed; a rich-text one would
    // interpret them.
    auto* memModelo = new QPlainTextEdit(&editor);
    memModelo->setObjectName(QStringLiteral("memModelo"));
    // A report without a model opens as an empty text, where render would throw. This allows its
    // first model to be written here.
    memModelo->setPlainText(text && !text->isNull() ? QString::fromStdString(text->asText()) : QString());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &editor);
    layout->addWidget(memModelo);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &editor, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &editor, &QDialog::reject);
    editor.resize(800, 600);
    if (DialogHook::exec(editor) != QDialog::Accepted)
        return;
    const rpc::Variant saved = suite.callChecked(QStringLiteral("SaveReportModel"),
                                                 {reportCode_.toStdString(), memModelo->toPlainText().toStdString()});
    // An answer without a version does not hide the success: the message appears with the version
    // left blank.
    const rpc::Variant* version = saved.member("version");
    DialogHook::message(MsgType::Information,
                        m.Format(QStringLiteral("GRAVADO"),
                                 {reportCode_, version ? QString::number(version->asInteger()) : QString()}),
                        {{QStringLiteral("OK"), mrOk}}, mrOk);
}

}  // namespace host
