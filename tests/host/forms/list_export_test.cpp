// The list page's export: the bytes a spreadsheet gets, the details beside the list, Cancel and
// failed writes leaving no file, and when the command can run.

#include "host/controls/datasource.h"
#include "host/controls/dbgrid.h"
#include "host/error_path.h"
#include "host/forms/tfrmpadrao.h"
#include "host/host_services.h"
#include "host/messages.h"

#include "data/record_set.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using host::DialogHook;

// Exports a list screen to semicolon-separated files and compares them byte for byte with what a
// spreadsheet should read. orders() and expectedOrders describe the same three rows before and
// after the export, so they have to change together. The fixture loads those rows and a set of
// items, and answerSave queues the reply to the save dialog before a test triggers the export
// command. Other tests use large generated lists to cancel the export midway or to make a write
// fail, and check that the folder stays empty.
data::FieldDef withFormat(data::FieldDef field, std::string format)
{
    field.displayFormat = std::move(format);
    return field;
}

data::FieldDefs orderFields()
{
    // The order here is the order of the exported columns and of the values in each addRow. OCULTO
    // is declared with a final false, and neither its heading nor its values appear in the
    // expected file.
    return {data::textField("CODIGO", 10, "Nr. Encomenda"), data::fixedField("SEQ", 2, "Seq."),
            data::textField("NOME", 40, "Cliente"),         withFormat(data::floatField("VALOR", "Valor"), "#,##0.00"),
            data::integerField("QTDE", "Qtde"),             data::dateField("DATA", "Data"),
            data::dateTimeField("ENTREGA", "Entrega"),      data::textField("OCULTO", 10, "Oculto", false)};
}

// The optional is dereferenced unchecked, so pass real calendar dates only; the same goes for the
// time in at().
data::Date day(int y, int m, int d) { return *data::Date::fromYmd(y, m, d); }
data::DateTime at(int y, int m, int d, int hh, int mm) { return *data::DateTime::fromParts(day(y, m, d), hh, mm); }

data::DataPacket orders()
{
    data::DataPacket packet(orderFields());
    // Each row brings its own trouble: first a separator and quotes inside a text, then a line
    // break, a negative number and nulls, and last an empty text, a text that looks like a
    // formula, and a zero that must not be mistaken for null.
    packet.addRow({"0000000005", "A", "José; \"Zé\" da Silva", 1234.5, 3, day(2026, 12, 31), at(2027, 1, 4, 9, 30), "x"});
    packet.addRow({"0000000017", "B", "Ação\nLinha 2", -7.25, nullptr, nullptr, nullptr, "y"});
    packet.addRow({"1.010.001", "", "=1+1", 0.1, 0, day(2027, 2, 1), at(2027, 2, 1, 0, 5), "z"});
    return packet;
}

// The file starts with a UTF-8 byte order mark, and its lines end in CR LF. Codes are written as
// ="..." so a spreadsheet keeps their leading zeros, and =1+1 gets an apostrophe so it stays text.
// 1234.5 becomes 1234,50: two decimals from the display format, but no thousands separator. Nulls
// leave the cell empty, while 0 is written as 0.
const char* const expectedOrders =
    "\xEF\xBB\xBF"
    "Nr. Encomenda;Seq.;Cliente;Valor;Qtde;Data;Entrega\r\n"
    "=\"0000000005\";A;\"José; \"\"Zé\"\" da Silva\";1234,50;3;31/12/2026;04/01/2027 09:30\r\n"
    "=\"0000000017\";B;\"Ação\nLinha 2\";-7,25;;;\r\n"
    "=\"1.010.001\";;'=1+1;0,10;0;01/02/2027;01/02/2027 00:05\r\n";

data::FieldDefs itemFields()
{
    return {data::textField("CODIGO", 10), data::textField("PRODUTO", 30, "Produto"),
            withFormat(data::floatField("QTD", "Qtde"), "#,##0.000")};
}

