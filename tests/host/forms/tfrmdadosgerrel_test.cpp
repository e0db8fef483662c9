// The base report dialog against a real server: the screen fills the report's parameters, the
// model is rendered over the data they select, and the report prints (to PDF here: this
// machine has no printer).

#include "demo_server.h"

#include "host/error_path.h"
#include "host/forms/tfrmdadosgerrel.h"
#include "host/host_services.h"
#include "host/net_connection.h"

#include "data/record_set.h"

#include <QFile>
#include <QListWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using host::DialogHook;

/// A report dialog that hands over an order's key, as the order screen's does.
class OrderReport : public host::TfrmDadosGerRel {
public:
    OrderReport(host::HostServices& services, QStringList keyParts)
        : TfrmDadosGerRel(services, QStringLiteral("ORE00200"), QStringLiteral("ORE002")), key(std::move(keyParts))
    {
        setQueryParamNames({QStringLiteral("P_CDFILIAL"), QStringLiteral("P_NRORCAEVENTO"), QStringLiteral("P_NRSEQORCAEVE")});
    }
    QStringList key;
    QStringList offered;

protected:
    void beforeGetQueryParams(QueryParams& params) override
    {
        offered = params.names();
        const char* names[] = {"P_CDFILIAL", "P_NRORCAEVENTO", "P_NRSEQORCAEVE"};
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
        DialogHook::arm();
        testing_support::logInAsAdministrator(services);
    }
    void TearDown() override
    {
        EXPECT_TRUE(DialogHook::unanswered().empty());
        EXPECT_EQ(DialogHook::pending(), 0u);
    }
    host::HostServices services;
};

TEST_F(ReportDialogTest, RendersTheOrderTheScreenHandsOver)
{
    OrderReport report(services, {QStringLiteral("0001"), QStringLiteral("0000000001"), QStringLiteral("00")});
    const std::unique_ptr<QTextDocument> document = report.render();
    const QString text = document->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("0000000001"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("0000000002"))) << "another order was printed";
    EXPECT_EQ(report.offered.size(), 3);
}

TEST_F(ReportDialogTest, ARemarkInRichTextPrintsWhatItSaysNotItsMarkup)
{
    // An internal remark of order 1 (pending), saved as the remark editor saves it: its rich text.
    host::NetConnection orders(services, QStringLiteral("ORE00200.rdmEncomenda"));
    const rpc::Variant sets = orders.callChecked(
        QStringLiteral("GetEncomenda"), {"0001", "0000000001", "0000000001", rpc::Variant(), rpc::Variant(), "", "", "", "1378", ""});
    data::RecordSet remarks;
    remarks.setData(sets.asArray().at(5).asPacket());
    ASSERT_EQ(remarks.recordCount(), 2);
    QTextDocument edited;
    edited.setHtml(QStringLiteral("<p>Equipe de <b>6</b> garçons &amp; 1 copeiro.</p>"));
    remarks.edit();
    remarks.field("TXOBSINTOREV").setValue(data::Value(edited.toHtml().toStdString()));
    remarks.post();
    orders.callChecked(QStringLiteral("SetObservacoes"), {rpc::Variant(remarks.delta()), rpc::Variant()});

    OrderReport report(services, {QStringLiteral("0001"), QStringLiteral("0000000001"), QStringLiteral("00")});
    const QString text = report.render()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Equipe de 6 garçons & 1 copeiro."))) << text.toStdString();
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
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 1000);
}

TEST_F(ReportDialogTest, PreviewGoesThroughTheDialogHook)
{
    OrderReport report(services, {QStringLiteral("0001"), QStringLiteral("0000000001"), QStringLiteral("00")});
    report.lbxDestino()->setCurrentRow(host::TfrmDadosGerRel::Preview);
    DialogHook::answer(QDialog::Accepted);
    EXPECT_TRUE(host::runGuarded([&] { report.sbtPrintClick(); }));
    ASSERT_EQ(DialogHook::shown().size(), 1u);
    EXPECT_EQ(DialogHook::shown().front().kind, QStringLiteral("dlgVisualizar"));
}

}  // namespace
