// The base report dialog against a real server: the screen fills the report's parameters, the
// model is rendered over the data they select, and the report prints (to PDF here: this
// machine has no printer).

#include "demo_server.h"

#include "host/error_path.h"
#include "host/forms/tfrmdadosgerrel.h"
#include "host/host_services.h"
#include "host/net_connection.h"

#include "data/record_set.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::DialogHook;

/// A report dialog that hands over an order's key, as the order screen's does.
class OrderReport : public host::TfrmDadosGerRel {
public:
    // Key parts are matched by position with the three names given to setQueryParamNames, so the
    // order here is P_CDFILIAL, P_NRORCAEVENTO, P_NRSEQORCAEVE, with at most three parts.
    OrderReport(host::HostServices& services, QStringList keyParts)
        : TfrmDadosGerRel(services, QStringLiteral("ORE00200"), QStringLiteral("ORE002")), key(std::move(keyParts))
    {
        setQueryParamNames({QStringLiteral("P_CDFILIAL"), QStringLiteral("P_NRORCAEVENTO"), QStringLiteral("P_NRSEQORCAEVE")});
    }
    QStringList key;
    // The parameter names the base class offered in its latest call of the hook, kept so that a
    // test can count them.
    QStringList offered;

protected:
    // Called by the base class while it renders, before the data is selected: what is written into
    // params here decides which order is printed.
    void beforeGetQueryParams(QueryParams& params) override
    {
        offered = params.names();
        const char* names[] = {"P_CDFILIAL", "P_NRORCAEVENTO", "P_NRSEQORCAEVE"};
        // A key shorter than three parts leaves the later parameters alone, and an empty part does
        // the same for its own. A parameter the report does not have is skipped, not added.
        for (int i = 0; i < key.size(); ++i) {
            if (!key.at(i).isEmpty() && params.contains(QString::fromLatin1(names[i])))
                params.setText(QString::fromLatin1(names[i]), key.at(i));
        }
        params.setText(QStringLiteral("P_DESCONHECIDO"), QStringLiteral("x"));  // not the report's: ignored
    }
};

class ReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Armed before the login, so that a box shown at any later point is answered from the
        // queue instead of waiting for a user.
        DialogHook::arm();
        testing_support::logInAsAdministrator(services);
    }
    void TearDown() override
    {
        // The two checks are a pair: no box appeared without an answer waiting, and no queued
        // answer was left over because its box never came.
        EXPECT_TRUE(DialogHook::unanswered().empty());
        EXPECT_EQ(DialogHook::pending(), 0u);
    }
    host::HostServices services;
};

TEST_F(ReportDialogTest, RendersTheOrderTheScreenHandsOver)
{
    // The key picks one order out of several on the server. The absence of 0000000002 below shows
    // that the parameters reached the query and narrowed it.
    OrderReport report(services, {QStringLiteral("0001"), QStringLiteral("0000000001"), QStringLiteral("00")});
    const std::unique_ptr<QTextDocument> document = report.render();
    const QString text = document->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("0000000001"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("0000000002"))) << "another order was printed";
    EXPECT_EQ(report.offered.size(), 3);
}

TEST_F(ReportDialogTest, RegistrationNumbersPrintFormattedAndThePaymentFormApartFromItsKind)
{
    // Each order lists texts that must appear and texts that must not. The raw number 12345678909
    // is no substring of 123.456.789-09, so its absence shows that no unformatted copy was
    // printed. The line break after "Pela Forma de Pagamento" requires the form's name to start
    // elsewhere than on the same line.
    const struct {
        const char* number;
        std::vector<const char*> shown;
        std::vector<const char*> notShown;
    } orders[] = {
        // A company client paying by a payment form.
        {"0000000005",
         {"11.222.333/0001-81", "11.111.111/0001-91", "Pela Forma de Pagamento\n", "Boleto 30/60"},
         {"11222333000181", "Pela Forma de Pagamento Boleto"}},
        // A person client.
        {"0000000003", {"123.456.789-09"}, {"12345678909"}},
    };
    for (const auto& order : orders) {
        // A new dialog for each order, so that no parameter or data of the previous one carries
        // over.
        OrderReport report(services, {QStringLiteral("0001"), QString::fromLatin1(order.number), QStringLiteral("00")});
        const QString text = report.render()->toPlainText();
        for (const char* expected : order.shown)
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << order.number << ": " << expected << "\n"
                                                                   << text.toStdString();
        for (const char* unexpected : order.notShown)
            EXPECT_FALSE(text.contains(QString::fromUtf8(unexpected))) << order.number << ": " << unexpected;
    }
}