/// A screen with details: items tied to the list's rows by CODIGO.
class ScreenWithItems : public host::TfrmPadrao {
public:
    using host::TfrmPadrao::TfrmPadrao;
    data::RecordSet items{"cdsItens"};

protected:
    // Used for the suggested file name and for the count in the closing message.
    QString exportName() const override { return QStringLiteral("encomendas"); }
    std::optional<host::ListExportDetail> exportDetail() const override
    {
        host::ListExportDetail detail;
        detail.rows = std::make_unique<data::RecordSet>();
        // The export gets a copy that it owns, so walking through the items does not move the
        // screen's own record set.
        detail.rows->copyFrom(items);
        detail.keyFields = {"CODIGO"};
        // Pairs of field position and heading. CODIGO is defined without a label in itemFields, so
        // its heading has to be given here.
        detail.columns = {{0, "Nr. Encomenda"}, {1, "Produto"}, {2, "Qtde"}};
        // Added to the list's file name, so lista.csv is joined by lista-itens.csv, and used again
        // for the count in the message.
        detail.name = QStringLiteral("itens");
        return detail;
    }
};

class ListExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The suggested documents folder is the test's own.
        QStandardPaths::setTestModeEnabled(true);
        DialogHook::arm();
        rs.setFieldDefs(orderFields());
        rs.setData(orders());
        screen = std::make_unique<ScreenWithItems>(services);
        screen->items.setFieldDefs(itemFields());
        data::DataPacket items(itemFields());
        // Deliberately not in the list's order, and 0000000099 matches no order. The export has to
        // group the items by the list's rows and leave that one out.
        items.addRow({"0000000017", "Bolo de chocolate", 2.5});
        items.addRow({"0000000099", "Não listado", 1.0});
        items.addRow({"0000000005", "Torta; limão", 10.0});
        items.addRow({"0000000017", "Pão de queijo", 100.0});
        screen->items.setData(std::move(items));
        screen->dtsPadrao()->setDataSet(&rs);
        screen->show();
    }
    void TearDown() override
    {
        // Checked before the screen goes. A box nobody answered or an answer nobody used means the
        // test did not take the path it describes.
        EXPECT_TRUE(DialogHook::unanswered().empty()) << "a box went unanswered";
        EXPECT_EQ(DialogHook::pending(), 0u) << "an answer was not used";
        screen.reset();
        DialogHook::disarm();
    }

    /// The save dialog answers `path`, with the details' check box as `withItems`.
    void answerSave(const QString& path, bool withItems = false)
    {
        DialogHook::answer([path, withItems](QDialog& dialog) {
            auto& chooser = dynamic_cast<QFileDialog&>(dialog);
            auto* items = chooser.findChild<QCheckBox*>(QStringLiteral("chkExportarDetalhe"));
            // On failure this returns from the queued function before the dialog is accepted.
            ASSERT_NE(items, nullptr);
            items->setChecked(withItems);
            chooser.selectFile(path);
            dialog.accept();  // the file dialog's own accept: it reads the chosen name
        });
    }

    QByteArray read(const QString& path)
    {
        QFile file(path);
        // The marker text keeps a missing file apart from an empty one in a comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }

    // Hidden files are included so that a temporary file left behind would be noticed too.
    QStringList filesInFolder() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir folder;
    host::HostServices services;
    data::RecordSet rs{"cdsPedido"};
    // Declared last so that it is destroyed first: it uses services and its data source points at
    // rs.
    std::unique_ptr<ScreenWithItems> screen;
};

TEST_F(ListExportTest, WritesTheListAsASpreadsheetReadsIt)
{
    const QString path = folder.filePath(QStringLiteral("lista.csv"));
    answerSave(path);
    screen->mnuExportar()->trigger();
    EXPECT_EQ(read(path), QByteArray(expectedOrders));
    EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("lista.csv")});
    EXPECT_EQ(DialogHook::messages(),
              QStringList{QStringLiteral("Arquivo gravado: %1 (3 encomendas).").arg(QDir::toNativeSeparators(path))});
}

TEST_F(ListExportTest, ItemsFollowInASecondFileInTheListsOrder)
{
    const QString path = folder.filePath(QStringLiteral("encomendas-20270104.csv"));
    const QString itemsPath = folder.filePath(QStringLiteral("encomendas-20270104-itens.csv"));
    answerSave(path, true);
    screen->mnuExportar()->trigger();
    EXPECT_EQ(read(path), QByteArray(expectedOrders));
    // Order 5 comes first as in the list, then the two items of 17 in the order they were added.
    // That makes 3 of the 4 items, and the format's three decimals turn 2.5 into 2,500.
    EXPECT_EQ(read(itemsPath), QByteArray("\xEF\xBB\xBF"
                                          "Nr. Encomenda;Produto;Qtde\r\n"
                                          "=\"0000000005\";\"Torta; limão\";10,000\r\n"
                                          "=\"0000000017\";Bolo de chocolate;2,500\r\n"
                                          "=\"0000000017\";Pão de queijo;100,000\r\n"));
    EXPECT_EQ(DialogHook::messages(), QStringList{QStringLiteral("Arquivos gravados: %1 (3 encomendas) e %2 (3 itens).")
                                                      .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(itemsPath))});
}

TEST_F(ListExportTest, AnExistingFileIsReplacedOnlyWhenTheClerkSaysSo)
{
    const QString path = folder.filePath(QStringLiteral("lista.csv"));
    const QString itemsPath = folder.filePath(QStringLiteral("lista-itens.csv"));
    QFile old(itemsPath);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("antigo");
    old.close();
    // The question is about the items file, whose name is derived after the save dialog has
    // closed, so that dialog could not have asked about it.
    const QString question = QStringLiteral("O arquivo %1 já existe. Deseja substituí-lo?").arg(QDir::toNativeSeparators(itemsPath));
    answerSave(path, true);
    DialogHook::answer(host::mrNo);
    screen->mnuExportar()->trigger();
    EXPECT_EQ(DialogHook::messages(), QStringList{question});
    EXPECT_EQ(read(itemsPath), QByteArray("antigo"));
    // Answering No stops the whole export: the list file is not written either, although nothing
    // stood in its way.
    EXPECT_FALSE(QFile::exists(path));

    DialogHook::clearShown();
    answerSave(path, true);
    DialogHook::answer(host::mrYes);
    screen->mnuExportar()->trigger();
    ASSERT_EQ(DialogHook::messages().size(), 2);
    EXPECT_EQ(DialogHook::messages().constFirst(), question);
    EXPECT_EQ(read(path), QByteArray(expectedOrders));
    EXPECT_TRUE(read(itemsPath).startsWith("\xEF\xBB\xBFNr. Encomenda;Produto;Qtde\r\n"));
}

TEST_F(ListExportTest, TheSaveDialogSuggestsTheDocumentsFolderAndTodaysDate)
{
    QString suggested;
    DialogHook::answer([&suggested](QDialog& dialog) {
        auto& chooser = dynamic_cast<QFileDialog&>(dialog);
        // The name after the last slash is joined to the dialog's own directory, so folder and
        // name are compared as one path.
        suggested = QDir(chooser.directory()).filePath(chooser.selectedFiles().value(0).section(QLatin1Char('/'), -1));
        chooser.reject();
    });
    screen->mnuExportar()->trigger();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(suggested, QDir(documents).filePath(QStringLiteral("encomendas-%1.csv")
                                                      .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))));
    EXPECT_TRUE(DialogHook::messages().isEmpty());
}

// Builds one item for each order. The code is the row number padded with zeros to ten digits, so
// row 42 becomes 0000000042.
void fillLargeList(data::RecordSet& rs, data::RecordSet& items, int count)
{
    data::DataPacket list(orderFields()), details(itemFields());
    for (int n = 0; n < count; ++n) {
        const std::string code = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')).toStdString();
        list.addRow({code, "00", "Cliente", 10.0 * n, n, day(2027, 1, 4), at(2027, 1, 4, 10, 0), ""});
        details.addRow({code, "Produto", 1.0});
    }
    rs.setData(std::move(list));
    items.setData(std::move(details));
}