TEST_F(ReportDialogTest, ARemarkInRichTextPrintsWhatItSaysNotItsMarkup)
{
    // An internal remark of order 1 (pending), saved as the remark editor saves it: its rich text.
    host::NetConnection orders(services, QStringLiteral("ORE00200.rdmEncomenda"));
    // The reply is an array of record sets, and the remarks are its element 5, counted from zero.
    const rpc::Variant sets = orders.callChecked(
        QStringLiteral("GetEncomenda"), {"0001", "0000000001", "0000000001", rpc::Variant(), rpc::Variant(), "", "", "", "1378", ""});
    data::RecordSet remarks;
    remarks.setData(sets.asArray().at(5).asPacket());
    ASSERT_EQ(remarks.recordCount(), 2);
    QTextDocument edited;
    // toHtml() writes a whole HTML document around this paragraph, with head and styles, so the
    // stored remark holds far more markup than the bold tag. The entity &amp; must come back as a
    // plain &.
    edited.setHtml(QStringLiteral("<p>Equipe de <b>6</b> garçons &amp; 1 copeiro.</p>"));
    remarks.edit();
    remarks.field("TXOBSINTOREV").setValue(data::Value(edited.toHtml().toStdString()));
    remarks.post();
    // The edit has to be posted before delta() can carry it, and sent to the server before
    // rendering, because the report reads its data from there.
    orders.callChecked(QStringLiteral("SetObservacoes"), {rpc::Variant(remarks.delta()), rpc::Variant()});

    OrderReport report(services, {QStringLiteral("0001"), QStringLiteral("0000000001"), QStringLiteral("00")});
    const QString text = report.render()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Equipe de 6 garçons & 1 copeiro."))) << text.toStdString();
    // Checked over the whole report, so a tag left in any other field would fail here too.
    EXPECT_FALSE(text.contains(QLatin1Char('<'))) << text.toStdString();
}