TEST_F(ListExportTest, CancelLeavesNoFile)
{
    // Three pieces' worth of rows keep the export going long enough for the timer below to find
    // the progress dialog and cancel it.
    fillLargeList(rs, screen->items, 3 * host::ListExport::rowsPerPiece);
    answerSave(folder.filePath(QStringLiteral("lista.csv")), true);
    QString cancelText;
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (auto* progress = screen->findChild<QProgressDialog*>(QStringLiteral("dlgProgressoExportar"))) {
            cancelText = progress->findChild<QPushButton*>()->text();
            progress->cancel();
            canceller.stop();
        }
    });
    // Started before the command, because trigger() returns only after the export has ended. An
    // interval of 0 fires on each turn of the event loop.
    canceller.start(0);
    screen->mnuExportar()->trigger();
    EXPECT_EQ(cancelText, QStringLiteral("Cancelar"));
    EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(DialogHook::messages().isEmpty());
}

TEST_F(ListExportTest, AFailedWriteSaysSoAndLeavesNoFile)
{
    // A full disk: the process may write no more than a few bytes to a file.
    fillLargeList(rs, screen->items, 5000);
    const QString path = folder.filePath(QStringLiteral("lista.csv"));
    answerSave(path);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error instead, which is what the export has to
    // report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{}, small{4096, 4096};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered. An unprivileged process cannot raise its hard limit again,
    // so the restore below would fail.
    small.rlim_max = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &small);
    screen->mnuExportar()->trigger();
    // Put back before the checks, since the limit holds for the whole process and would also hit
    // test output written to a file.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(DialogHook::messages().size(), 1);
    // Compared up to the colon only; the reason that follows depends on the system.
    EXPECT_TRUE(DialogHook::messages().constFirst().startsWith(
        QStringLiteral("Não foi possível gravar o arquivo %1: ").arg(QDir::toNativeSeparators(path))))
        << DialogHook::messages().constFirst().toStdString();
    EXPECT_TRUE(filesInFolder().isEmpty()) << filesInFolder().join(QLatin1Char(' ')).toStdString();

    // The folder chosen is gone by the time the file is written.
    DialogHook::clearShown();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sai")));
    const QString gone = folder.filePath(QStringLiteral("sai/lista.csv"));
    DialogHook::answer([&](QDialog& dialog) {
        dynamic_cast<QFileDialog&>(dialog).selectFile(gone);
        dialog.accept();
        // The folder is removed after the dialog has accepted the name but before the export opens
        // the file, so the failure comes on opening and not partway through writing.
        QDir(folder.path()).rmdir(QStringLiteral("sai"));
    });
    screen->mnuExportar()->trigger();
    ASSERT_EQ(DialogHook::messages().size(), 1);
    EXPECT_TRUE(DialogHook::messages().constFirst().startsWith(
        QStringLiteral("Não foi possível gravar o arquivo %1: ").arg(QDir::toNativeSeparators(gone))))
        << DialogHook::messages().constFirst().toStdString();
    // Unlike filesInFolder this also sees subfolders, so the export must not have created the
    // missing folder again.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(ListExportTest, TheCommandNeedsRowsAndABrowsingList)
{
    const struct {
        const char* name;
        std::function<void(data::RecordSet&)> arrange;
        bool enabled;
    } cases[] = {
        {"browsing rows", [](data::RecordSet&) {}, true},
        {"editing", [](data::RecordSet& r) { r.edit(); }, false},
        {"inserting", [](data::RecordSet& r) { r.append(); }, false},
        {"no rows", [](data::RecordSet& r) { r.emptyDataSet(); }, false},
        {"closed", [](data::RecordSet& r) { r.close(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads the rows afresh, so the edit, the emptying or the closing of one case does not
        // carry over into the next.
        rs.setData(orders());
        c.arrange(rs);
        // Nothing is refreshed by hand between the change and this check, so the action has to
        // follow the record set's state by itself.
        EXPECT_EQ(screen->mnuExportar()->isEnabled(), c.enabled);
    }
    // Both menus hold the same action object, so its enabled state cannot differ between them.
    EXPECT_TRUE(screen->mnuOperacao()->actions().contains(screen->mnuExportar()));
    EXPECT_TRUE(screen->mnuListaDados()->actions().contains(screen->mnuExportar()));
    EXPECT_EQ(screen->mnuExportar()->text(), QStringLiteral("&Exportar..."));
    EXPECT_EQ(screen->dbgPadrao()->contextMenuPolicy(), Qt::CustomContextMenu);
}

}  // namespace