TEST_F(ReportDialogTest, PrintsToAPdfFile)
{
    QTemporaryDir folder;
    OrderReport report(services, {QStringLiteral("0001"), QStringLiteral("0000000003"), QStringLiteral("00")});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("ore002.pdf")));
    report.printTo(printer);
    QFile pdf(folder.filePath(QStringLiteral("ore002.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with these five bytes. The size check then rules out a file with little
    // more than a header.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 1000);
}

TEST_F(ReportDialogTest, ThePdfDestinationSuggestsAFileInTheDocumentsFolderAndSaysWhereItWent)
{
    // HOME, XDG_CONFIG_HOME and the default locale belong to the whole process, so their old
    // values are kept and put back at the end for the tests that follow.
    const QTemporaryDir home;
    const QByteArray homeBefore = qgetenv("HOME");
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // Qt looks for the Documents folder in the user-dirs settings under this path first. Without
    // it, and with an empty home, it falls back to Documents below HOME.
    qunsetenv("XDG_CONFIG_HOME");
    const QLocale localeBefore;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString documents = home.filePath(QStringLiteral("Documents"));
    QDir().mkpath(documents);
    QFile older(documents + QStringLiteral("/anterior.pdf"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    // The time can only be set while the file is open, and it comes after the opening so that
    // creating the file does not replace it.
    ASSERT_TRUE(older.setFileTime(QDateTime(QDate(2026, 12, 18), QTime(9, 30)), QFileDevice::FileModificationTime));
    older.close();

    OrderReport report(services, {QStringLiteral("0001"), QStringLiteral("0000000003"), QStringLiteral("00")});
    report.lbxDestino()->setCurrentRow(host::TfrmDadosGerRel::PdfFile);
    QString folder, name, date;
    // Runs inside sbtPrintClick, while the file dialog is open, so the suggested folder and name
    // are read before they are accepted.
    DialogHook::answer([&](QDialog& dialog) {
        auto& chooser = static_cast<QFileDialog&>(dialog);
        folder = chooser.directory().absolutePath();
        name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        // The file list as the dialog shows it, once the folder has been read.
        auto* files = static_cast<QFileSystemModel*>(chooser.proxyModel()->sourceModel());
        // Column 3 of Qt's file system model is the modification date.
        const QModelIndex modified = files->index(older.fileName(), 3);
        // The model reads the folder in the background, so the date is empty at first. The wait
        // ends after 200 rounds of 10 ms, about two seconds, and an empty date then fails the
        // comparison below.
        for (int round = 0; round < 200 && files->data(modified).toString().isEmpty(); ++round)
            QTest::qWait(10);
        // Read through the dialog's proxy, as the view does, since that is the text the user sees:
        // day first, 24-hour clock.
        date = chooser.proxyModel()->mapFromSource(modified).data().toString();
        dialog.accept();
    });
    EXPECT_TRUE(host::runGuarded([&] { report.sbtPrintClick(); }));
    EXPECT_EQ(folder, documents);
    EXPECT_EQ(name, QStringLiteral("ore002.pdf"));
    EXPECT_EQ(date, QStringLiteral("18/12/2026 09:30"));
    const QString written = documents + QStringLiteral("/ore002.pdf");
    EXPECT_GT(QFileInfo(written).size(), 1000);
    EXPECT_EQ(DialogHook::messages(), QStringList{QStringLiteral("Relatório gravado em %1.").arg(written)});

    QLocale::setDefault(localeBefore);
    qputenv("HOME", homeBefore);
    // An empty value means the variable was not set before, and it then stays unset.
    if (!configBefore.isEmpty())
        qputenv("XDG_CONFIG_HOME", configBefore);
}

TEST_F(ReportDialogTest, APdfThatCannotBeWrittenIsSaidSo)
{
    const QTemporaryDir folder;
    OrderReport report(services, {QStringLiteral("0001"), QStringLiteral("0000000003"), QStringLiteral("00")});
    report.lbxDestino()->setCurrentRow(host::TfrmDadosGerRel::PdfFile);
    // The folder sem-pasta is never created, so the file cannot be opened for writing.
    const QString target = folder.filePath(QStringLiteral("sem-pasta/ore002.pdf"));
    DialogHook::answer([&](QDialog& dialog) {
        auto& chooser = static_cast<QFileDialog&>(dialog);
        chooser.setDirectory(folder.path());
        chooser.selectFile(QStringLiteral("sem-pasta/ore002.pdf"));
        dialog.accept();
    });
    // True here as in the successful case: the result does not tell the two apart, only the
    // message does.
    EXPECT_TRUE(host::runGuarded([&] { report.sbtPrintClick(); }));
    ASSERT_EQ(DialogHook::messages().size(), 1);
    // Only the start is compared, which leaves room for a reason after the path.
    EXPECT_TRUE(DialogHook::messages().front().startsWith(QStringLiteral("O relatório não pôde ser gravado em ") + target))
        << DialogHook::messages().front().toStdString();
}

TEST_F(ReportDialogTest, PreviewGoesThroughTheDialogHook)
{
    OrderReport report(services, {QStringLiteral("0001"), QStringLiteral("0000000001"), QStringLiteral("00")});
    report.lbxDestino()->setCurrentRow(host::TfrmDadosGerRel::Preview);
    // No handler is needed: the preview is closed with this result as soon as it is shown.
    DialogHook::answer(QDialog::Accepted);
    EXPECT_TRUE(host::runGuarded([&] { report.sbtPrintClick(); }));
    ASSERT_EQ(DialogHook::shown().size(), 1u);
    EXPECT_EQ(DialogHook::shown().front().kind, QStringLiteral("dlgVisualizar"));
}

}  // namespace
